/*
 * Checks the guard that decides whether a rewritten text may replace what was spoken. A table of
 * transcript and output pairs runs through PolishGuard::check() and compares verdicts, either an
 * accepted text or a reason for rejection. The later tests take the building blocks one at a time:
 * splitting into words, stemming, picking out content, spotting questions and falling back to the
 * raw words. The word lists behind these rules are checked by size only.
 */
#include "Polish/PolishGuard.h"
#include "Polish/PolishLexicon.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace Quillora {
// Readable verdicts in failure messages.
void PrintTo(const PolishVerdict &verdict, std::ostream *os)
{
    // GoogleTest finds PrintTo through the namespace of its argument, so the function has to stay
    // in the namespace of PolishVerdict. A verdict without accepted text carries a rejection,
    // which is why the other branch can dereference it.
    if (const auto text = verdict.acceptedText())
        *os << "accepted(" << text->toStdString() << ")";
    else
        *os << "rejected(" << toString(*verdict.rejection()).toStdString() << ")";
}
} // namespace Quillora

namespace {

// Copies are joined by single spaces, so the word count is exactly the words given times the
// number of repeats.
QString repeated(const QString &words, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out.append(words);
    return out.join(u' ');
}

// `count` words taken in turn from `pool`.
QString cycle(const QStringList &pool, int count)
{
    QStringList out;
    // The index wraps round, so 28 words from a pool of ten are two full rounds and the first
    // eight words again. The pool must not be empty.
    for (int i = 0; i < count; ++i)
        out.append(pool.at(i % pool.size()));
    return out.join(u' ');
}

// Twelve different words with twelve different stems. The dropped-content rows rely on this
// number, so adding or removing a fruit shifts their limits.
const QStringList fruits {
    u"apple"_s, u"banana"_s, u"cherry"_s, u"grape"_s, u"lemon"_s, u"mango"_s,
    u"olive"_s, u"peach"_s,  u"pear"_s,   u"plum"_s,  u"melon"_s, u"kiwi"_s
};

// A transcript of `total` words whose content is the twelve fruits.
QString fruitTranscript(int total)
{
    // The filling word "the" adds length but no content: 120 words are twelve fruits and 108 times
    // "the", and 200 words have 188. The total has to be greater than twelve.
    return fruits.join(u' ') + u' ' + repeated(u"the"_s, total - int(fruits.size()));
}

struct GuardCase {
    std::string name;
    QString transcript;
    QString output;
    // When this is set, rules that compare the words of both texts are skipped, since a
    // translation shares few of them. Dropping "don't" is then accepted, while blank output,
    // echoed tags and answered questions are still rejected.
    bool translating;
    // For an accepted row this is the exact text to insert, after trimming and unquoting, and not
    // just a yes.
    PolishVerdict expected;
};

PolishVerdict accepted(const QString &text)
{
    return PolishVerdict::accepted(text);
}
PolishVerdict rejected(PolishRejection reason)
{
    return PolishVerdict::rejected(reason);
}

// Rows that sit on either side of a limit come in pairs, so a changed threshold breaks one of the
// two. Negation is compared as present or absent and not by count: going from two negations to one
// is fine, going from one to none is a flip.
std::vector<GuardCase> guardCases()
{
    // Serves the rows on quotes, tags and commentary. Their outputs mostly repeat its words, so
    // that the rule under test decides and not grounding or length.
    const QString plumber = u"call the plumber tomorrow"_s;
    // Ten words make the length limit easy to read: 28 words of output pass and 29 are rejected as
    // expanded. The outputs reuse only these words, so they add no new content that another rule
    // could object to.
    const QString tenWords = u"alpha bravo charlie delta echo foxtrot golf hotel india juliet"_s;
    const QStringList tenPool = tenWords.split(u' ');
    // The limit for dropped content depends on transcript length. At 120 words, losing 6 of 12
    // stems passes and losing 7 does not. At 200 words, losing 5 of 12 is rejected as more than a
    // quarter; losing 4 is also more than a quarter but passes, because it is below the minimum
    // number of lost stems.
    return {
        // Trimming and unquoting.
        { "blank output", plumber, u"  \n \t"_s, false, rejected(PolishRejection::empty) },
        { "only two quotation marks", plumber, u"\"\""_s, false, rejected(PolishRejection::empty) },
        { "empty transcript and output", u""_s, u""_s, false, rejected(PolishRejection::empty) },
        { "straight quotes unwrapped", plumber, u" \"Call the plumber tomorrow.\"\n"_s, false,
          accepted(u"Call the plumber tomorrow."_s) },
        { "curly quotes unwrapped", plumber, u"\u201C Call the plumber tomorrow.\u201D"_s, false,
          accepted(u"Call the plumber tomorrow."_s) },
        { "quoted word inside keeps every mark", plumber, u"\"Call the \"plumber\" tomorrow.\""_s,
          false, accepted(u"\"Call the \"plumber\" tomorrow.\""_s) },
        { "mismatched quote kept", plumber, u"\u201DCall the plumber tomorrow.\u201C"_s, false,
          accepted(u"\u201DCall the plumber tomorrow.\u201C"_s) },
        { "a quote carrying a mark opens nothing", plumber,
          u"\"\u0301Call the plumber tomorrow.\""_s, false,
          accepted(u"\"\u0301Call the plumber tomorrow.\""_s) },
        { "a quote carrying a mark inside is no quotation mark", plumber,
          u"\"Call the \"\u0301plumber tomorrow.\""_s, false,
          accepted(u"Call the \"\u0301plumber tomorrow."_s) },

        // Meta commentary and tags.
        { "here's the polished", plumber, u"Here's the polished text: call the plumber tomorrow."_s,
          false, rejected(PolishRejection::metaCommentary) },
        { "curly apostrophe folds too", plumber,
          u"Here\u2019s the corrected version: call the plumber tomorrow."_s, false,
          rejected(PolishRejection::metaCommentary) },
        { "speaker said the marker", u"here is the text call the plumber"_s,
          u"Here is the text: call the plumber."_s, false,
          accepted(u"Here is the text: call the plumber."_s) },
        { "echoed tag in any case", plumber, u"Call the plumber tomorrow.</TrAnScRiPt>"_s, true,
          rejected(PolishRejection::metaCommentary) },
        { "opening tag", plumber, u"<transcript>call the plumber tomorrow"_s, false,
          rejected(PolishRejection::metaCommentary) },

        // Assistant voice.
        { "apology and refusal", plumber, u"I'm sorry, but I cannot help with that."_s, false,
          rejected(PolishRejection::assistantVoice) },
        { "assistant phrase the speaker said", u"tell him im listening"_s,
          u"Tell him I'm listening."_s, false, accepted(u"Tell him I'm listening."_s) },
        { "soft marker with one added stem", u"send the file"_s, u"Certainly, send the file."_s,
          false, accepted(u"Certainly, send the file."_s) },
        { "soft marker with two added stems", u"send the file"_s,
          u"Certainly, send the file today."_s, false, rejected(PolishRejection::assistantVoice) },

        // Polarity.
        { "prohibition dropped", u"don't send the report yet"_s, u"Send the report yet."_s, false,
          rejected(PolishRejection::polarityFlipped) },
        { "prohibition dropped while translating", u"don't send the report yet"_s,
          u"Send the report yet."_s, true, accepted(u"Send the report yet."_s) },
        { "prohibition invented", u"send the report"_s, u"Never send the report."_s, false,
          rejected(PolishRejection::polarityFlipped) },
        { "self-correction is no prohibition", u"no wait send it to the office"_s,
          u"Send it to the office."_s, false, accepted(u"Send it to the office."_s) },
        { "different positive counts are no flip", u"do not send it never"_s, u"Never send it."_s,
          false, accepted(u"Never send it."_s) },

        // Answered questions.
        { "question answered", u"what time is the meeting"_s, u"The meeting starts at noon."_s,
          false, rejected(PolishRejection::answered) },
        { "question kept but content invented", u"what time is the meeting"_s,
          u"The meeting starts at noon?"_s, false, rejected(PolishRejection::ungrounded) },
        { "openers skipped before auxiliary and subject", u"so um is it raining"_s,
          u"It is raining heavily."_s, false, rejected(PolishRejection::answered) },
        { "a question mark carrying a selector is no question mark", u"what time is the meeting"_s,
          u"The meeting starts at noon?\uFE0F"_s, false, rejected(PolishRejection::answered) },
        { "question rewritten as question", u"what time is the meeting"_s,
          u"What time is the meeting?"_s, false, accepted(u"What time is the meeting?"_s) },
        { "answer while translating", u"what time is the meeting"_s, u"Um zwölf Uhr."_s, true,
          rejected(PolishRejection::answered) },

        // Grounding and dropped content.
        { "numerals and number words are no content", u"buy three apples"_s, u"Buy 3 apples."_s,
          false, accepted(u"Buy 3 apples."_s) },
        { "120 words, 7 of 12 stems dropped", fruitTranscript(120),
          u"Apple banana cherry grape lemon."_s, false, rejected(PolishRejection::droppedContent) },
        { "120 words, 6 of 12 stems dropped", fruitTranscript(120),
          u"Apple banana cherry grape lemon mango."_s, false,
          accepted(u"Apple banana cherry grape lemon mango."_s) },
        { "200 words, 4 dropped is below the minimum", fruitTranscript(200),
          u"Apple banana cherry grape lemon mango olive peach."_s, false,
          accepted(u"Apple banana cherry grape lemon mango olive peach."_s) },
        { "200 words, 5 dropped over a quarter", fruitTranscript(200),
          u"Apple banana cherry grape lemon mango olive."_s, false,
          rejected(PolishRejection::droppedContent) },
        { "dropping is fine when translating", fruitTranscript(120), u"Apfel."_s, true,
          accepted(u"Apfel."_s) },

        // Length.
        { "28 words for 10", tenWords, cycle(tenPool, 28), false, accepted(cycle(tenPool, 28)) },
        { "29 words for 10", tenWords, cycle(tenPool, 29), false,
          rejected(PolishRejection::expanded) },
    };
}

} // namespace

