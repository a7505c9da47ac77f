/*
 * Decides whether a model's rewrite may replace a dictated transcript. The check unwraps the
 * rewrite, splits both texts into normalised words and runs its tests in a fixed order, where the
 * first to fail names the rejection: marker phrases and negation come first, then comparisons of
 * content stems and of length. The marker, filler and question tables come from Lexicon and are
 * compared with folded words that have lost their apostrophes, so their entries need that same
 * form. Apart from constant tables nothing is kept between calls.
 */
#include "Polish/PolishGuard.h"

#include "Base/EnumNames.h"
#include "Base/Text.h"
#include "Polish/PolishLexicon.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr auto kRejectionNames = enumNames<PolishRejection>({
    { PolishRejection::empty, u"empty" },
    { PolishRejection::assistantVoice, u"assistantVoice" },
    { PolishRejection::metaCommentary, u"metaCommentary" },
    { PolishRejection::ungrounded, u"ungrounded" },
    { PolishRejection::answered, u"answered" },
    { PolishRejection::droppedContent, u"droppedContent" },
    { PolishRejection::expanded, u"expanded" },
    { PolishRejection::polarityFlipped, u"polarityFlipped" },
});
// Names are looked up in both directions, so two reasons sharing one name would make the way back
// from a string ambiguous.
static_assert(kRejectionNames.isOneToOne());

} // namespace

QString toString(PolishRejection value)
{
    return kRejectionNames.name(value);
}

std::optional<PolishRejection> polishRejectionFromString(const QString &raw)
{
    return kRejectionNames.value(raw);
}

std::optional<QString> PolishVerdict::acceptedText() const
{
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    return std::nullopt;
}

std::optional<PolishRejection> PolishVerdict::rejection() const
{
    if (const auto *reason = std::get_if<PolishRejection>(&m_value))
        return *reason;
    return std::nullopt;
}

namespace PolishGuard {

// Spelled without apostrophes because words() drops them: "don't" arrives here as "dont".
const QSet<QString> &negations()
{
    static const QSet<QString> words {
        u"not"_s,    u"no"_s,      u"never"_s,  u"dont"_s,     u"doesnt"_s,  u"didnt"_s,
        u"wont"_s,   u"cant"_s,    u"cannot"_s, u"shouldnt"_s, u"wouldnt"_s, u"couldnt"_s,
        u"isnt"_s,   u"arent"_s,   u"wasnt"_s,  u"werent"_s,   u"nor"_s,     u"neither"_s,
        u"none"_s,   u"nothing"_s, u"nobody"_s, u"without"_s,  u"avoid"_s,   u"skip"_s,
        u"except"_s, u"unless"_s,  u"stop"_s,   u"prevent"_s,
    };
    return words;
}

const QSet<QString> &correctionFollowers()
{
    static const QSet<QString> words { u"wait"_s,   u"sorry"_s, u"actually"_s, u"scratch"_s,
                                       u"rather"_s, u"mean"_s,  u"meant"_s };
    return words;
}

namespace {

constexpr char16_t quotationMark = 0x0022;
constexpr char16_t leftDoubleQuote = 0x201C;
constexpr char16_t rightDoubleQuote = 0x201D;

bool isApostrophe(QStringView cluster)
{
    return cluster == u"'" || cluster == u"\u2019";
}

// " w1 w2 … " so that phrases match whole words only.
QString padded(const QStringList &words)
{
    return u' ' + words.join(u' ') + u' ';
}

bool occursIn(const QString &paddedText, const QString &phrase)
{
    // The spaces added at both ends let a phrase match at the very start or end of a text, while
    // "as an ai" is still not found in "has an aim".
    return paddedText.contains(u' ' + phrase + u' ');
}

// A marker fires when the model wrote it and the speaker did not: what the user dictated is
// never held against the rewrite.
bool anyFires(const QStringList &phrases, const QString &paddedOutput,
              const QString &paddedTranscript)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const QString &phrase) {
        return occursIn(paddedOutput, phrase) && !occursIn(paddedTranscript, phrase);
    });
}

