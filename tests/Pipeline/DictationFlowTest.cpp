/*
 * These tests run whole dictations through the controller and compare the ordered event log with
 * the exact sequence expected. A typical test queues a transcriber script, calls make and begin,
 * pushes transcript updates, ends or cancels, and then advances the manual clock to release
 * delayed answers. Because take empties the log, each check covers just what happened since the
 * previous one, and a bare take throws away the steps a test is not about. The cases cover the
 * order of polishing and insertion, which text goes in, cancelling, and calls that arrive too
 * early, too late or twice.
 */
#include "ControllerFixture.h"

#include "Polish/SpokenStructure.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace Quillora::Tests {
namespace {

using DictationFlow = ControllerFixture;

TEST_F(DictationFlow, OrdinaryDictationPolishesEachSegmentAndInsertsOnce)
{
    // The answers are timed to finish in the wrong order. Both polishes start at time 0, the
    // second is done at 1 s and the first at 3 s, so the insertion has to wait for the full 3 s.
    polisher->answers[u"hello world"_s] = { u"Hello world."_s, 3.0 };
    polisher->answers[u"how are you"_s] = { u"How are you?"_s, 1.0 };
    transcribers.scripts.push_back({ .tail = { final(u"how are you"_s) } });
    make();

    begin();
    EXPECT_THAT(take(),
                ElementsAre("context", "polisher made", "transcriber made", "state listening",
                            "T1 start", "T1 open"));

    feed("a");
    // A partial update may still change, so no polish is logged for it; the final one that follows
    // starts the first polish.
    transcriber(1).push(partial(u"hello wor"_s));
    transcriber(1).push(final(u"hello world"_s));
    feed("b");
    end();
    // The second segment's polish finishes first; the text still comes out in spoken order,
    // and the transcript is reported before the polish is awaited.
    EXPECT_THAT(take(),
                ElementsAre("T1 send a", "polish hello world", "T1 send b", "state finishing",
                            "T1 end", "polish how are you", "transcript hello world how are you"));
    advance(1.0);
    EXPECT_THAT(take(), IsEmpty());
    advance(2.0);
    EXPECT_THAT(take(), ElementsAre("insert polished Hello world. How are you?", "state idle"));
    EXPECT_FALSE(previews.empty());
    EXPECT_EQ(previews.back().polished, u"Hello world. How are you?"_s);
}

// Which text goes in, and as what, for the ways a polish can come out.
TEST_F(DictationFlow, InsertionQualityFollowsThePolishOutcome)
{
    // One row is one complete dictation of the same raw text. An absent answer goes with the row
    // that has no polisher; an answer with a third value stands for a failed polish.
    struct Case {
        const char *name;
        bool withPolisher;
        bool structured;
        std::optional<PolishAnswer> answer;
        std::string expected;
    };
    // Spoken as a list so that tidying has something to change. This tells the tidied result from
    // the untidied one, and shows that raw fallback text is left alone even when structure is
    // asked for.
    const QString raw = u"shopping list: eggs, milk, bread and butter"_s;
    const QString polished = u"Shopping list: eggs, milk, bread and butter."_s;
    const std::vector<Case> cases = {
        { "polished text", true, false, PolishAnswer { polished },
          "insert polished " + polished.toStdString() },
        { "polished text is list-tidied when asked", true, true, PolishAnswer { polished },
          "insert polished " + SpokenStructure::tidy(polished).toStdString() },
        { "unchanged text falls back to the raw words", true, true, PolishAnswer { raw },
          "insert rawFallback " + raw.toStdString() },
        { "empty text falls back", true, false, PolishAnswer { QString() },
          "insert rawFallback " + raw.toStdString() },
        { "failed polish falls back, untidied", true, true,
          PolishAnswer { QString(), 0, u"offline"_s }, "insert rawFallback " + raw.toStdString() },
        { "no polisher", false, true, std::nullopt, "insert rawFallback " + raw.toStdString() },
    };
    ASSERT_NE(SpokenStructure::tidy(polished), polished) << "the tidy case must change the text";

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log, previews and answers belong to the fixture and outlive a row, so they are
        // emptied to keep one row's results out of the next.
        log.clear();
        previews.clear();
        polisher->answers.clear();
        if (c.answer)
            polisher->answers[raw] = *c.answer;
        // Has to be set before begin, which copies the context into its request.
        context.formatsStructure = c.structured;
        transcribers.scripts.push_back({ .tail = { final(raw) } });
        make(c.withPolisher);

        begin();
        end();
        settle();
        const auto events = take();
        // Guards the size() - 2 index below, which would wrap around on an unsigned size if fewer
        // than two events came.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2], c.expected);
        EXPECT_EQ(events.back(), "state idle");
        // Checking the next-to-last event alone would miss an earlier insertion, so the insertions
        // are counted as well.
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string &e) { return e.starts_with("insert "); }),
                  1);
        if (!c.withPolisher) {
            EXPECT_THAT(previews, IsEmpty());
            EXPECT_EQ(std::count(events.begin(), events.end(), "context"), 0);
        }
        controller.reset();
    }
}