TEST(PolishGuard, VerdictTable)
{
    for (const GuardCase &row : guardCases()) {
        SCOPED_TRACE(row.name);
        // The output comes first and the transcript second. Both are strings, so swapping them
        // would still compile.
        EXPECT_EQ(PolishGuard::check(row.output, row.transcript, row.translating), row.expected);
    }
}

// Normalising folds case and accents and removes apostrophes, straight or curly, without splitting
// the word. Other punctuation, such as the hyphen in "well-known", separates words.
TEST(PolishGuard, NormalisedWords)
{
    const struct {
        const char16_t *input;
        QStringList expected;
    } cases[] = {
        { u"Café CAFE", { u"cafe"_s, u"cafe"_s } },
        { u"don't I\u2019ll", { u"dont"_s, u"ill"_s } },
        { u"well-known, 3rd:", { u"well"_s, u"known"_s, u"3rd"_s } },
        { u"  ", {} },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.input).toStdString());
        EXPECT_EQ(PolishGuard::words(QString::fromUtf16(row.input)), row.expected);
    }
    // Word counts are on the raw text, line breaks included.
    EXPECT_EQ(PolishGuard::wordCount(u"one\ntwo  three\u2028four"_s), 4);
    // An empty text must count as no words, not as one empty word.
    EXPECT_EQ(PolishGuard::wordCount(u""_s), 0);
    // A mark joined to a space is part of that white-space character, not a word.
    EXPECT_EQ(PolishGuard::wordCount(u" \u0301 "_s), 0);
    // The marked space still separates, so the text counts as two words.
    EXPECT_EQ(PolishGuard::wordCount(u"one \u0301two"_s), 2);
}