bool isAscii(const QString &word)
{
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Characters of a word; the words are nearly always ASCII, where units are characters.
qsizetype characterCount(const QString &word)
{
    return isAscii(word) ? word.size() : Text::graphemeCount(word);
}

bool allNumbers(const QString &word)
{
    // An empty word would pass as a number here, since all_of holds for an empty range; words()
    // skips empty parts, so none arrives.
    if (isAscii(word))
        return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
    const QStringList clusters = Text::graphemes(word);
    return std::all_of(clusters.begin(), clusters.end(),
                       [](const QString &c) { return Text::isNumber(c); });
}

int prohibitions(const QStringList &words)
{
    int count = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!negations().contains(words.at(i)))
            continue;
        // "no wait, Tuesday" is the speaker correcting themselves, not a prohibition.
        if (i + 1 < words.size() && correctionFollowers().contains(words.at(i + 1)))
            continue;
        ++count;
    }
    return count;
}

bool polarityLost(const QStringList &transcriptWords, const QStringList &outputWords)
{
    const int spoken = prohibitions(transcriptWords);
    const int written = prohibitions(outputWords);
    // Compares presence, not number: two negations rewritten as one pass, but two against none
    // fail, and so does a negation that only the rewrite contains.
    return (spoken == 0) != (written == 0);
}

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

QStringList words(QStringView text)
{
    const QString folded = Text::folded(text, true, true);
    QString normalised;
    normalised.reserve(folded.size());
    // Taken from the folded text, because folding may change lengths and these offsets index into
    // it. The list ends with the end offset, so "ab" gives 0, 1, 2 and the loop visits two
    // clusters.
    const QList<qsizetype> bounds = Text::graphemeBoundaries(folded);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        const QStringView cluster
            = QStringView(folded).sliced(bounds[i], bounds[i + 1] - bounds[i]);
        // Punctuation becomes a space rather than vanishing, which keeps its neighbours apart:
        // "It's 3-fold" gives "its", "3" and "fold".
        if (Text::isLetter(cluster) || Text::isNumber(cluster))
            normalised += cluster;
        else if (isApostrophe(cluster))
            continue; // "don't" → "dont", "I’ll" → "ill"
        else
            normalised += u' ';
    }
    return normalised.split(u' ', Qt::SkipEmptyParts);
}

