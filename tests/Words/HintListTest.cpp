/*
 * Checks how a WordList turns vocabulary words and the written sides of correction pairs into one
 * short list of hint strings. The tests build rows with fixed times, so that the order by latest
 * use or addition can be told exactly, and compare the whole list that comes back, not just its
 * members. Optional lead strings go in front and share the same limit and the same test for
 * repeats. The last test ties the yes-or-no question about passing a limit to the list itself, so
 * the two must change together.
 */
#include "WordsTestSupport.h"
#include "Words/WordList.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Tests::word;

namespace {

// Leaves lastUsedAt unset unless a time is given, so that such a pair ranks by its added time.
CorrectionPair correction(QString heard, QString written, double added,
                          std::optional<double> used = {})
{
    CorrectionPair p = Tests::pair(std::move(heard), std::move(written));
    p.addedAt = Tests::at(added);
    if (used)
        p.lastUsedAt = Tests::at(*used);
    return p;
}

TEST(HintList, NonPositiveLimitGivesNothingInBothForms)
{
    const WordList list { { word(u"a"_s) }, {} };
    for (int limit : { 0, -1 }) {
        EXPECT_TRUE(list.contextualStrings(limit).isEmpty());
        EXPECT_TRUE(list.contextualStrings({ u"lead"_s }, limit).isEmpty());
    }
}

TEST(HintList, OnlyUsableRowsAndOnlyWrittenTexts)
{
    // The unwanted rows carry time 5 and the good ones time 1, so any that slipped through would
    // stand in front.
    VocabularyEntry disabled = word(u"disabled"_s, 5);
    disabled.isEnabled = false;
    VocabularyEntry deleted = word(u"deleted"_s, 5);
    deleted.deletedAt = Tests::at(6);
    CorrectionPair offPair = correction(u"x"_s, u"off pair"_s, 5);
    offPair.isEnabled = false;
    CorrectionPair deadPair = correction(u"y"_s, u"dead pair"_s, 5);
    deadPair.deletedAt = Tests::at(6);
    const WordList list { { disabled, deleted, word(u"  \n"_s, 5), word(u"  Quillora  "_s, 1) },
                          { offPair, deadPair, correction(u"z"_s, u"  "_s, 5),
                            correction(u"kwill"_s, u"Kwill"_s, 1) } };
    EXPECT_EQ(list.contextualStrings(100), (QStringList { u"Quillora"_s, u"Kwill"_s }));
}

TEST(HintList, NewestRecencyFirstTiesByOfferOrder)
{
    // Ranks are 50 for the used word, then 30, 20 and three tens: the last use counts before the
    // added time 1, and among the tens words come before pairs.
    const WordList list { { word(u"old but used"_s, 1, 50), word(u"newer"_s, 20),
                            word(u"same time A"_s, 10), word(u"same time B"_s, 10) },
                          { correction(u"h"_s, u"pair at ten"_s, 10),
                            correction(u"i"_s, u"fresh pair"_s, 30) } };
    EXPECT_EQ(list.contextualStrings(100),
              (QStringList { u"old but used"_s, u"fresh pair"_s, u"newer"_s, u"same time A"_s,
                             u"same time B"_s, u"pair at ten"_s }));
    EXPECT_EQ(list.contextualStrings(2), (QStringList { u"old but used"_s, u"fresh pair"_s }));
}

TEST(HintList, SameTextIgnoringCaseKeepsTheNewerOneOrTheWord)
{
    // At 1 against 2 the pair's spelling wins; at 2 against 2 the word's does.
    EXPECT_EQ((WordList { { word(u"github"_s, 1) }, { correction(u"git hub"_s, u"GitHub"_s, 2) } })
                  .contextualStrings(10),
              QStringList { u"GitHub"_s });
    EXPECT_EQ((WordList { { word(u"github"_s, 2) }, { correction(u"git hub"_s, u"GitHub"_s, 2) } })
                  .contextualStrings(10),
              QStringList { u"github"_s });
    // Full case mapping and canonical equivalence decide sameness.
    EXPECT_EQ(
        (WordList { { word(u"STRASSE"_s, 2), word(u"Cafe\u0301"_s, 1), word(u"café"_s, 0) }, {} })
            .contextualStrings(10),
        (QStringList { u"STRASSE"_s, u"Cafe\u0301"_s }));
}

TEST(HintList, LeadStringsComeFirstTrimmedAndOnce)
{
    // The lead keeps its own spelling and drops the hint "my address", although that hint ranks
    // first.
    const WordList list { { word(u"my address"_s, 3), word(u"Quillora"_s, 2) }, {} };
    EXPECT_EQ(list.contextualStrings({ u" My Address "_s, u"sig"_s, u"SIG"_s, u"  "_s }, 10),
              (QStringList { u"My Address"_s, u"sig"_s, u"Quillora"_s }));
    EXPECT_EQ(list.contextualStrings({ u"a"_s, u"b"_s }, 2), (QStringList { u"a"_s, u"b"_s }));
    EXPECT_EQ(WordList::empty().contextualStrings({ u" a "_s, u"A"_s, u"b"_s }, 10),
              (QStringList { u"a"_s, u"b"_s }));
}

TEST(HintList, LeadsAndHintsFillTheLimitWhenEnoughDiffer)
{
    // The hint "sig" repeats a lead; the limit is still reached from the later hints.
    const WordList list { { word(u"sig"_s, 9), word(u"one"_s, 8), word(u"two"_s, 7) }, {} };
    // Cutting the hints to the two free places before dropping repeats would leave "sig" and
    // "one", and the result would be one short.
    EXPECT_EQ(list.contextualStrings({ u"Sig"_s }, 3),
              (QStringList { u"Sig"_s, u"one"_s, u"two"_s }));
}

} // namespace

// Whether the hint list passes a limit is the same question as counting the list one past it,
// for lists below, at and past the limit, with repeats (in any case) and blanks that do not count.
TEST(HintList, PassingALimitAgreesWithTheListOnePastIt)
{
    VocabularyEntry disabled = word(u"off"_s, 1);
    disabled.isEnabled = false;
    const struct {
        const char *name;
        WordList list;
    } cases[] = {
        { "empty", {} },
        { "one word", { { word(u"a"_s) }, {} } },
        { "two words", { { word(u"a"_s), word(u"b"_s) }, {} } },
        { "three words", { { word(u"a"_s), word(u"b"_s), word(u"c"_s) }, {} } },
        { "a repeat in another case", { { word(u"a"_s), word(u"A "_s), word(u"b"_s) }, {} } },
        { "blank and disabled", { { word(u"a"_s), word(u"  "_s), disabled, word(u"b"_s) }, {} } },
        { "a pair's written side", { { word(u"a"_s) }, { correction(u"x"_s, u"b"_s, 1) } } },
        { "a pair repeating a word", { { word(u"a"_s) }, { correction(u"x"_s, u"A"_s, 1) } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int limit : { -1, 0, 1, 2, 3 }) {
            SCOPED_TRACE(limit);
            // A limit of -1 would ask for contextualStrings(0), whose size 0 is greater than -1,
            // so the sign is checked first. For "a", "A " and "b" the list holds two strings:
            // limit 1 is passed, limit 2 is not.
            EXPECT_EQ(c.list.hasContextualStringsBeyond(limit),
                      limit >= 0 && c.list.contextualStrings(limit + 1).size() > limit);
        }
    }
}