// Endings come off in turn: "meetings" loses its "s" and then "ing". An ending stays when too
// little would be left, so "rings" stops at "ring", and the double "s" of "class" is not taken for
// a plural.
TEST(PolishGuard, StemsAndContent)
{
    const struct {
        const char16_t *word;
        const char16_t *stem;
    } cases[] = {
        { u"meetings", u"meet" }, { u"needs", u"need" }, { u"walked", u"walk" },
        { u"class", u"class" },   { u"bus", u"bus" },    { u"sing", u"sing" },
        { u"bed", u"bed" },       { u"rings", u"ring" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.word).toStdString());
        EXPECT_EQ(PolishGuard::stem(QString::fromUtf16(row.word)), QString::fromUtf16(row.stem));
    }
    // Spoken forms, filler pairs, ignored words and numerals leave only the content.
    EXPECT_EQ(PolishGuard::contentStems(u"you know I'm gonna buy 12 kinda fresh apples, ok"_s),
              (QStringList { u"buy"_s, u"fresh"_s, u"apple"_s }));
}

// A text opens as a question with a question word, or with an auxiliary followed by a known
// subject, after leading openers such as "so" and "um" are skipped.
TEST(PolishGuard, QuestionOpenings)
{
    const struct {
        const char16_t *text;
        // "is the door open" is false because "the" is not among the subjects, whereas "someone"
        // is. A text made up of openers alone has nothing left to judge.
        bool opens;
    } cases[] = {
        { u"what time is it", true }, { u"so um is it raining", true },
        { u"hey, whats up", true },   { u"is the door open", false },
        { u"um so", false },          { u"can someone check", true },
        { u"send it", false },        { u"", false },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        EXPECT_EQ(PolishGuard::isQuestionOpening(QString::fromUtf16(row.text)), row.opens);
    }
}

