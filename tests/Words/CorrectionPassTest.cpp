/*
 * Checks that correction pairs rewrite a text to exactly the expected string. Rows of pairs, input
 * and result feed two parameterised tests: one passes the pairs straight to the correction call,
 * the other prepares them first and applies the result, so both routes must agree on every row.
 * The row groups cover letter case, word edges, choice between competing pairs, and input that
 * must stay as it is. Plain tests at the end cover the lifetime of a prepared list, empty lists
 * and text without a match.
 */
#include "WordsTestSupport.h"
#include "Words/CorrectionPass.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Tests::pair;

namespace {

struct Case {
    // Becomes the last part of the test's name through the lambda in each instantiation, so it may
    // hold only letters, digits and underscores and must be unique within its group; GoogleTest
    // aborts otherwise.
    const char *name;
    QList<CorrectionPair> pairs;
    QString text;
    // The whole text after correction, not just the replaced part, so a stray change around a
    // match fails too.
    QString expected;
};

class CorrectionPassTable : public testing::TestWithParam<Case> { };

TEST_P(CorrectionPassTable, Applies)
{
    EXPECT_EQ(CorrectionPass::apply(GetParam().pairs, GetParam().text), GetParam().expected);
}

TEST_P(CorrectionPassTable, PreparedListCorrectsTheSame)
{
    const CorrectionPass::Prepared prepared = CorrectionPass::prepare(GetParam().pairs);
    // Used twice: preparing once must leave nothing behind that one text could disturb.
    EXPECT_EQ(CorrectionPass::apply(prepared, GetParam().text), GetParam().expected);
    EXPECT_EQ(CorrectionPass::apply(prepared, GetParam().text), GetParam().expected);
}

CorrectionPair deleted(CorrectionPair p)
{
    // Any set time marks the pair as deleted. The pair otherwise stays enabled, so the row using
    // it fails if deletion alone does not stop the match.
    p.deletedAt = Tests::at(1);
    return p;
}

// Matching ignores case, and the matched text then decides the case of what is written. All
// capitals raise the whole written text, so "IPHONE" stays "IPHONE", while a leading capital
// raises only its first letter. A single capital counts as leading: "I" gives "Me", not "ME".
// Raising a letter may lengthen the text, as ß becomes SS: "X" with "ßx" gives "SSx". A match
// without letters, such as "42", takes the written text as stored.
INSTANTIATE_TEST_SUITE_P(
    Casing, CorrectionPassTable,
    testing::Values(
        Case { "lower", { pair(u"teh"_s, u"the"_s) }, u"teh cat"_s, u"the cat"_s },
        Case { "capitalised", { pair(u"teh"_s, u"the"_s) }, u"Teh cat"_s, u"The cat"_s },
        Case { "allCaps", { pair(u"teh"_s, u"the"_s) }, u"TEH CAT"_s, u"THE CAT"_s },
        Case { "phraseLower",
               { pair(u"new york"_s, u"New York"_s) },
               u"i love new york."_s,
               u"i love New York."_s },
        Case { "phraseCaps", { pair(u"new york"_s, u"New York"_s) }, u"NEW YORK"_s, u"NEW YORK"_s },
        Case {
            "phraseMixed", { pair(u"new york"_s, u"New York"_s) }, u"New york"_s, u"New York"_s },
        Case { "singleCapitalIsNotAllCaps", { pair(u"i"_s, u"me"_s) }, u"I"_s, u"Me"_s },
        Case {
            "fullUpperMapping", { pair(u"strasse"_s, u"straße"_s) }, u"STRASSE"_s, u"STRASSE"_s },
        Case { "capitalFirstFullMapping", { pair(u"x"_s, u"ßx"_s) }, u"X"_s, u"SSx"_s },
        Case { "digitsOnlyMatchTakesStoredCase",
               { pair(u"42"_s, u"forty-two"_s) },
               u"say 42"_s,
               u"say forty-two"_s },
        Case { "writtenSpacesKept", { pair(u"foo"_s, u" bar "_s) }, u"a foo b"_s, u"a  bar  b"_s },
        Case { "sameTextsPutStoredCapitals",
               { pair(u"iPhone"_s, u"iPhone"_s) },
               u"my iphone, IPHONE"_s,
               u"my iPhone, IPHONE"_s }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A match counts only when neither neighbour is a letter, digit, hyphen or apostrophe, straight or
// curly; brackets, stops and commas leave it free. White space inside a heard phrase must match
// exactly, so two spaces or a line break prevent it. The matched stretch can differ in length from
// the heard text: "cafe" plus U+0301 is five code units, yet it matches the four of "café" and all
// five are replaced.
INSTANTIATE_TEST_SUITE_P(
    WordBoundaries, CorrectionPassTable,
    testing::Values(
        Case {
            "prefixOfLongerWord", { pair(u"york"_s, u"York"_s) }, u"yorkshire"_s, u"yorkshire"_s },
        Case { "afterHyphen", { pair(u"york"_s, u"York"_s) }, u"new-york"_s, u"new-york"_s },
        Case { "beforeApostrophe", { pair(u"york"_s, u"York"_s) }, u"york's"_s, u"york's"_s },
        Case { "beforeCurlyApostrophe",
               { pair(u"york"_s, u"York"_s) },
               u"york\u2019s"_s,
               u"york\u2019s"_s },
        Case { "beforeDigit", { pair(u"york"_s, u"York"_s) }, u"york2"_s, u"york2"_s },
        Case { "inParentheses", { pair(u"york"_s, u"York"_s) }, u"(york)"_s, u"(York)"_s },
        Case { "beforeFullStop", { pair(u"york"_s, u"York"_s) }, u"york."_s, u"York."_s },
        Case { "everyOccurrence",
               { pair(u"york"_s, u"York"_s) },
               u"york, york; york"_s,
               u"York, York; York"_s },
        Case { "innerWhiteSpaceExact",
               { pair(u"new york"_s, u"NY"_s) },
               u"new  york new\nyork"_s,
               u"new  york new\nyork"_s },
        Case { "afterNonLatinLetter", { pair(u"york"_s, u"York"_s) }, u"éyork"_s, u"éyork"_s },
        Case { "afterEmojiAndCrlf",
               { pair(u"teh"_s, u"the"_s) },
               u"👍🏽 teh\r\nTeh"_s,
               u"👍🏽 the\r\nThe"_s },
        Case { "canonicalEquivalence",
               { pair(u"café"_s, u"Café"_s) },
               u"un cafe\u0301 noir"_s,
               u"un Café noir"_s }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The match that starts first wins, then the longer heard text, then the earlier pair. In "new
// york city", "new york" starts at 0 and "york city" at 4, so the first is replaced and the
// remaining " city" matches nothing. Length counts without outer spaces: padded "new" is 12
// characters as stored but 3 when compared, so it loses to the 8 of "new york".
INSTANTIATE_TEST_SUITE_P(
    Ordering, CorrectionPassTable,
    testing::Values(
        Case { "longerHeardWinsAtSameStart",
               { pair(u"york"_s, u"Yorkshire"_s), pair(u"new york"_s, u"New York"_s) },
               u"new york"_s,
               u"New York"_s },
        Case { "insertedTextNotRescanned",
               { pair(u"a"_s, u"b"_s), pair(u"b"_s, u"c"_s) },
               u"a"_s,
               u"b"_s },
        Case { "earlierMatchBeatsLongerLaterOne",
               { pair(u"york city"_s, u"YC"_s), pair(u"new york"_s, u"New York"_s) },
               u"new york city"_s,
               u"New York city"_s },
        Case { "sameKeyEarlierWins",
               { pair(u"Teh"_s, u"the"_s), pair(u"teh"_s, u"tea"_s) },
               u"teh"_s,
               u"the"_s },
        // Spaces around a heard text do not make it longer than a heard text with more words.
        Case { "paddingDoesNotWinLengthOrder",
               { pair(u"    new     "_s, u"novel"_s), pair(u"new york"_s, u"New York"_s) },
               u"new york"_s,
               u"New York"_s },
        Case { "paddedHeardMatchesWithoutItsSpaces",
               { pair(u"  teh  "_s, u"the"_s) },
               u"teh cat"_s,
               u"the cat"_s }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A pair takes no part when it is disabled, deleted, or blank on either side. A blank heard text
// is skipped even where its very characters occur in the text, and a blank written text does not
// erase the word it was heard as.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, CorrectionPassTable,
    testing::Values(Case { "noPairs", {}, u"teh cat"_s, u"teh cat"_s },
                    Case { "emptyText", { pair(u"teh"_s, u"the"_s) }, u""_s, u""_s },
                    Case { "disabled", { pair(u"teh"_s, u"the"_s, false) }, u"teh"_s, u"teh"_s },
                    Case { "deleted", { deleted(pair(u"teh"_s, u"the"_s)) }, u"teh"_s, u"teh"_s },
                    Case { "blankHeard", { pair(u" \n"_s, u"the"_s) }, u"a \n b"_s, u"a \n b"_s },
                    Case { "blankWritten", { pair(u"teh"_s, u"  "_s) }, u"teh"_s, u"teh"_s }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(CorrectionPass, PreparedListOutlivesItsPairsAndServesManyTexts)
{
    CorrectionPass::Prepared copy;
    {
        // Short heard texts sit in the strings' own storage; a prepared list that kept views
        // into moved or freed strings would stop matching them here.
        QList<CorrectionPair> pairs;
        // Heard texts run from w0 to w63, so some are prefixes of others: w6 must not take the
        // start of w63, nor of w64, which has no pair of its own.
        for (int i = 0; i < 64; ++i)
            pairs.append(pair(u"w%1"_s.arg(i), u"word %1"_s.arg(i)));
        pairs.append(pair(u"new york"_s, u"New York"_s));
        pairs.append(pair(u"café"_s, u"Café"_s));
        const CorrectionPass::Prepared prepared = CorrectionPass::prepare(pairs);
        // Both the pairs and the list they were prepared into are destroyed at the closing brace,
        // so the checks below rest on the copy alone.
        copy = prepared;
    }
    EXPECT_FALSE(copy.isEmpty());
    // "W7" has one capital and a digit, which counts as a leading capital rather than all
    // capitals, hence "Word 7".
    EXPECT_EQ(CorrectionPass::apply(copy, u"W7 and w63"_s), u"Word 7 and word 63"_s);
    EXPECT_EQ(CorrectionPass::apply(copy, u"NEW YORK, cafe\u0301!"_s), u"NEW YORK, Café!"_s);
    EXPECT_EQ(CorrectionPass::apply(copy, u"w64 stays"_s), u"w64 stays"_s);
}

TEST(CorrectionPass, NothingPreparedCorrectsNothing)
{
    // The second list is not empty, but its only pair is disabled. Preparing must drop it, so that
    // isEmpty() tells whether anything can be corrected rather than whether pairs were given.
    for (const QList<CorrectionPair> &pairs :
         { QList<CorrectionPair> {}, QList<CorrectionPair> { pair(u"teh"_s, u"the"_s, false) } }) {
        const CorrectionPass::Prepared prepared = CorrectionPass::prepare(pairs);
        EXPECT_TRUE(prepared.isEmpty());
        EXPECT_EQ(CorrectionPass::apply(prepared, u"teh"_s), u"teh"_s);
    }
    // A default-constructed list is valid input and acts like one prepared from no pairs.
    EXPECT_EQ(CorrectionPass::apply(CorrectionPass::Prepared(), u"teh"_s), u"teh"_s);
}

TEST(CorrectionPass, TextWithoutMatchComesBackIdentical)
{
    // Surrogate pairs, a dash, quotation marks and a CRLF would show any normalising or line-end
    // conversion done on the way through.
    const QString text = u"Nothing here matches 👍🏽 at all — «quoted»\r\n"_s;
    const QString result = CorrectionPass::apply({ pair(u"teh"_s, u"the"_s) }, text);
    EXPECT_EQ(result, text);
    EXPECT_EQ(result.size(), text.size());
}

} // namespace