// The settled "  first part" and the pending "and the rest \n" are joined with one space and
// trimmed at both ends. The last words count even though no final update ever confirmed them.
TEST_F(DictationFlow, RawTextIsTheTrimmedFullTranscriptIncludingThePendingTail)
{
    make(false);
    begin();
    transcriber(1).push(final(u"  first part"_s));
    transcriber(1).push(partial(u"and the rest \n"_s));
    end();
    EXPECT_THAT(take(),
                ElementsAre("transcriber made", "state listening", "T1 start", "T1 open",
                            "state finishing", "T1 end", "transcript first part and the rest",
                            "insert rawFallback first part and the rest", "state idle"));
}

// Both an empty transcript and one of whitespace go from finishing straight to idle, with no
// transcript, polish or insertion in between.
TEST_F(DictationFlow, BlankTranscriptInsertsNothing)
{
    for (const QString &text : { QString(), u" \n\t "_s }) {
        SCOPED_TRACE(text.toStdString());
        transcribers.scripts.push_back({ .tail = { final(text) } });
        make();
        begin();
        take();
        end();
        // Transcriber numbers keep counting across the loop, so the expected name is built from
        // the current count.
        EXPECT_THAT(take(),
                    ElementsAre("state finishing",
                                "T" + std::to_string(transcribers.count()) + " end", "state idle"));
    }
}

// The transcriber is abandoned rather than ended, but idle is held back until the two-second
// polish has returned, so no polish outlives its session.
TEST_F(DictationFlow, CancelDiscardsButWaitsForPolishesInFlight)
{
    polisher->answers[u"secret"_s] = { u"Secret."_s, 2.0 };
    make();
    begin();
    transcriber(1).push(final(u"secret"_s));
    take();
    cancel();
    EXPECT_THAT(take(), ElementsAre("state finishing", "T1 abandon"));
    advance(2.0);
    EXPECT_THAT(take(), ElementsAre("diag session · cancelled, nothing inserted", "state idle"));
}

TEST_F(DictationFlow, CancelAfterEndStillInserts)
{
    // The one-second end delay keeps the session finishing while cancel arrives. By then the end
    // has been accepted, so the words still go in.
    transcribers.scripts.push_back({ .tail = { final(u"keep this"_s) }, .endDelay = 1.0 });
    make(false);
    begin();
    take();
    end();
    cancel();
    advance(1.0);
    EXPECT_THAT(take(),
                ElementsAre("state finishing", "T1 end", "transcript keep this",
                            "insert rawFallback keep this", "state idle"));
}

TEST_F(DictationFlow, EndAndCancelTwiceActOnce)
{
    // The delay holds the session open through all three calls. It is still draining when the test
    // returns, and the fixture's TearDown advances the clock far enough to finish it.
    transcribers.scripts.push_back({ .endDelay = 1.0 });
    make(false);
    begin();
    take();
    end();
    end();
    cancel();
    EXPECT_THAT(take(), ElementsAre("state finishing", "T1 end"));
}

