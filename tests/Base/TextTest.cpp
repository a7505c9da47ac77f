/*
 * Checks the text functions from the bottom up: grapheme clusters and offsets, scalars and their
 * properties, trimming, case and equality, ordering, number parsing and printing, and Markdown
 * reduced to words. Most tests walk a table of named cases and trace the name, so a failure tells
 * which row broke. The cluster tests also compare against two independent answers: the boundaries
 * ICU finds, and indexes worked out from the list of boundaries. The collation test changes ICU's
 * default locale for the whole process and puts it back at the end.
 */
#include "Base/MarkdownWords.h"
#include "Base/Text.h"

#include <unicode/ubrk.h>
#include <unicode/uloc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Quillora;
using namespace Quillora::Text;

namespace {

// Builds a QString from a UTF-16 literal. The length is found by looking for the terminating zero,
// so text holding U+0000 cannot be made this way.
QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The boundaries ICU's character break iterator finds, for comparison.
QList<qsizetype> icuBoundaries(UBreakIterator *iterator, const QString &text)
{
    // ICU calls do nothing when the status they are given already holds a failure, so it has to
    // start at U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // The iterator refers to the string's own storage instead of copying it, so text must stay
    // alive and unchanged until the loop below is done. The cast only bridges the two names for a
    // 16-bit unit.
    ubrk_setText(iterator, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                 &status);
    QList<qsizetype> result;
    // The first boundary is 0 and the last is the length, so text of n clusters gives n + 1
    // entries, and empty text gives just 0.
    for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator))
        result.append(at);
    return result;
}

} // namespace

// --- Grapheme clusters -------------------------------------------------------------------------

