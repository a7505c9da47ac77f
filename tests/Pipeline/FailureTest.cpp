/*
 * These tests break a session at different points and check what the user is left with. Errors are
 * injected through the scripted transcriber, when it opens, while it streams or after the end, and
 * an interruption comes in through the controller itself. The log then shows the order of refusal,
 * error and idle, while words rescued from a broken session arrive through the separate
 * failedWithTranscript signal. Further tests cover a stream that the back end closes without an
 * error and a polish that fails for one segment.
 */
#include "ControllerFixture.h"

#include "Service/QuilloraAPIError.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace Quillora::Tests {
namespace {

using Failures = ControllerFixture;

// The error is held as an exception_ptr so that different exception types fit into one table. The
// description is the text expected inside the error state, and an empty refusal means that no
// refusal event may appear.
struct FailureCase {
    const char *name;
    std::exception_ptr error;
    QString description;
    std::optional<std::string> refusal;
};

// The quota error with status 402 is the one case here that yields a refusal, and its code is what
// gets reported. The malformed request with status 400 does not, so a client error status alone is
// not enough.
std::vector<FailureCase> failureCases()
{
    const QuilloraAPIError quota(u"quota_exceeded"_s, u"Monthly limit reached."_s, 402);
    const QuilloraAPIError badRequest(u"bad_request"_s, u"Malformed audio."_s, 400);
    // The service failed rather than answered: no refusal for the user to read.
    const QuilloraAPIError serverError(u"internal"_s, u"Something broke."_s, 500);
    const QuilloraAPIError unreadable = QuilloraAPIError::notHTTPResponse();
    return {
        { "refusal", std::make_exception_ptr(quota), quota.description(),
          "refusal quota_exceeded" },
        { "bad request", std::make_exception_ptr(badRequest), badRequest.description(),
          std::nullopt },
        { "server error", std::make_exception_ptr(serverError), serverError.description(),
          std::nullopt },
        { "unreadable reply", std::make_exception_ptr(unreadable), unreadable.description(),
          std::nullopt },
        { "back end's own error", std::make_exception_ptr(Error(u"Recogniser unavailable."_s)),
          u"Recogniser unavailable."_s, std::nullopt },
    };
}

TEST_F(Failures, SessionThatCannotOpenReportsErrorAndNoIdle)
{
    for (const auto &c : failureCases()) {
        SCOPED_TRACE(c.name);
        // The opening takes a second, so the chunk fed below arrives before the failure and must
        // not change how it is reported.
        transcribers.scripts.push_back({ .openDelay = 1.0, .openError = c.error });
        make();
        begin();
        feed("a");
        take();
        advance(1.0);
        std::vector<std::string> expected
            = { "T" + std::to_string(transcribers.count()) + " open failed" };
        // A refusal comes before the error state, so whoever listens for both knows the code by
        // the time the state changes.
        if (c.refusal)
            expected.push_back(*c.refusal);
        expected.push_back("state error(connect: " + c.description.toStdString() + ")");
        EXPECT_EQ(take(), expected);

        // Nothing is left of it: triggers and audio go nowhere, and a new begin starts afresh.
        end();
        feed("b");
        EXPECT_THAT(take(), IsEmpty());
        // No script is queued for this session, and it opens at once without inheriting the
        // failure.
        begin();
        EXPECT_THAT(take(),
                    ElementsAre("context", "polisher made", "transcriber made", "state listening",
                                "T" + std::to_string(transcribers.count()) + " start",
                                "T" + std::to_string(transcribers.count()) + " open"));
        // Closes the working session, since a begin in the next round would be ignored while this
        // one is still listening.
        cancel();
        take();
    }
}

TEST_F(Failures, StreamErrorAfterTheEndInsertsNothing)
{
    for (const auto &c : failureCases()) {
        SCOPED_TRACE(c.name);
        // The stream delivers its last words and then fails one second after the end. Although
        // text has been heard by then, neither a transcript nor an insertion is expected, and
        // unlike a failed opening this error is followed by idle.
        transcribers.scripts.push_back(
            { .tail = { final(u"almost"_s) }, .endDelay = 1.0, .endError = c.error });
        make();
        begin();
        transcriber(transcribers.count()).push(final(u"said"_s));
        end();
        take();
        advance(1.0);
        std::vector<std::string> expected;
        if (c.refusal)
            expected.push_back(*c.refusal);
        expected.push_back("state error(transcription: " + c.description.toStdString() + ")");
        expected.push_back("state idle");
        const auto events = take();
        std::vector<std::string> own;
        // Polishes may already have started for the words heard, and they are not the point here,
        // so their lines are left out of the comparison.
        std::copy_if(events.begin(), events.end(), std::back_inserter(own),
                     [](const std::string &e) { return !e.starts_with("polish "); });
        EXPECT_EQ(own, expected);
    }
}

TEST_F(Failures, StreamErrorWhileListeningReportsErrorThenIdle)
{
    make(false);
    begin();
    take();
    transcriber(1).push(final(u"partial words"_s));
    transcriber(1).failStream(Error(u"connection lost"_s));
    EXPECT_THAT(take(), ElementsAre("state error(transcription: connection lost)", "state idle"));
    // The failure has already closed the session, so letting go afterwards must not add a second
    // idle.
    end();
    EXPECT_THAT(take(), IsEmpty());
}

// Nothing is inserted for a session whose stream broke, so the words heard so far are handed out
// once, just before the error; a cancelled session's words are not.
TEST_F(Failures, StreamErrorHandsOutTheWordsHeardSoFar)
{
    make(false);
    std::vector<std::string> heard;
    // Connected after make, which creates the controller. The fixture does not log this signal, so
    // the test collects it by itself.
    QObject::connect(controller.get(), &DictationController::failedWithTranscript,
                     [&](const QString &raw) { heard.push_back(raw.toStdString()); });
    begin();
    transcriber(1).push(final(u" partial words"_s));
    transcriber(1).push(partial(u"and more"_s));
    transcriber(1).failStream(Error(u"connection lost"_s));
    // The settled and the pending words are joined and trimmed just as for a normal end, so "
    // partial words" and "and more" arrive as one clean line.
    EXPECT_THAT(heard, ElementsAre("partial words and more"));

    // Nothing heard: nothing handed out.
    heard.clear();
    begin();
    transcriber(2).failStream(Error(u"connection lost"_s));
    EXPECT_THAT(heard, IsEmpty());
    take();
}

// When the back end closes the stream by itself, the words it already settled are still the
// user's: they go in as after a normal end, and triggers during that drain change nothing.
TEST_F(Failures, StreamClosedByTheBackEndStillDeliversItsText)
{
    polisher->answers[u"so far"_s] = { u"So far."_s, 1.0 };
    make();
    begin();
    transcriber(1).push(final(u"so far"_s));
    take();
    // The stream ends by itself, so no "T1 end" is logged: the controller goes to finishing
    // without asking the transcriber to stop.
    transcriber(1).finishStream();
    EXPECT_THAT(take(), ElementsAre("state finishing", "transcript so far"));
    end();
    cancel();
    EXPECT_THAT(take(), IsEmpty());
    advance(1.0);
    EXPECT_THAT(take(), ElementsAre("insert polished So far.", "state idle"));
}

TEST_F(Failures, StreamClosedByTheBackEndWithoutTextOnlyGoesIdle)
{
    make();
    begin();
    // A blank partial counts as no text, and the session then skips finishing and goes straight to
    // idle.
    transcriber(1).push(partial(u"  "_s));
    take();
    transcriber(1).finishStream();
    EXPECT_THAT(take(), ElementsAre("state idle"));
}

TEST_F(Failures, PolishFailureKeepsTheRawWords)
{
    // One segment fails and the other succeeds. The failed one keeps its raw "one" in its place,
    // and the whole still goes in as polished because part of it was.
    polisher->answers[u"one"_s] = { QString(), 0, u"model overloaded"_s };
    polisher->answers[u"two"_s] = { u"Two."_s };
    transcribers.scripts.push_back({ .tail = { final(u"two"_s) } });
    make();
    begin();
    transcriber(1).push(final(u"one"_s));
    end();
    const auto events = take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "insert polished one Two.");
    EXPECT_EQ(events.back(), "state idle");
}