int wordCount(QStringView text)
{
    // Runs of characters: a mark joined to a space is part of that white-space character.
    int count = 0;
    bool inWord = false;
    const QList<qsizetype> bounds = Text::graphemeBoundaries(text);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        if (Text::isWhiteSpace(Text::firstScalar(text.sliced(bounds[i])))) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

QString unwrapQuotes(const QString &text)
{
    const QList<qsizetype> bounds = Text::graphemeBoundaries(text);
    // One character or none: nothing to unwrap.
    if (bounds.size() <= 2)
        return text;
    const QStringView first = QStringView(text).first(bounds[1]);
    // The last offset is the end of the text, so the one before it is where the final character
    // starts.
    const QStringView last = QStringView(text).sliced(bounds[bounds.size() - 2]);
    // Straight and curly marks may be mixed, so a straight opening with a curly closing still
    // unwraps; a mark on one side only leaves the text unchanged.
    const bool opens
        = first == QStringView(&quotationMark, 1) || first == QStringView(&leftDoubleQuote, 1);
    const bool closes
        = last == QStringView(&quotationMark, 1) || last == QStringView(&rightDoubleQuote, 1);
    if (!opens || !closes)
        return text;
    const QString inner = text.sliced(first.size(), text.size() - first.size() - last.size());
    for (char16_t mark : { quotationMark, leftDoubleQuote, rightDoubleQuote }) {
        // A quoted word inside means the marks belong to the text; a quotation mark carrying a
        // combining mark is another character.
        if (Text::containsCharacter(inner, QStringView(&mark, 1)))
            return text;
    }
    return Text::trimWhitespaceAndNewlines(inner);
}

// Strips endings by spelling alone, so the result need not be a word and related forms can differ:
// "making" becomes "mak" while "make" stays. The length floors protect short words such as "bus"
// and "ring".
QString stem(const QString &word)
{
    QString result = word;
    qsizetype count = characterCount(result);
    if (count >= 4 && result.endsWith(u's') && !result.endsWith(u"ss")) {
        result.chop(1);
        // Kept in step with the chopped word, so that "rings" becomes "ring" with a count of 4 and
        // stops there; with a stale count of 5 it would shrink to "r".
        --count;
    }
    if (count >= 5 && result.endsWith(u"ing")) {
        result.chop(3);
        return result;
    }
    if (count >= 5 && result.endsWith(u"ed"))
        result.chop(2);
    return result;
}

namespace {

QStringList contentStemsOfWords(QStringList list)
{
    // Spoken short forms are replaced before the filler and ignored lookups, which list the full
    // forms: "gonna" turns into "going" and is then ignored, so a rewrite that says "going to"
    // adds no stem.
    for (QString &word : list)
        word = Lexicon::canonical().value(word, word);

    // Filler phrases ("you know", "kind of") say nothing; they go in pairs.
    QStringList withoutFillers;
    withoutFillers.reserve(list.size());
    for (qsizetype i = 0; i < list.size();) {
        if (i + 1 < list.size()
            && Lexicon::fillerBigrams().contains(std::pair(list.at(i), list.at(i + 1)))) {
            i += 2;
            continue;
        }
        withoutFillers.append(list.at(i));
        ++i;
    }

    QStringList stems;
    for (const QString &word : std::as_const(withoutFillers)) {
        // The lookup has to happen before stemming as well as after it. "this" and "does" would
        // become "thi" and "doe" and slip through as content, while "wants" is only recognised
        // once it is cut to "want".
        if (Lexicon::ignored().contains(word) || allNumbers(word))
            continue;
        const QString stemmed = stem(word);
        if (Lexicon::ignored().contains(stemmed) || characterCount(stemmed) < 2)
            continue;
        stems.append(stemmed);
    }
    return stems;
}

} // namespace

QStringList contentStems(QStringView text)
{
    return contentStemsOfWords(words(text));
}

bool isQuestionOpening(QStringView text)
{
    const QStringList list = words(text);
    qsizetype i = 0;
    // Skips any run of openers: "so um can you send it" is judged from "can" onwards. A text made
    // only of openers runs off the end and is no question.
    while (i < list.size() && Lexicon::conversationOpeners().contains(list.at(i)))
        ++i;
    if (i >= list.size())
        return false;
    const QString &word = list.at(i);
    if (Lexicon::interrogatives().contains(word))
        return true;
    // An auxiliary can also begin a statement or an order, so a subject has to follow at once:
    // "have you sent it" qualifies, "have the report ready" does not.
    return Lexicon::questionAuxiliaries().contains(word) && i + 1 < list.size()
        && Lexicon::questionSubjects().contains(list.at(i + 1));
}

PolishVerdict check(const QString &polished, const QString &transcript, bool translating)
{
    // Trimming comes first because unwrapQuotes looks only at the outermost characters. It trims
    // again inside the marks, so a rewrite that is just a quoted space ends up empty and is
    // rejected below.
    const QString output = unwrapQuotes(Text::trimWhitespaceAndNewlines(polished));
    if (output.isEmpty())
        return PolishVerdict::rejected(PolishRejection::empty);

    // The prompt's own tags echoed back.
    if (output.contains(u"<transcript>"_s, Qt::CaseInsensitive)
        || output.contains(u"</transcript>"_s, Qt::CaseInsensitive))
        return PolishVerdict::rejected(PolishRejection::metaCommentary);

    const QStringList outputWords = words(output);
    const QStringList transcriptWords = words(transcript);
    const QString paddedOutput = padded(outputWords);
    const QString paddedTranscript = padded(transcriptWords);

    if (anyFires(Lexicon::metaMarkers(), paddedOutput, paddedTranscript))
        return PolishVerdict::rejected(PolishRejection::metaCommentary);
    if (anyFires(Lexicon::assistantMarkers(), paddedOutput, paddedTranscript))
        return PolishVerdict::rejected(PolishRejection::assistantVoice);

    // Across two languages the negation words cannot be compared.
    if (!translating && polarityLost(transcriptWords, outputWords))
        return PolishVerdict::rejected(PolishRejection::polarityFlipped);

    // Sets, so a repeated word counts once: the tests below measure how many distinct stems were
    // added or dropped, not how often they occur.
    const QSet<QString> outputStems = toSet(contentStemsOfWords(outputWords));
    const QSet<QString> transcriptStems = toSet(contentStemsOfWords(transcriptWords));
    const QSet<QString> added = QSet<QString>(outputStems).subtract(transcriptStems);
    const QSet<QString> dropped = QSet<QString>(transcriptStems).subtract(outputStems);

    // These phrases are weak evidence by themselves, so they count only when the rewrite also
    // brings in at least two stems the speaker did not use.
    if (added.size() >= 2
        && anyFires(Lexicon::softAssistantMarkers(), paddedOutput, paddedTranscript))
        return PolishVerdict::rejected(PolishRejection::assistantVoice);

    // A question that came back as its answer: "what time is the meeting" rewritten as "The
    // meeting is at noon." adds the stem "noon" and has no question mark. Rewording without new
    // stems passes, and so does a rewrite that still asks.
    if (!added.isEmpty() && !Text::containsCharacter(output, u"?") && isQuestionOpening(transcript))
        return PolishVerdict::rejected(PolishRejection::answered);

    // A translation shares no wording with its transcript; the remaining checks would misfire.
    if (translating)
        return PolishVerdict::accepted(output);

    // More than half of the rewrite's stems must be new, and at least two of them: 2 of 4 pass, 2
    // of 3 are rejected, and a single new stem passes even when it stands alone.
    if (!outputStems.isEmpty() && added.size() >= 2
        && double(added.size()) / double(outputStems.size()) > 0.5)
        return PolishVerdict::rejected(PolishRejection::ungrounded);

    const int transcriptWordCount = wordCount(transcript);
    if (!transcriptStems.isEmpty()) {
        // Long dictations may lose proportionally less before the rewrite counts as a cut.
        const bool shortText = transcriptWordCount <= 120;
        // Both limits must be crossed. Up to 120 words that means at least 3 stems and more than
        // half of them; at 200 words it means at least 200 / 40 = 5 stems and more than a quarter,
        // so dropping 5 of 20 still passes.
        const qsizetype minimumDropped = shortText ? 3 : transcriptWordCount / 40;
        const double toleratedShare = shortText ? 0.5 : 0.25;
        if (dropped.size() >= minimumDropped
            && double(dropped.size()) / double(transcriptStems.size()) > toleratedShare)
            return PolishVerdict::rejected(PolishRejection::droppedContent);
    }

    // The fixed 8 gives very short dictations room: one spoken word allows 10 written ones, and
    // ten allow 28.
    if (wordCount(output) > 2 * transcriptWordCount + 8)
        return PolishVerdict::rejected(PolishRejection::expanded);

    return PolishVerdict::accepted(output);
}

QString vet(const QString &polished, const QString &transcript)
{
    // Passes false for translation, so a rewrite in another language would be held to the wording
    // comparisons here; callers that translate need check() itself.
    const PolishVerdict verdict = check(polished, transcript, false);
    if (const auto text = verdict.acceptedText())
        return *text;
    return Text::trimWhitespaceAndNewlines(transcript);
}

} // namespace PolishGuard

} // namespace Quillora