TEST(TextGraphemes, CountsClustersNotCodeUnits)
{
    // One text and the clusters it must split into, in order. Joined together, the clusters give
    // the text back, which is what lets the test derive the boundaries from them.
    struct Case {
        const char *name;
        QString text;
        QStringList clusters;
    };
    // Three emoji of two units each and two joiners of one unit: eight UTF-16 units that count as
    // one character.
    const QString family = u(u"👨\u200D👩\u200D👧");
    // A flag is a pair of regional indicators, four units in all. Two flags in a row are four
    // indicators, which must pair from the left into two clusters and not run together into one.
    const QString france = u(u"🇫🇷");
    const QString germany = u(u"🇩🇪");
    const QString thumb = u(u"👍🏽");
    const QString accented = u(u"e\u0301");
    const QString jamo = u(u"\u1100\u1161\u11A8");
    // CR LF stays together only in that order, so "\n\r" is two clusters. In the row of controls
    // the first "\r" is followed by another "\r" and stands alone, while the second joins the
    // "\n": nine units, eight clusters.
    const Case cases[] = {
        { "empty", QString(), {} },
        { "ascii", u(u"ab"), { u(u"a"), u(u"b") } },
        { "zwj family is one", family + u(u"x"), { family, u(u"x") } },
        { "flags pair up", france + germany, { france, germany } },
        { "skin tone modifier", thumb, { thumb } },
        { "combining mark", accented + u(u"x"), { accented, u(u"x") } },
        { "stacked combining marks", u(u"a\u0301\u0323"), { u(u"a\u0301\u0323") } },
        { "cr lf is one", u(u"a\r\nb"), { u(u"a"), u(u"\r\n"), u(u"b") } },
        { "lf cr is two", u(u"\n\r"), { u(u"\n"), u(u"\r") } },
        { "latin letters, controls and a lone cr",
          u(u"é\t¿\u00AD\u007F\r\r\nʼ"),
          { u(u"é"), u(u"\t"), u(u"¿"), u(u"\u00AD"), u(u"\u007F"), u(u"\r"), u(u"\r\n"),
            u(u"ʼ") } },
        { "conjoining hangul jamo", jamo + u(u"한국"), { jamo, u(u"한"), u(u"국") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemes(c.text), c.clusters);
        EXPECT_EQ(graphemeCount(c.text), c.clusters.size());
        // Turns cluster lengths into boundaries by adding them up from 0. Two flags of four units
        // give 0, 4, 8, and empty text gives the single boundary 0.
        QList<qsizetype> bounds { 0 };
        for (const QString &cluster : c.clusters)
            bounds.append(bounds.back() + cluster.size());
        EXPECT_EQ(graphemeBoundaries(c.text), bounds);
    }
}

// Text whose characters cannot join takes a way around the break iterator; for every character of
// the first two planes and of the tags plane, beside itself, a letter, an emoji, a quotation mark
// and a CR LF, the clusters are the ones the break iterator finds.
TEST(TextGraphemes, EveryCharacterSplitsAsTheBreakIteratorSplitsIt)
{
    UErrorCode status = U_ZERO_ERROR;
    // Opened without text, since icuBoundaries sets a new one for each character. Opening an
    // iterator is costly, so one serves the whole loop.
    UBreakIterator *iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    int differing = 0;
    // Stops after ten differences, so that a broken rule does not flood the output with many
    // thousands of failures.
    for (char32_t c = 0; c < 0xE0200 && differing < 10; ++c) {
        // Jumps over the planes between the second and the tags plane. The loop then goes on from
        // U+E0000 to U+E01FF.
        if (c == 0x20000)
            c = 0xE0000;
        // Surrogates are not characters by themselves, so they have no place in a walk over
        // scalars. Lone ones are tried in OffsetsAndIndexesAgreeWithTheBoundaries.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        // Puts the character after a letter, after itself, before the CR, after the LF, before the
        // quotation mark and after the emoji, so joining is tried both backwards and forwards.
        const QString text = u(u"a") + one + one + u(u"\r\n") + one + u(u"\u201C\U0001F600") + one;
        const QList<qsizetype> expected = icuBoundaries(iterator, text);
        if (graphemeBoundaries(text) != expected) {
            ++differing;
            ADD_FAILURE() << "U+" << std::hex << unsigned(c);
        }
    }
    ubrk_close(iterator);
}

TEST(TextGraphemes, OffsetsAndSlicesWorkInClusters)
{
    const QString family = u(u"👨\u200D👩\u200D👧");
    const QString text = u(u"a") + family + u(u"b"); // boundaries 0, 1, 9, 10

    // Indexes outside the text are clamped instead of refused: 99 gives the length, 10, and -1
    // gives 0.
    EXPECT_EQ(utf16Offset(text, 0), 0);
    EXPECT_EQ(utf16Offset(text, 2), 9);
    EXPECT_EQ(utf16Offset(text, 3), 10);
    EXPECT_EQ(utf16Offset(text, 99), 10);
    EXPECT_EQ(utf16Offset(text, -1), 0);

    // An offset inside a cluster belongs to that cluster, so 5 gives the same index as 1. An
    // offset at or beyond the end gives the cluster count, 3, which is one past the last index.
    EXPECT_EQ(graphemeIndex(text, 0), 0);
    EXPECT_EQ(graphemeIndex(text, 1), 1);
    EXPECT_EQ(graphemeIndex(text, 5), 1); // inside the family
    EXPECT_EQ(graphemeIndex(text, 9), 2);
    EXPECT_EQ(graphemeIndex(text, 10), 3);
    EXPECT_EQ(graphemeIndex(text, 50), 3);

    EXPECT_EQ(firstGrapheme(QString(family + text)), family);
    EXPECT_EQ(lastGrapheme(QString(text + family)), family);
    EXPECT_EQ(firstGrapheme(QString()), QString());
    EXPECT_EQ(lastGrapheme(u(u"x\r\n")), u(u"\r\n"));

    // Without a count the slice runs to the end, and a count that is too large stops there. A
    // start beyond the end gives empty text. A negative start is moved to 0 before the count is
    // applied, which is why -3 with a count of 1 still gives "a".
    EXPECT_EQ(graphemeMid(text, 1, 1), family);
    EXPECT_EQ(graphemeMid(text, 1), family + u(u"b"));
    EXPECT_EQ(graphemeMid(text, 2, 50), u(u"b"));
    EXPECT_EQ(graphemeMid(text, 5, 2), QString());
    EXPECT_EQ(graphemeMid(text, -3, 1), u(u"a"));
}

// The count, the index of an offset and the offset of an index agree with the list of boundaries
// for every offset of text with and without characters that join, wherever those stand: long
// plain text is walked without a list.
TEST(TextGraphemes, OffsetsAndIndexesAgreeWithTheBoundaries)
{
    // Joining characters stand at the start, at the end, in the middle or nowhere. Lone surrogates
    // are added as QChar because a literal may not name them. The last text has 602 units but 601
    // clusters, as its CR LF counts once.
    const QString texts[] = {
        u(u"plain words\r\nand\rmore\n\r\n"),
        u(u"a\u0301 mark at the start"),
        u(u"a mark at the end e\u0301"),
        u(u"x\r\n\U0001F600 pairs \U0001F600\U0001F600 y"),
        u(u"lone ") + QChar(0xD800) + u(u" high ") + QChar(0xDC00) + u(u" low ") + QChar(0xD800),
        u(u"\U0001F1EB\U0001F1F7 flags \U0001F1E9\U0001F1EA"),
        u(u"Hangul \u1100\u1161\u11A8 and ZWJ a\u200Db"),
        QString(300, QLatin1Char('z')) + u(u"\r\n") + QString(300, QLatin1Char('z')),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QList<qsizetype> bounds = graphemeBoundaries(text);
        EXPECT_EQ(graphemeCount(text), bounds.size() - 1);
        // Begins one before the text and ends one past it, so the clamping at both ends is tried
        // as well.
        for (qsizetype offset = -1; offset <= text.size() + 1; ++offset) {
            // Finds the first boundary beyond the offset; the one before it starts the cluster
            // that holds the offset. With boundaries 0, 1, 9, 10 and offset 5 it finds 9, at
            // position 2, and the index is 1.
            const auto after = std::upper_bound(bounds.cbegin(), bounds.cend(), offset);
            const qsizetype index = offset >= text.size() ? bounds.size() - 1
                : offset <= 0                             ? 0
                                                          : (after - bounds.cbegin()) - 1;
            EXPECT_EQ(graphemeIndex(text, offset), index) << offset;
        }
        for (qsizetype index = -1; index <= bounds.size() + 1; ++index) {
            // The last boundary is the length of the text, so the index equal to the cluster count
            // gives the end, as do the larger ones.
            const qsizetype offset = index <= 0 ? 0
                : index >= bounds.size()        ? text.size()
                                                : bounds[index];
            EXPECT_EQ(utf16Offset(text, index), offset) << index;
            // A negative count means up to the end, 0 means nothing, and the last one is larger
            // than the text can satisfy.
            for (const qsizetype count :
                 { qsizetype(-1), qsizetype(0), qsizetype(1), qsizetype(3), bounds.size() + 1 }) {
                const qsizetype total = bounds.size() - 1;
                const qsizetype start = std::clamp<qsizetype>(index, 0, total);
                // Of three clusters, a start of 2 with a count of 3 asks for more than the one
                // left, so the end becomes 3. A start of 0 with a count of 1 ends at 1.
                const qsizetype end = count < 0 || count > total - start ? total : start + count;
                EXPECT_EQ(graphemeMid(text, index, count),
                          text.sliced(bounds[start], bounds[end] - bounds[start]))
                    << index << " " << count;
            }
        }
    }
}

TEST(TextGraphemes, RepeatedUseAcrossTextsStaysCorrect)
{
    // The break iterator is reused between calls; a long text followed by a short one must not
    // see boundaries from the first.
    const QString longText = QString(200, QLatin1Char('x')) + u(u"🇫🇷");
    // The 200 letters and one flag take up 204 units but make 201 clusters.
    EXPECT_EQ(graphemeCount(longText), 201);
    EXPECT_EQ(graphemeCount(u(u"ab")), 2);
    EXPECT_EQ(graphemeCount(longText.left(3)), 3);
}

TEST(TextGraphemes, SplittingAndSearchingMatchWholeCharacters)
{
    // A comma or space carrying a combining mark is another character.
    EXPECT_EQ(splitAtCharacter(u(u"a,b,\u0301c,"), u","),
              (QStringList { u(u"a"), u(u"b,\u0301c"), QString() }));
    // Skipping drops the empty parts at the front and in the middle alike.
    EXPECT_EQ(splitAtCharacter(u(u",a,,b"), u",", Qt::SkipEmptyParts),
              (QStringList { u(u"a"), u(u"b") }));
    // The first space carries the accent and is therefore no separator. Only the plain space
    // before "so" splits the text.
    EXPECT_EQ(splitAtCharacter(u(u"um \u0301uh so"), u" "),
              (QStringList { u(u"um \u0301uh"), u(u"so") }));
    // Empty text is one empty part when empty parts are kept, and no part at all when they are
    // skipped.
    EXPECT_EQ(splitAtCharacter(QString(), u","), QStringList { QString() });
    EXPECT_EQ(splitAtCharacter(QString(), u",", Qt::SkipEmptyParts), QStringList {});
    EXPECT_TRUE(containsCharacter(u(u"noon?"), u"?"));
    // The variation selector joins the question mark, and the cluster they make is not equal to a
    // bare "?".
    EXPECT_FALSE(containsCharacter(u(u"noon?\uFE0F"), u"?"));
    EXPECT_FALSE(containsCharacter(u(u"noon"), u"?"));
}

// --- Scalars and properties --------------------------------------------------------------------

TEST(TextScalars, DecodesSurrogatesAndReplacesLoneOnes)
{
    // A high surrogate followed by a letter and a low one at the very end: neither has a partner,
    // so each becomes U+FFFD, and the "b" between them must survive.
    const QString text = u(u"a😀") + QChar(0xD800) + u(u"b") + QChar(0xDC00);
    EXPECT_EQ(scalars(text), std::u32string(U"a\U0001F600\uFFFDb\uFFFD"));
    EXPECT_EQ(fromScalars(U"a\U0001F600é"), u(u"a😀é"));
    EXPECT_EQ(firstScalar(u(u"😀x")), U'\U0001F600');
    // Empty text gives 0, while a lone surrogate gives U+FFFD, so the two can be told apart.
    EXPECT_EQ(firstScalar(QString()), 0u);
    EXPECT_EQ(firstScalar(QString(QChar(0xDC00))), U'\uFFFD');
}

TEST(TextProperties, FollowUnicodePropertiesOfTheScalar)
{
    struct Case {
        const char *name;
        char32_t c;
        bool alphabetic;
        bool numeric;
        bool whiteSpace;
        bool punctuation;
    };
    // The properties are independent of each other: the Roman numeral is both alphabetic and
    // numeric, and the emoji is none of the four. The zero width space is not white space despite
    // its name, and the plus sign is a symbol, which does not count as punctuation.
    const Case cases[] = {
        { "latin letter", U'a', true, false, false, false },
        { "accented letter", U'é', true, false, false, false },
        { "han ideograph", U'中', true, false, false, false },
        { "ascii digit", U'7', false, true, false, false },
        { "roman numeral twelve is both", U'Ⅻ', true, true, false, false },
        { "vulgar fraction", U'½', false, true, false, false },
        { "arabic-indic digit", U'٣', false, true, false, false },
        { "superscript two", U'²', false, true, false, false },
        { "space", U' ', false, false, true, false },
        { "no-break space", U'\u00A0', false, false, true, false },
        { "next line", U'\u0085', false, false, true, false },
        { "ideographic space", U'\u3000', false, false, true, false },
        { "zero width space is not white space", U'\u200B', false, false, false, false },
        { "exclamation", U'!', false, false, false, true },
        { "em dash", U'—', false, false, false, true },
        { "plus sign is a symbol", U'+', false, false, false, false },
        { "emoji", U'\U0001F600', false, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAlphabetic(c.c), c.alphabetic);
        EXPECT_EQ(isNumeric(c.c), c.numeric);
        // Either property is enough, so this is derived from the two columns instead of having one
        // of its own.
        EXPECT_EQ(isAlphanumeric(c.c), c.alphabetic || c.numeric);
        EXPECT_EQ(isWhiteSpace(c.c), c.whiteSpace);
        EXPECT_EQ(isPunctuation(c.c), c.punctuation);
    }

    EXPECT_TRUE(isUppercase(U'A'));
    EXPECT_TRUE(isLowercase(U'ß'));
    // A digit has no case, so it is neither upper nor lower; one is not the negation of the other.
    EXPECT_FALSE(isUppercase(U'1'));
    EXPECT_FALSE(isLowercase(U'1'));
}

TEST(TextProperties, ClusterPredicatesLookAtTheFirstScalar)
{
    EXPECT_TRUE(isLetter(u(u"e\u0301")));
    EXPECT_TRUE(isNumber(u(u"٣")));
    EXPECT_TRUE(isLetter(u(u"Ⅻ")));
    EXPECT_TRUE(isNumber(u(u"Ⅻ")));
    // The digit comes first and decides, whatever letter follows it.
    EXPECT_FALSE(isLetter(u(u"1a")));
    EXPECT_TRUE(isWhiteSpaceCharacter(u(u"\r\n")));
    // Empty text has no first scalar, and the answer is false for each of the predicates.
    EXPECT_FALSE(isLetter(QString()));
    EXPECT_FALSE(isNumber(QString()));
    EXPECT_FALSE(isWhiteSpaceCharacter(QString()));
}

// --- Trimming sets -----------------------------------------------------------------------------

TEST(TextTrim, EachSetTrimsOnlyItsOwnCharacters)
{
    // One text and what is left of it under three sets, from the widest to the narrowest: white
    // space with line breaks, white space within a line, and only the plain space and tab.
    struct Case {
        const char *name;
        QString text;
        QString whitespaceAndNewlines;
        QString horizontal;
        QString spacesAndTabs;
    };
    const Case cases[] = {
        { "spaces and tabs", u(u" \tab c\t "), u(u"ab c"), u(u"ab c"), u(u"ab c") },
        { "line feeds", u(u"\nabc\n"), u(u"abc"), u(u"\nabc\n"), u(u"\nabc\n") },
        { "next line and line separator", u(u"\u0085abc\u2028"), u(u"abc"), u(u"\u0085abc\u2028"),
          u(u"\u0085abc\u2028") },
        { "paragraph separator", u(u"abc\u2029"), u(u"abc"), u(u"abc\u2029"), u(u"abc\u2029") },
        { "no-break and ideographic space", u(u"\u00A0abc\u3000"), u(u"abc"), u(u"abc"),
          u(u"\u00A0abc\u3000") },
        { "zero width space is kept", u(u"\u200Babc"), u(u"\u200Babc"), u(u"\u200Babc"),
          u(u"\u200Babc") },
        { "only blanks", u(u" \t \u3000"), QString(), QString(), u(u"\u3000") },
        { "emoji at both ends", u(u" 😀 x 😀 "), u(u"😀 x 😀"), u(u"😀 x 😀"), u(u"😀 x 😀") },
        { "empty", QString(), QString(), QString(), QString() },
        // A trimmed character takes the marks joined to it: none is left at the front without
        // its base, to join whatever text comes before it.
        { "mark on a leading space", u(u" \u0301milk"), u(u"milk"), u(u"milk"), u(u"milk") },
        { "marks on a trailing space", u(u"milk \u0301\u0302"), u(u"milk"), u(u"milk"),
          u(u"milk") },
        { "marks on spaces at both ends", u(u" \u0301 \u0301a\u0301 \u0301"), u(u"a\u0301"),
          u(u"a\u0301"), u(u"a\u0301") },
        { "mark on a space outside the set", u(u"\u3000\u0301abc\u3000\u0301"), u(u"abc"),
          u(u"abc"), u(u"\u3000\u0301abc\u3000\u0301") },
        // A tab is a control character: a mark after it is a character of its own and stays.
        { "mark after a tab", u(u"\t\u0301a\t"), u(u"\u0301a"), u(u"\u0301a"), u(u"\u0301a") },
        { "only marked spaces", u(u" \u0301\u00A0\u0308"), QString(), QString(),
          u(u"\u00A0\u0308") },
        { "nothing to trim", u(u"a b"), u(u"a b"), u(u"a b"), u(u"a b") },
        { "a mark at the end", u(u"ab\u0301"), u(u"ab\u0301"), u(u"ab\u0301"), u(u"ab\u0301") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines);
        // The overload that takes a view must give the same result as the one that takes a string.
        EXPECT_EQ(trimWhitespaceAndNewlines(QStringView(c.text)), c.whitespaceAndNewlines);
        EXPECT_EQ(trimHorizontalWhitespace(c.text), c.horizontal);
        EXPECT_EQ(trimSpacesAndTabs(c.text), c.spacesAndTabs);
    }
}

TEST(TextTrim, CharacterTrimTakesMarksWithTheirSpace)
{
    EXPECT_EQ(trimHorizontalWhitespaceCharacters(u(u" \u0301milk\t")), u(u"milk"));
    EXPECT_EQ(trimHorizontalWhitespaceCharacters(u(u"\u00A0a b\u3000")), u(u"a b"));
    // A mark at the very start has no base and is a character of its own. It is not white space,
    // so it stays, and so does the mark on the last letter.
    EXPECT_EQ(trimHorizontalWhitespaceCharacters(u(u"\u0301a\u0301")), u(u"\u0301a\u0301"));
    EXPECT_EQ(trimHorizontalWhitespaceCharacters(u(u"\na\n")), u(u"\na\n"));
    EXPECT_EQ(trimHorizontalWhitespaceCharacters(u(u" \t ")), QString());
    EXPECT_EQ(trimHorizontalWhitespaceCharacters(QString()), QString());
}

TEST(TextTrim, BlankMeansOnlyWhitespaceAndNewlines)
{
    EXPECT_TRUE(isBlank(QString()));
    EXPECT_TRUE(isBlank(u(u" \n\t\u0085\u2028\u3000")));
    // A zero width space cannot be seen but is not in the trimmed set, so text made of it is not
    // blank.
    EXPECT_FALSE(isBlank(u(u"\u200B")));
    EXPECT_FALSE(isBlank(u(u"  .")));
    EXPECT_TRUE(isNewline(U'\u2028'));
    EXPECT_FALSE(isNewline(U'\t'));
    EXPECT_FALSE(isHorizontalWhitespace(U'\n'));
}

// --- Case and equality -------------------------------------------------------------------------

TEST(TextCase, UsesFullLocaleIndependentMappings)
{
    struct Case {
        const char *name;
        QString text;
        QString lower;
        QString upper;
    };
    const Case cases[] = {
        { "sharp s grows", u(u"Straße"), u(u"straße"), u(u"STRASSE") },
        { "dotted capital I keeps its dot", u(u"İ"), u(u"i\u0307"), u(u"İ") },
        { "dotless i is not turkish-mapped", u(u"Iı"), u(u"iı"), u(u"II") },
        { "ligature", u(u"ﬁ"), u(u"ﬁ"), u(u"FI") },
        { "final sigma", u(u"ΟΔΟΣ"), u(u"οδος"), u(u"ΟΔΟΣ") },
        { "empty", QString(), QString(), QString() },
        { "ascii: letters only, i not turkish-mapped", u(u"Right-Alt 42 @[`{~\t\u007F"),
          u(u"right-alt 42 @[`{~\t\u007F"), u(u"RIGHT-ALT 42 @[`{~\t\u007F") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowercased(c.text), c.lower);
        EXPECT_EQ(uppercased(c.text), c.upper);
    }
}

TEST(TextCase, CapitalizesOnlyTheFirstCluster)
{
    // The full mapping applies here too, so one letter becomes two and the result is longer than
    // the text.
    EXPECT_EQ(capitalizedFirst(u(u"ßa")), u(u"SSa"));
    // The mark stays with its letter, which is capitalized underneath it, and the second word is
    // left as it is.
    EXPECT_EQ(capitalizedFirst(u(u"e\u0301cole École")), u(u"E\u0301cole École"));
    EXPECT_EQ(capitalizedFirst(u(u"hello World")), u(u"Hello World"));
    EXPECT_EQ(capitalizedFirst(QString()), QString());
}

TEST(TextCase, FoldingOnlyWhereAsked)
{
    // The flags stand for case, diacritics and width, in that order. Case folding turns the sharp
    // s into "ss", which lower-casing does not do.
    EXPECT_EQ(folded(u(u"Straße"), true, false), u(u"strasse"));
    EXPECT_EQ(folded(u(u"Crème Brûlée"), false, true), u(u"Creme Brulee"));
    EXPECT_EQ(folded(u(u"Crème"), true, true), u(u"creme"));
    EXPECT_EQ(folded(u(u"ＡＢ１"), false, false, true), u(u"AB1"));
    EXPECT_EQ(folded(u(u"ＡＢ"), false, false, false), u(u"ＡＢ"));
    // The half-width voicing mark is a separate character, and it combines with the letter before
    // it when the width is folded.
    EXPECT_EQ(folded(u(u"ｶﾞｷﾞ"), false, false, true), u(u"ガギ"));
    // Width folding leaves characters without a narrow form alone.
    EXPECT_EQ(folded(u(u"ﬁ½"), false, false, true), u(u"ﬁ½"));
}

TEST(TextEquality, CanonicalEquivalence)
{
    struct Case {
        const char *name;
        QString a;
        QString b;
        bool equal;
    };
    // Marks below and above a letter do not interact, so their order makes no difference. The
    // ligature only resembles "fi": the two are related by compatibility, which canonical equality
    // leaves out.
    const Case cases[] = {
        { "precomposed vs combining", u(u"é"), u(u"e\u0301"), true },
        { "hangul syllable vs jamo", u(u"한"), u(u"\u1112\u1161\u11AB"), true },
        { "mark order", u(u"a\u0323\u0301"), u(u"a\u0301\u0323"), true },
        { "compatibility is not canonical", u(u"ﬁ"), u(u"fi"), false },
        { "base letter differs", u(u"e"), u(u"é"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal);
        // Comparison must give 0 for exactly the pairs that count as equal; otherwise sorting and
        // equality would disagree about the same two strings.
        EXPECT_EQ(compareScalars(c.a, c.b) == 0, c.equal);
    }
    EXPECT_EQ(nfd(u(u"é")), u(u"e\u0301"));
    EXPECT_EQ(nfc(u(u"e\u0301")), u(u"é"));
    EXPECT_EQ(nfc(u(u"Ame\u0301lie A\u030A")), u(u"Amélie Å"));
    // Every character before the combining marks is its own composed form, as the normaliser
    // says of its decomposition.
    for (char16_t c = 1; c < 0x300; ++c) {
        const QString one(QChar { c });
        EXPECT_EQ(nfc(nfd(one)), one) << int(c);
    }
    // This form also replaces compatibility characters, so the ligature that canonicallyEqual
    // keeps apart from "fi" becomes those two letters here.
    EXPECT_EQ(nfkc(u(u"ﬁ")), u(u"fi"));
}

TEST(TextEquality, IgnoringCaseMeansLowercasedBothSides)
{
    // Differs in case and in how the accent is stored, so both have to be evened out before the
    // comparison.
    EXPECT_TRUE(equalIgnoringCase(u(u"HÉLLO"), u(u"he\u0301llo")));
    // Lower-casing is not case folding: "SS" lower-cases to "ss", never to "ß".
    EXPECT_FALSE(equalIgnoringCase(u(u"STRASSE"), u(u"straße")));
    EXPECT_TRUE(equalIgnoringCase(QString(), QString()));
}

TEST(TextOrdering, ScalarOrderDiffersFromUtf16Order)
{
    const QString tilde = u(u"\uFF5E"); // fullwidth tilde, one BMP unit
    const QString grin = u(u"😀"); // U+1F600, a surrogate pair starting 0xD83D
    EXPECT_GT(QString::compare(tilde, grin), 0); // UTF-16 units put the emoji first
    // As scalars 0xFF5E is less than 0x1F600; as units 0xFF5E is compared with 0xD83D and is
    // greater. Anything sorted by one order must not be searched by the other.
    EXPECT_LT(compareScalars(tilde, grin), 0);
    EXPECT_GT(compareScalars(grin, tilde), 0);
    // Plain scalar order puts capitals before small letters (0x42 before 0x61), and a text before
    // any longer one that starts with it.
    EXPECT_LT(compareScalars(u(u"B"), u(u"a")), 0);
    EXPECT_LT(compareScalars(u(u"a"), u(u"ab")), 0);
    EXPECT_EQ(compareScalars(QString(), QString()), 0);
}

TEST(TextOrdering, LocalizedComparisonUsesACollator)
{
    // Copied into a QByteArray, so that the name is still at hand when the default is put back.
    const QByteArray previous(uloc_getDefault());
    UErrorCode status = U_ZERO_ERROR;
    // The order depends on the locale, so it is fixed here; otherwise the results could change
    // with the machine's settings.
    uloc_setDefault("en_US", &status);
    ASSERT_TRUE(U_SUCCESS(status));

    EXPECT_LT(localizedCompare(u(u"a"), u(u"B")), 0); // code points would put "B" first
    EXPECT_LT(localizedCompare(u(u"é"), u(u"f")), 0);
    // Case only breaks ties in the full comparison, but it does break them: the two letters are
    // close, not equal. The case-insensitive comparison ignores that difference and still tells
    // accents apart.
    EXPECT_NE(localizedCompare(u(u"a"), u(u"A")), 0);
    EXPECT_EQ(localizedCaseInsensitiveCompare(u(u"a"), u(u"A")), 0);
    EXPECT_NE(localizedCaseInsensitiveCompare(u(u"e"), u(u"é")), 0);
    EXPECT_EQ(localizedCompare(u(u"é"), u(u"e\u0301")), 0);

    // Cleared again because a failed status would make ICU skip the call, and the changed locale
    // would then stay in force for later tests.
    status = U_ZERO_ERROR;
    uloc_setDefault(previous.constData(), &status);
}

// --- Numbers -----------------------------------------------------------------------------------

TEST(TextNumbers, ParseInt64AcceptsOnlyWholeAsciiIntegers)
{
    struct Case {
        const char *text;
        std::optional<std::int64_t> value;
    };
    // The limits are the hard part: the smallest value lies one further from zero than the
    // largest, so its digits do not fit as a positive number first. Leading zeros do not count
    // towards overflow, however many there are. A sign needs a digit right after it, spaces are
    // refused, and so are digits outside ASCII, though isNumeric accepts them.
    const Case cases[] = {
        { "0", 0 },
        { "42", 42 },
        { "+5", 5 },
        { "-5", -5 },
        { "-0", 0 },
        { "007", 7 },
        { "000000000000000000000000000000000000000001", 1 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "9223372036854775808", std::nullopt },
        { "-9223372036854775809", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "- 5", std::nullopt },
        { " 5", std::nullopt },
        { "5 ", std::nullopt },
        { "++5", std::nullopt },
        { "+-5", std::nullopt },
        { "1.0", std::nullopt },
        { "1e3", std::nullopt },
        { "0x10", std::nullopt },
        { "٣", std::nullopt },
        { "５", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInt64(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(TextNumbers, ParseIntRejectsValuesBeyondInt)
{
    EXPECT_EQ(parseInt(u(u"2147483647")), 2147483647);
    EXPECT_EQ(parseInt(u(u"-2147483648")), std::numeric_limits<int>::min());
    EXPECT_EQ(parseInt(u(u"2147483648")), std::nullopt);
    EXPECT_EQ(parseInt(u(u"-2147483649")), std::nullopt);
    EXPECT_EQ(parseInt(u(u"4294967297")), std::nullopt); // would wrap to 1 if truncated
}

TEST(TextNumbers, DecimalTextPrintsShortestRoundTripDigits)
{
    struct Case {
        double value;
        const char *text;
    };
    // Whole values keep a ".0", and negative zero keeps its sign. Plain notation reaches from
    // 0.0001 to below 1e16 in these rows; 0.00001 and 1e16 take an exponent, with a sign and at
    // least two digits. The sum of 0.1 and 0.2 needs 17 digits to read back as the same double, so
    // it must not be shortened to 0.3.
    const Case cases[] = {
        { 2.0, "2.0" },
        { 0.08, "0.08" },
        { -0.5, "-0.5" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { 100.0, "100.0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 123456.789, "123456.789" },
        { 0.0001, "0.0001" },
        { 0.00001, "1e-05" },
        { 1e15, "1000000000000000.0" },
        { 9007199254740992.0, "9007199254740992.0" },
        { 1e16, "1e+16" },
        { 1.5e300, "1.5e+300" },
        { 5e-324, "5e-324" },
        { std::numeric_limits<double>::infinity(), "inf" },
        { -std::numeric_limits<double>::infinity(), "-inf" },
        { std::numeric_limits<double>::quiet_NaN(), "nan" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalText(c.value), QString::fromLatin1(c.text));
    }
}

// A line of Markdown as a screen reader says it: the words, never the marks; plain text (an
// underscore inside a word, a star between spaces) untouched.
TEST(TextMarkdownWords, SaysTheWordsWithoutTheMarks)
{
    // A link keeps its text and loses its target, and an image keeps its description. A list mark
    // goes together with the task box after it. The unclosed "**" before "peli…" is dropped too,
    // as happens when a line is cut short, and an escaped star is spoken as a star without its
    // backslash.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        { u"We saw a **pelican** near the _harbour_ wall.",
          u"We saw a pelican near the harbour wall." },
        { u"*soft* and __loud__ and ~~gone~~", u"soft and loud and gone" },
        { u"Run `make check` first", u"Run make check first" },
        { u"See [the map](https://example.com/map) and ![a gull](gull.png)",
          u"See the map and a gull" },
        { u"# Trip ideas", u"Trip ideas" },
        { u"- [x] Book the ferry", u"Book the ferry" },
        { u"> Said at the pier", u"Said at the pier" },
        { u"We saw a **peli…", u"We saw a peli…" },
        { u"snake_case_name stays, 2 * 3 = 6", u"snake_case_name stays, 2 * 3 = 6" },
        { u"An escaped \\*star\\*", u"An escaped *star*" },
        { u"Milk, eggs and bread", u"Milk, eggs and bread" },
        { u"", u"" },
    };
    for (const auto &[markdown, words] : cases)
        EXPECT_EQ(Text::withoutMarkdown(QString::fromUtf16(markdown)), QString::fromUtf16(words))
            << QString::fromUtf16(markdown).toStdString();
}
