/*
 * Checks the two steps that put a snippet's expansion into polished text: detect finds spoken
 * triggers in the raw text, and substitute then looks for the same triggers in the polished text
 * and replaces them. The matches from the first step bound the second: which snippets may be
 * replaced, and how often. Positions in a match count user-visible characters, with the end
 * exclusive, so the helper that cuts out matches counts the same way. Some tests run both steps in
 * turn, others give substitute chosen matches or flags.
 */
#include "WordsTestSupport.h"
#include "Words/SnippetDetector.h"
#include "Base/Text.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Tests::snippet;

namespace {

// The text of each match, cut from the text that was searched.
QStringList matchedTexts(const QString &text, const QList<SnippetMatch> &matches)
{
    // QString::mid counts UTF-16 units and would cut at the wrong place after an emoji, so the cut
    // goes by graphemes; the length is end minus start.
    QStringList result;
    for (const SnippetMatch &m : matches)
        result.append(Text::graphemeMid(text, m.start, m.end - m.start));
    return result;
}

// Runs both steps as one: the matches come from raw alone, and the flag is false when there are
// none, which leaves polished as it is.
QString substituteAfterRaw(const QString &raw, const QString &polished,
                           const QList<Snippet> &snippets)
{
    const QList<SnippetMatch> rawMatches = SnippetDetector::detect(raw, snippets);
    return SnippetDetector::substitute(rawMatches, polished, !rawMatches.isEmpty());
}

TEST(SnippetDetector, InsideSentenceMatchExcludesOuterPunctuation)
{
    const Snippet email = snippet(u"my email"_s, u"me@example.com"_s, true);
    const QString raw = u"Send it to my email."_s;
    const QList<SnippetMatch> matches = SnippetDetector::detect(raw, { email });
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.front().snippet, email);
    EXPECT_EQ(matchedTexts(raw, matches), QStringList { u"my email"_s });
    EXPECT_EQ(SnippetDetector::substitute(matches, raw, true), u"Send it to me@example.com."_s);
}

TEST(SnippetDetector, WholeUtteranceRuleForSnippetsThatDoNotMatchInsideSentences)
{
    // With false as the last argument the trigger fires only when it is all that was said; the
    // full stop in "My email." does not count as more.
    const Snippet email = snippet(u"my email"_s, u"me@example.com"_s, false);
    EXPECT_TRUE(SnippetDetector::detect(u"Send it to my email."_s, { email }).isEmpty());
    EXPECT_EQ(substituteAfterRaw(u"My email."_s, u"My email."_s, { email }), u"me@example.com."_s);
    // The polisher made the lone trigger into a sentence: nothing to replace there.
    EXPECT_EQ(substituteAfterRaw(u"my email"_s, u"Here is my email."_s, { email }),
              u"Here is my email."_s);
}