TEST_F(DictationFlow, AudioReachesTheTranscriberOnlyWhileASessionExists)
{
    // The delays open a window at both ends of the session. "opening" is sent before the stream is
    // open and "late" after the end was asked for, and both get through, while "early" and "after"
    // fall outside the session and leave no trace.
    transcribers.scripts.push_back({ .openDelay = 1.0, .endDelay = 1.0 });
    make(false);
    feed("early");
    end();
    cancel();
    EXPECT_THAT(take(), IsEmpty());

    begin();
    feed("opening");
    advance(1.0);
    feed("live");
    end();
    feed("late");
    advance(1.0);
    feed("after");
    EXPECT_THAT(take(),
                ElementsAre("transcriber made", "state listening", "T1 start", "T1 send opening",
                            "T1 open", "T1 send live", "state finishing", "T1 end", "T1 send late",
                            "state idle"));
}

// Ended or cancelled while the transcriber is still opening: the end reaches it at once, a new
// begin is ignored (there is nothing to park behind yet), and the session drains once the stream
// it opens has ended.
TEST_F(DictationFlow, EndedWhileOpening)
{
    struct Case {
        const char *name;
        bool cancels;
        std::vector<std::string> afterEnd;
        std::vector<std::string> afterOpen;
    };
    const std::vector<Case> cases = {
        { "end",
          false,
          { "state finishing", "T1 end" },
          { "T1 open", "transcript spoken early", "insert rawFallback spoken early",
            "state idle" } },
        { "cancel",
          true,
          { "state finishing", "T1 abandon" },
          { "T1 open", "diag session · cancelled, nothing inserted", "state idle" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the numbering, so that both rows can expect "T1" and a count of one.
        transcribers.forget();
        transcribers.scripts.push_back({ .openDelay = 1.0, .tail = { final(u"spoken early"_s) } });
        make(false);
        begin();
        take();
        c.cancels ? cancel() : end();
        EXPECT_EQ(take(), c.afterEnd);
        // None of these may act on the session that is still opening, and the count at the end
        // shows that the ignored begin made no transcriber.
        begin();
        end();
        cancel();
        EXPECT_THAT(take(), IsEmpty());
        advance(1.0);
        EXPECT_EQ(take(), c.afterOpen);
        EXPECT_EQ(transcribers.count(), 1);
    }
}

// A slow transcriber must still get every chunk in order, and the end only after them.
TEST_F(DictationFlow, TranscriberCallsStayInFeedOrderWhenSendsSuspend)
{
    // With one second per send, chunk 2 waits for chunk 1, and the end waits for chunk 2. The end
    // itself never completes here, yet chunk 3 is still sent after it, so a hanging end does not
    // hold up late audio.
    transcribers.scripts.push_back({ .sendDelay = 1.0, .endDelay = Delay::never() });
    make(false);
    begin();
    take();
    feed("1");
    feed("2");
    end();
    feed("3");
    EXPECT_THAT(take(), ElementsAre("T1 send 1", "state finishing"));
    // Three single steps, because a waiting send starts its own second when the one before it is
    // done, and each advance lets that happen before time moves on.
    advance(1.0);
    advance(1.0);
    advance(1.0);
    EXPECT_THAT(
        take(),
        ElementsAre("T1 sent 1", "T1 send 2", "T1 sent 2", "T1 end", "T1 send 3", "T1 sent 3"));
}

TEST_F(DictationFlow, EditTriggersAndRepeatedBeginsChangeNothing)
{
    transcribers.scripts.push_back({ .endDelay = 1.0 });
    make(false);
    // Run in all three phases, idle, listening and finishing, to show that the edit triggers
    // neither start, end nor disturb a dictation.
    auto edits = [&] {
        fire(controller->handle(DictationTrigger::beginEdit));
        fire(controller->handle(DictationTrigger::endEdit));
    };

    edits();
    EXPECT_THAT(take(), IsEmpty()) << "idle";
    begin();
    take();
    edits();
    begin();
    EXPECT_THAT(take(), IsEmpty()) << "listening";
    transcriber(1).push(final(u"words"_s));
    end();
    take();
    edits();
    EXPECT_THAT(take(), IsEmpty()) << "finishing";
    advance(1.0);
    EXPECT_THAT(take(), ElementsAre("transcript words", "insert rawFallback words", "state idle"));
    EXPECT_EQ(transcribers.count(), 1);
}

} // namespace
} // namespace Quillora::Tests
