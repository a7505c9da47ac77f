/*
 * Feeds a PartialStabilizer growing, revised and vanishing transcripts and checks which words come
 * back as pending and which as settled. Time enters only as the second argument of ingest, so no
 * test has to wait. A stabilizer remembers what it has settled, so the order of ingest, flush and
 * pendingText matters within a scenario, and each scenario starts with a fresh one.
 */
#include "Transcription/PartialStabilizer.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Updates = std::vector<TranscriptUpdate>;

Updates pending(const QString &text)
{
    return { TranscriptUpdate(text, false) };
}
Updates settled(const QString &text)
{
    return { TranscriptUpdate(text, true) };
}

} // namespace

TEST(PartialStabilizer, TailSettlesAfterTheQuietIntervalAndTheNextTailFollowsIt)
{
    PartialStabilizer s(0.9);
    EXPECT_EQ(s.ingest(u"hello world"_s, 0.1), pending(u"hello world"_s));
    EXPECT_EQ(s.ingest(u"hello world"_s, 0.5), Updates {});
    // First seen at 0.1, the tail has been quiet for 0.4 at 0.5 and stays pending without a new
    // update; at 1.0 it reaches 0.9, and the exact interval is enough.
    EXPECT_EQ(s.ingest(u"hello world"_s, 1.0), settled(u"hello world"_s));
    // "Hello, world!" still matches the settled "hello world", as case and punctuation do not
    // count in the alignment.
    EXPECT_EQ(s.ingest(u"Hello, world! How are you"_s, 1.2), pending(u"How are you"_s));
    EXPECT_EQ(s.flush(u"Hello, world! How are you"_s), settled(u"How are you"_s));
    // Nothing settles twice.
    EXPECT_EQ(s.flush(u"Hello, world! How are you"_s), Updates {});
}

TEST(PartialStabilizer, RevisedSettledWordsStillAlign)
{
    struct Case {
        QString finalized;
        QString revised;
        QString tail;
    };
    // Small revisions must not bring settled words back: "moon" stands for "noon", "a" for "the".
    // A revision shorter than the settled text leaves no tail, and a tail keeps its inner spaces
    // but loses the outer ones.
    const Case cases[] = {
        { u"meet at noon"_s, u"Meet at moon today"_s, u"today"_s },
        { u"i want to go"_s, u"I want too go home"_s, u"home"_s },
        { u"the cat"_s, u"a cat sat"_s, u"sat"_s },
        { u"the cat sat"_s, u"the cat"_s, QString() },
        { u"hello"_s, u"hello   there,  Friend  "_s, u"there,  Friend"_s },
    };
    for (const Case &c : cases) {
        PartialStabilizer s(0.9);
        s.ingest(c.finalized, 0);
        ASSERT_EQ(s.flush(c.finalized), settled(c.finalized));
        EXPECT_EQ(s.pendingText(c.revised), c.tail) << c.revised.toStdString();
    }
}

TEST(PartialStabilizer, SubstitutionCosts)
{
    // A single changed letter is not always cheap: "a"/"an" and "cat"/"sat" cost 2, while
    // "to"/"too" and "noon"/"moon" cost 1.
    EXPECT_EQ(PartialStabilizer::substitutionCost(u"a"_s, u"an"_s), 2);
    EXPECT_EQ(PartialStabilizer::substitutionCost(u"to"_s, u"too"_s), 1);
    EXPECT_EQ(PartialStabilizer::substitutionCost(u"cat"_s, u"sat"_s), 2);
    EXPECT_EQ(PartialStabilizer::substitutionCost(u"noon"_s, u"moon"_s), 1);
    EXPECT_EQ(PartialStabilizer::substitutionCost(u"recieve"_s, u"receive"_s), 2);
    EXPECT_EQ(PartialStabilizer::substitutionCost(u"word"_s, u"word"_s), 0);
    EXPECT_EQ(PartialStabilizer::normalized(u"World!"_s), u"world"_s);
    EXPECT_EQ(PartialStabilizer::normalized(u"—"_s), QString());
    // A letter with a combining accent is one character: one edit away from the plain word.
    EXPECT_TRUE(PartialStabilizer::differsByAtMostOneCharacterEdit(u"cafe\u0301s"_s, u"cafes"_s));
}

TEST(PartialStabilizer, ATailThatDisappearsIsClearedOnceAndNeverSettled)
{
    PartialStabilizer s(0.9);
    EXPECT_EQ(s.ingest(u"testing"_s, 0), pending(u"testing"_s));
    // A pending update with empty text is the order to clear the tail on show; with nothing left
    // on show, later empty input returns no update.
    EXPECT_EQ(s.ingest(QString(), 0.1), pending(QString()));
    EXPECT_EQ(s.flush(QString()), Updates {});
    EXPECT_EQ(s.ingest(QString(), 5), Updates {});
}

TEST(PartialStabilizer, FlushSettlesAnUnquietTailAndClearsAVanishedOne)
{
    PartialStabilizer s(0.9);
    s.ingest(u"almost there"_s, 0);
    EXPECT_EQ(s.flush(u"almost there"_s), settled(u"almost there"_s));

    PartialStabilizer t(0.9);
    t.ingest(u"gone soon"_s, 0);
    t.ingest(u"gone soon"_s, 1.0); // settles
    t.ingest(u"gone soon again"_s, 1.1);
    EXPECT_EQ(t.flush(u"gone soon"_s), pending(QString()));
}

TEST(PartialStabilizer, LongDictationsAlignAgainstTheLastFiftySettledWords)
{
    PartialStabilizer s(0.9);
    QString text;
    // 120 words are more than the fifty used for alignment, so the match has to be found far from
    // the start of the text.
    for (int i = 0; i < 120; ++i)
        text += u"word%1 "_s.arg(i);
    s.ingest(text, 0);
    ASSERT_EQ(s.flush(text).size(), 1u);
    EXPECT_EQ(s.pendingText(text + u"and more"_s), u"and more"_s);
    // Far fewer words than were settled: nothing is pending.
    EXPECT_EQ(s.pendingText(u"word0 word1"_s), QString());
}
