#include "ControllerFixture.h"

#include "Polish/SpokenStructure.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace Quillora::Tests {
namespace {

// The first dictation is ended and still polishing (2 s) when the next begin arrives.
class ParkedBegin : public ControllerFixture {
protected:
    void SetUp() override
    {
        polisher->answers[u"first"_s] = { u"First."_s, 2.0 };
        transcribers.scripts.push_back({ .tail = { final(u"first"_s) } });
        make();
        begin();
        end();
        take();
    }
};

TEST_F(ParkedBegin, StartsAfterTheDrainWithTheParkedAudioFirst)
{
    transcribers.scripts.push_back({ .openDelay = 1.0, .endDelay = Delay::never() });
    begin();
    feed("p1");
    feed("p2");
    EXPECT_THAT(take(), ElementsAre("diag session · begin parked behind the previous drain"));

    advance(2.0);
    feed("p3"); // the new transcriber is still opening: parked too
    EXPECT_THAT(take(),
                ElementsAre("insert polished First.", "state idle", "context", "polisher made",
                            "transcriber made", "state listening", "T2 start"));
    advance(1.0);
    feed("live");
    EXPECT_THAT(take(), ElementsAre("T2 open", "T2 send p1p2p3", "T2 send live"));
}

// A parked begin starts with what it was begun with: its request reaches both factories when the
// drain ends, and what changed while it waited (the next dictation's context) is not its own.
TEST_F(ParkedBegin, StartsWithTheRequestItWasBegunWith)
{
    const QString raw = u"shopping list: eggs, milk, bread and butter"_s;
    const QString polishedText = u"Shopping list: eggs, milk, bread and butter."_s;
    ASSERT_NE(SpokenStructure::tidy(polishedText), polishedText);
    polisher->answers[raw] = { polishedText };
    transcribers.scripts.push_back({ .tail = { final(raw) } });
    context.language = SpokenLanguage(u"de-DE"_s);
    context.formatsStructure = true;
    const SessionRequest parked = request();
    begin();
    // Whatever is begun next asks for something else.
    context.language = SpokenLanguage(u"fr-FR"_s);
    context.formatsStructure = false;
    advance(2.0);
    end();
    settle();

    ASSERT_EQ(transcribed.size(), 2U);
    ASSERT_EQ(polished.size(), 2U);
    EXPECT_EQ(transcribed[0].language(), SpokenLanguage(u"en-US"_s));
    EXPECT_EQ(transcribed[1], parked);
    EXPECT_EQ(polished[1], parked);
    // Its words are laid out as the list it asked for.
    EXPECT_THAT(
        take(),
        testing::Contains("insert polished " + SpokenStructure::tidy(polishedText).toStdString()));
}

TEST_F(ParkedBegin, EndRecordedWhileOpeningEndsRightAfterTheHandOver)
{
    transcribers.scripts.push_back({ .openDelay = 1.0, .endDelay = Delay::never() });
    begin();
    feed("p");
    advance(2.0);
    take();
    end();
    feed("q");
    EXPECT_THAT(take(), IsEmpty()) << "the end waits for the hand-over";
    advance(1.0);
    EXPECT_THAT(take(), ElementsAre("T2 open", "T2 send pq", "state finishing", "T2 end"));
}

TEST_F(ParkedBegin, CancelRecordedWhileOpeningAbandonsAfterTheHandOver)
{
    transcribers.scripts.push_back({ .openDelay = 1.0 });
    begin();
    feed("p");
    advance(2.0);
    take();
    cancel();
    EXPECT_THAT(take(), IsEmpty());
    advance(1.0);
    EXPECT_THAT(take(),
                ElementsAre("T2 open", "T2 send p", "state finishing", "T2 abandon",
                            "diag session · cancelled, nothing inserted", "state idle"));
}

TEST_F(ParkedBegin, GestureEndedBeforeTheDrainAbortsTheBegin)
{
    for (bool cancels : { false, true }) {
        SCOPED_TRACE(cancels ? "cancel" : "end");
        if (cancels) {
            // A fresh first session, polishing again.
            transcribers.scripts.push_back({ .tail = { final(u"first"_s) } });
            begin();
            end();
            take();
        }
        begin();
        feed("lost");
        cancels ? cancel() : end();
        advance(2.0);
        EXPECT_THAT(take(),
                    ElementsAre("diag session · begin parked behind the previous drain",
                                "insert polished First.", "state idle",
                                "diag session · parked begin aborted, its gesture already ended"));
        EXPECT_EQ(transcribers.count(), cancels ? 3 : 1) << "no transcriber for the aborted begin";

        // The controller is idle again: the next begin starts at once, with none of the old audio.
        transcribers.scripts.push_back({ .tail = { final(u"first"_s) } });
        begin();
        feed("new");
        EXPECT_THAT(take(),
                    ElementsAre("context", "polisher made", "transcriber made", "state listening",
                                "T" + std::to_string(transcribers.count()) + " start",
                                "T" + std::to_string(transcribers.count()) + " open",
                                "T" + std::to_string(transcribers.count()) + " send new"));
        end();
        advance(2.0);
        take();
    }
}

TEST_F(ParkedBegin, RepeatedBeginWhileItsSessionOpensDropsTheParkedAudio)
{
    transcribers.scripts.push_back({ .openDelay = 1.0, .endDelay = Delay::never() });
    begin();
    feed("p");
    advance(2.0);
    take();
    begin();
    feed("q");
    advance(1.0);
    end();
    EXPECT_THAT(take(), ElementsAre("T2 send q", "T2 open", "state finishing", "T2 end"));
}

// The session a parked begin starts never opens. Whatever was parked for it (audio, a release)
// dies with it, also when a repeated begin had taken over its hand-over: the next dictation
// starts clean and is neither fed stale audio nor ended by a stale gesture.
TEST_F(ParkedBegin, NothingParkedOutlivesASessionThatFailedToOpen)
{
    for (bool repeatsBegin : { false, true }) {
        SCOPED_TRACE(repeatsBegin ? "repeated begin while opening" : "single begin");
        if (repeatsBegin) {
            transcribers.scripts.push_back({ .tail = { final(u"first"_s) } });
            begin();
            end();
        }
        transcribers.scripts.push_back(
            { .openDelay = 1.0, .openError = std::make_exception_ptr(Error(u"offline"_s)) });
        begin();
        feed("parked");
        advance(2.0);
        feed("opening");
        end();
        if (repeatsBegin)
            begin();
        take();
        advance(1.0);
        const int failed = transcribers.count();
        EXPECT_THAT(take(),
                    ElementsAre("T" + std::to_string(failed) + " open failed",
                                "state error(connect: offline)"));

        transcribers.scripts.push_back({ .endDelay = Delay::never() });
        begin();
        feed("new");
        const std::string next = "T" + std::to_string(failed + 1);
        EXPECT_THAT(take(),
                    ElementsAre("context", "polisher made", "transcriber made", "state listening",
                                next + " start", next + " open", next + " send new"));
        cancel();
        take();
    }
}

TEST_F(ParkedBegin, SeveralParkedBeginsStartOneSession)
{
    begin();
    begin();
    feed("p");
    advance(2.0);
    EXPECT_EQ(transcribers.count(), 2);
    const auto events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "state listening"), 1);
}

// The first dictation's stream fails while a begin waits behind it. The failure belongs to the
// first dictation only: the waiting begin keeps what the user did and said meanwhile.
class ParkedBehindFailure : public ControllerFixture {
protected:
    void SetUp() override
    {
        transcribers.scripts.push_back({ .endDelay = Delay::never() });
        make(false);
        begin();
        transcriber(1).push(final(u"doomed"_s));
        end();
        begin();
        feed("kept");
        take();
    }
};

TEST_F(ParkedBehindFailure, KeepsItsAudio)
{
    transcriber(1).failStream(Error(u"socket closed"_s));
    EXPECT_THAT(take(),
                ElementsAre("state error(transcription: socket closed)", "state idle",
                            "transcriber made", "state listening", "T2 start", "T2 open",
                            "T2 send kept"));
}

TEST_F(ParkedBehindFailure, KeepsItsEndedGesture)
{
    end();
    transcriber(1).failStream(Error(u"socket closed"_s));
    EXPECT_THAT(take(),
                ElementsAre("state error(transcription: socket closed)", "state idle",
                            "diag session · parked begin aborted, its gesture already ended"));
    EXPECT_EQ(transcribers.count(), 1);
}

} // namespace
} // namespace Quillora::Tests