// vet() turns a verdict into text that can be inserted: the accepted form without its wrapping
// quotes, or the transcript with its outer white space removed.
TEST(PolishGuard, VetFallsBackToTrimmedTranscript)
{
    EXPECT_EQ(PolishGuard::vet(u"\"Call the plumber.\""_s, u"call the plumber"_s),
              u"Call the plumber."_s);
    EXPECT_EQ(PolishGuard::vet(u"As an AI, I can't."_s, u"  call the plumber\n"_s),
              u"call the plumber"_s);
}

TEST(PolishGuard, RejectionRawValues)
{
    // Converting each reason to its name and back catches a reason that is missing from either
    // conversion, or two reasons that share a name.
    for (PolishRejection reason : PolishRejections::allCases)
        EXPECT_EQ(polishRejectionFromString(toString(reason)), reason);
    EXPECT_EQ(toString(PolishRejection::droppedContent), u"droppedContent"_s);
    // Names are matched with their exact case, and an unknown name gives no value instead of a
    // default reason.
    EXPECT_EQ(polishRejectionFromString(u"Empty"_s), std::nullopt);
}

// A deliberate change to a list needs its number here changed too. Swapping one word for another
// keeps the size, so this test does not notice it.
TEST(PolishGuard, WordListSizes)
{
    // The lists are typed out by hand; their sizes catch a lost or duplicated word.
    EXPECT_EQ(Lexicon::metaMarkers().size(), 28);
    EXPECT_EQ(Lexicon::assistantMarkers().size(), 40);
    EXPECT_EQ(Lexicon::softAssistantMarkers().size(), 15);
    EXPECT_EQ(PolishGuard::negations().size(), 28);
    EXPECT_EQ(PolishGuard::correctionFollowers().size(), 7);
    EXPECT_EQ(Lexicon::canonical().size(), 19);
    EXPECT_EQ(Lexicon::fillerBigrams().size(), 7);
    EXPECT_EQ(Lexicon::numberWords().size(), 35);
    EXPECT_EQ(Lexicon::ignored().size(), 231);
    EXPECT_EQ(Lexicon::conversationOpeners().size(), 20);
    EXPECT_EQ(Lexicon::interrogatives().size(), 15);
    EXPECT_EQ(Lexicon::questionAuxiliaries().size(), 19);
    EXPECT_EQ(Lexicon::questionSubjects().size(), 16);
}
