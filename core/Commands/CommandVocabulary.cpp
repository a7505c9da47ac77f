/*
 * Turns command phrases into lists of normalised words for the detector to match, and reads and
 * writes the phrases as JSON. matchOrder splits the enabled entries into words on each call and
 * ranks them. Entry order settles which of two equal phrases counts, so saving and loading both
 * keep it.
 */
#include "Commands/CommandVocabulary.h"

#include "Base/Json.h"
#include "Commands/WordTokens.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

#include <algorithm>

namespace Quillora {

using namespace Qt::StringLiterals;

QStringList CommandPhrase::words() const
{
    return CommandVocabulary::words(phrase);
}

QJsonObject CommandPhrase::toJson() const
{
    return QJsonObject { { u"phrase"_s, phrase },
                         { u"command"_s, toString(command) },
                         { u"isEnabled"_s, isEnabled } };
}

CommandPhrase CommandPhrase::fromJson(const QJsonValue &value)
{
    const QJsonObject object = Json::toObject(value);
    CommandPhrase result;
    result.phrase = Json::requireString(object, u"phrase"_s);
    const QString raw = Json::requireString(object, u"command"_s);
    const auto command = voiceCommandFromString(raw);
    // An unknown name fails this row alone when a whole vocabulary is being read.
    if (!command)
        throw Json::DecodeError(u"Unknown voice command."_s);
    result.command = *command;
    result.isEnabled = Json::requireBool(object, u"isEnabled"_s);
    return result;
}

QString CommandVocabulary::normalize(QStringView word)
{
    const QList<qsizetype> bounds = Internal::characterBoundaries(word);
    const qsizetype count = bounds.size() - 1;
    auto isLetterOrNumber = [&](qsizetype index) {
        return Internal::characterKind(word.mid(bounds[index], bounds[index + 1] - bounds[index]))
            == Internal::CharacterKind::letterOrNumber;
    };
    // Trims whole characters from both ends: "(Don't!)" gives "don't". A word without letters or
    // numbers, or an empty one, gives an empty string.
    qsizetype first = 0;
    while (first < count && !isLetterOrNumber(first))
        ++first;
    if (first == count)
        return {};
    qsizetype last = count - 1;
    while (last > first && !isLetterOrNumber(last))
        --last;
    return Internal::lowerNfc(word.mid(bounds[first], bounds[last + 1] - bounds[first]));
}

QStringList CommandVocabulary::words(QStringView text)
{
    QStringList result;
    for (const Internal::WordToken &token : Internal::tokenize(text).tokens)
        result.append(token.word);
    return result;
}

QList<CommandVocabulary::Match> CommandVocabulary::matchOrder() const
{
    struct Ranked {
        QStringList words;
        VoiceCommand command;
    };
    QList<Ranked> ranked;
    for (const CommandPhrase &entry : entries) {
        if (!entry.isEnabled)
            continue;
        QStringList entryWords = entry.words();
        // A phrase such as "..." has no words. It must not get through: an empty match would fit
        // at every point and the detector's loop would not end.
        if (entryWords.isEmpty())
            continue;
        ranked.append({ std::move(entryWords), entry.command });
    }
    // The sort has to be stable, because the pass below keeps the first of equal phrases and that
    // must be the one earlier in entries.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return a.words.size() > b.words.size();
    });
    QList<Match> result;
    QSet<QStringList> seen;
    for (const Ranked &entry : ranked) {
        // If "send it" is submit and a later "Send it!" is escape, both have the words send and
        // it, and only submit stays. Disabled phrases were skipped above, so they don't shadow a
        // later enabled one.
        if (seen.contains(entry.words))
            continue;
        seen.insert(entry.words);
        result.append({ entry.words, entry.command });
    }
    return result;
}

const CommandVocabulary &CommandVocabulary::defaultVocabulary()
{
    static const CommandVocabulary vocabulary { {
        { u"press enter"_s, VoiceCommand::submit, true },
        { u"send it"_s, VoiceCommand::submit, true },
        { u"send message"_s, VoiceCommand::submit, true },
        { u"new line"_s, VoiceCommand::newLine, true },
        { u"new paragraph"_s, VoiceCommand::newParagraph, true },
        { u"press tab"_s, VoiceCommand::tab, true },
        { u"press escape"_s, VoiceCommand::escape, true },
        { u"cancel that"_s, VoiceCommand::escape, true },
        { u"scratch that"_s, VoiceCommand::scratch, true },
        { u"delete that"_s, VoiceCommand::scratch, true },
    } };
    return vocabulary;
}

QJsonObject CommandVocabulary::toJson() const
{
    QJsonArray array;
    for (const CommandPhrase &entry : entries)
        array.append(entry.toJson());
    return QJsonObject { { u"entries"_s, array } };
}

CommandVocabulary CommandVocabulary::fromJson(const QJsonObject &object)
{
    CommandVocabulary result;
    // A wrong type for entries throws outside the inner try, so it reaches the caller instead of
    // being skipped like a bad row.
    if (const auto array = Json::optionalArray(object, u"entries"_s)) {
        for (const QJsonValue &value : *array) {
            try {
                result.entries.append(CommandPhrase::fromJson(value));
            } catch (const Json::DecodeError &) {
                // One bad row never costs the user the others.
            }
        }
    }
    // An empty list also ends here, so a vocabulary saved without rows loads as the default.
    if (result.entries.isEmpty())
        return defaultVocabulary();
    return result;
}

} // namespace Quillora