TEST(SnippetDetector, MatchTable)
{
    Snippet disabled = snippet(u"my email"_s, u"DISABLED"_s);
    disabled.isEnabled = false;
    Snippet deleted = snippet(u"my email"_s, u"DELETED"_s);
    deleted.deletedAt = Tests::at(1);
    const Snippet unusable = snippet(u"my email"_s, u""_s);
    const Snippet firstEmail = snippet(u"my email"_s, u"FIRST"_s);
    const Snippet secondEmail = snippet(u"my email"_s, u"SECOND"_s);

    struct Case {
        const char *name;
        QList<Snippet> snippets;
        QString text;
        QStringList matched; // texts of the matches, in order
        QStringList expansions;
    };
    // In "a b c" the match "a b" uses up the b, so "b c" cannot start there even though it is
    // listed first; the scan goes on at c. A hyphen joins: "e-mail" is one word, equal neither to
    // the two words "e mail" nor to "email".
    const std::vector<Case> cases = {
        { "longerTriggerWins",
          { snippet(u"sig"_s, u"S"_s), snippet(u"sig please"_s, u"SP"_s) },
          u"sig please now"_s,
          { u"sig please"_s },
          { u"SP"_s } },
        { "noOverlapScanGoesOn",
          { snippet(u"b c"_s, u"BC"_s), snippet(u"a b"_s, u"AB"_s), snippet(u"c"_s, u"C"_s) },
          u"a b c"_s,
          { u"a b"_s, u"c"_s },
          { u"AB"_s, u"C"_s } },
        { "firstOfSameWordsWins",
          { firstEmail, secondEmail },
          u"to my email"_s,
          { u"my email"_s },
          { u"FIRST"_s } },
        { "unusableRowsNeverFireNorHide",
          { disabled, deleted, unusable, secondEmail },
          u"to my email"_s,
          { u"my email"_s },
          { u"SECOND"_s } },
        { "caseIgnored", { firstEmail }, u"MY EMAIL"_s, { u"MY EMAIL"_s }, { u"FIRST"_s } },
        { "punctuationChunkBetweenWords",
          { firstEmail },
          u"to my \u2013 email!"_s,
          { u"my \u2013 email"_s },
          { u"FIRST"_s } },
        { "hyphenatedIsOneWord", { snippet(u"e mail"_s, u"X"_s) }, u"my e-mail"_s, {}, {} },
        { "joinedIsNotHyphenated", { snippet(u"e-mail"_s, u"X"_s) }, u"my email"_s, {}, {} },
        { "emptyText", { firstEmail }, u""_s, {}, {} },
        { "whiteSpaceOnly", { firstEmail }, u" \n\t"_s, {}, {} },
        { "repeated",
          { snippet(u"sig"_s, u"S"_s) },
          u"sig and sig"_s,
          { u"sig"_s, u"sig"_s },
          { u"S"_s, u"S"_s } },
        { "canonicalEquivalence",
          { snippet(u"café"_s, u"C"_s) },
          u"au CAFE\u0301!"_s,
          { u"CAFE\u0301"_s },
          { u"C"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SnippetMatch> matches = SnippetDetector::detect(c.text, c.snippets);
        EXPECT_EQ(matchedTexts(c.text, matches), c.matched);
        QStringList expansions;
        for (const SnippetMatch &m : matches)
            expansions.append(m.snippet.expansion);
        // The matched text is the same whichever of two equal triggers fired; only the expansion
        // tells FIRST from SECOND.
        EXPECT_EQ(expansions, c.expansions);
    }
}

TEST(SnippetDetector, PositionsCountCharactersNotCodeUnits)
{
    const QString text = u"👍🏽 e\u0301 sig"_s; // the emoji with its skin tone and the accented
                                                    // e are one character each
    const QList<SnippetMatch> matches
        = SnippetDetector::detect(text, { snippet(u"sig"_s, u"S"_s) });
    ASSERT_EQ(matches.size(), 1);
    // Emoji, space, accented e and space take positions 0 to 3. In UTF-16 units they take 4, 1, 2
    // and 1, which would put "sig" at 8.
    EXPECT_EQ(matches.front().start, 4);
    EXPECT_EQ(matches.front().end, 7);
    EXPECT_EQ(SnippetDetector::substitute(matches, text, true), u"👍🏽 e\u0301 S"_s);
}

TEST(SnippetSubstitute, ReplacesAtMostAsOftenAsFiredInRaw)
{
    const Snippet sig = snippet(u"sig"_s, u"Best, Ann"_s);
    // One match in raw allows one replacement, from the left, so the second "sig" stays; two
    // matches allow both. The comma after "Sig" is kept.
    EXPECT_EQ(substituteAfterRaw(u"sig"_s, u"Sig, and again sig."_s, { sig }),
              u"Best, Ann, and again sig."_s);
    EXPECT_EQ(substituteAfterRaw(u"sig sig"_s, u"Sig, and again sig."_s, { sig }),
              u"Best, Ann, and again Best, Ann."_s);
}

TEST(SnippetSubstitute, NothingToReplaceGivesThePolishedTextUnchanged)
{
    const Snippet sig = snippet(u"sig"_s, u"S"_s);
    const QList<SnippetMatch> matches = SnippetDetector::detect(u"sig"_s, { sig });
    ASSERT_FALSE(matches.isEmpty());
    // "Signature" begins with "sig" but is a different word, so no trigger is found in it.
    const QString polished = u"Signature follows."_s;
    EXPECT_EQ(SnippetDetector::substitute(matches, polished, true), polished);
    EXPECT_EQ(SnippetDetector::substitute(matches, u"sig"_s, false), u"sig"_s);
    EXPECT_EQ(SnippetDetector::substitute({}, u"sig"_s, true), u"sig"_s);
}

TEST(SnippetSubstitute, OnlySnippetsThatFiredInRawAreReplaced)
{
    const Snippet sig = snippet(u"sig"_s, u"S"_s);
    const Snippet addr = snippet(u"addr"_s, u"A"_s);
    EXPECT_EQ(substituteAfterRaw(u"sig"_s, u"sig addr"_s, { sig, addr }), u"S addr"_s);
}

} // namespace
