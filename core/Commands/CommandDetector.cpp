/*
 * Peels command phrases off the end of a text, last word first, and returns the text left in front
 * with the commands in spoken order. Matching compares normalised words, while the cut is made in
 * the text itself. Detection runs on the raw transcript first; its result then decides whether the
 * polished text is discarded, cut by a second detection or left alone.
 */
#include "Commands/CommandDetector.h"

#include "Commands/WordTokens.h"

namespace Quillora {

using namespace Qt::StringLiterals;

bool CommandDetection::discardsUtterance() const
{
    for (VoiceCommand command : commands) {
        if (Quillora::discardsUtterance(command))
            return true;
    }
    return false;
}

std::optional<QString> CommandDetection::hudLabel() const
{
    if (commands.isEmpty())
        return std::nullopt;
    QStringList labels;
    for (VoiceCommand command : commands)
        labels.append(Quillora::hudLabel(command));
    return labels.join(u" · "_s);
}

namespace {

// Characters left hanging when the commands that followed them are cut off.
bool isDanglingJoiner(QStringView character)
{
    return character == u","_s || character == u";"_s || character == u":"_s
        || character == u"\u2014"_s || character == u"\u2013"_s || character == u"-"_s;
}

QString trimmedEnd(QStringView text)
{
    const QList<qsizetype> bounds = Internal::characterBoundaries(text);
    qsizetype count = bounds.size() - 1;
    // Sentence marks stay: "Hello there, " becomes "Hello there", while "Hello there. " loses only
    // its space.
    while (count > 0) {
        const QStringView last = text.mid(bounds[count - 1], bounds[count] - bounds[count - 1]);
        if (Internal::characterKind(last) != Internal::CharacterKind::whiteSpace
            && !isDanglingJoiner(last))
            break;
        --count;
    }
    return text.first(bounds[count]).toString();
}

} // namespace

CommandDetection CommandDetector::detect(const QString &text, const CommandVocabulary &vocabulary,
                                         bool requiresMinimumContext)
{
    const CommandDetection unchanged { text, {} };
    const Internal::TokenizedText tokenized = Internal::tokenize(text);
    const QList<Internal::WordToken> &tokens = tokenized.tokens;
    const QList<CommandVocabulary::Match> order = vocabulary.matchOrder();
    if (tokens.isEmpty() || order.isEmpty())
        return unchanged;

    qsizetype remaining = tokens.size();
    QList<VoiceCommand> found;
    // Every match has at least one word, so each round shrinks the tail and the loop ends. Longer
    // phrases come first, so the first fit is the longest. With the default phrases, "Thanks a lot
    // new line press enter" goes from 7 words to 5 to 3.
    while (remaining > 0) {
        const CommandVocabulary::Match *fitting = nullptr;
        for (const CommandVocabulary::Match &match : order) {
            const qsizetype k = match.words.size();
            if (k > remaining)
                continue;
            bool equal = true;
            for (qsizetype i = 0; i < k && equal; ++i)
                equal = tokens[remaining - k + i].word == match.words[i];
            if (equal) {
                fitting = &match;
                break;
            }
        }
        if (!fitting)
            break;
        found.prepend(fitting->command);
        remaining -= fitting->words.size();
    }
    if (found.isEmpty())
        return unchanged;
    // A phrase that is the whole text still fires, as remaining is then 0. This runs before the
    // discard test, so "okay scratch that" is typed too.
    if (requiresMinimumContext && remaining == 1)
        return unchanged;

    CommandDetection detection;
    for (VoiceCommand command : found) {
        // One discarding command outweighs the rest: "press enter scratch that" reports scratch
        // alone.
        if (Quillora::discardsUtterance(command))
            return CommandDetection { QString(), { VoiceCommand::scratch } };
    }
    if (remaining > 0) {
        // The cut falls at the start of the piece, not at its first letter, so an opening quote
        // before the phrase goes too.
        const qsizetype cut = tokenized.boundaries[tokens[remaining].pieceStart];
        detection.remainder = trimmedEnd(QStringView(text).first(cut));
    }
    detection.commands = found;
    return detection;
}

QString CommandDetector::strippingCommands(const QString &polished,
                                           const CommandDetection &rawDetection,
                                           const CommandVocabulary &vocabulary)
{
    if (rawDetection.commands.isEmpty())
        return polished;
    if (rawDetection.discardsUtterance())
        return QString();
    // Minimum context was settled on the raw text, so it isn't applied again. If no phrase matches
    // after polishing, the polished text is kept whole.
    const CommandDetection detection = detect(polished, vocabulary, false);
    return detection.firedAnything() ? detection.remainder : polished;
}

} // namespace Quillora