// The microphone went away mid-dictation: what was sent is still transcribed, and those words are
// handed out before the error; nothing is inserted, and later gestures find no session.
TEST_F(Failures, InterruptedSessionHandsOutItsWordsAndEndsInTheError)
{
    transcribers.scripts.push_back({ .tail = { final(u"and the rest"_s) }, .endDelay = 0.5 });
    make();
    std::vector<std::string> heard;
    QObject::connect(controller.get(), &DictationController::failedWithTranscript,
                     [&](const QString &raw) { heard.push_back(raw.toStdString()); });
    begin();
    transcriber(1).push(final(u"words so far"_s));
    take();
    // An interruption ends the transcriber normally instead of abandoning it, so that the audio
    // already sent still yields its last words. The end and cancel that follow add nothing.
    fire(controller->interrupt(u"The microphone was disconnected."_s));
    end();
    cancel();
    EXPECT_THAT(take(), ElementsAre("state finishing", "T1 end"));
    advance(0.5);
    const auto events = take();
    std::vector<std::string> own;
    std::copy_if(events.begin(), events.end(), std::back_inserter(own),
                 [](const std::string &e) { return !e.starts_with("polish "); });
    // The session rests in the error, with no idle after it, so the message is not replaced at
    // once.
    EXPECT_THAT(own,
                ElementsAre("diag session · interrupted — The microphone was disconnected.",
                            "state error(The microphone was disconnected.)"));
    EXPECT_THAT(heard, ElementsAre("words so far and the rest"));

    // The next dictation is an ordinary one.
    begin();
    EXPECT_THAT(take(), testing::Contains("state listening"));
}

} // namespace
} // namespace Quillora::Tests
