/*
 * Runs OnDeviceTranscriber against a scripted recogniser, permission prompt, model source and
 * clock, so that time limits of seconds are tested without waiting for them. A test builds a
 * transcriber, starts a session and then plays the outside world: it answers the prompt, feeds
 * hypotheses or failures, and moves the clock. What comes back is read from the session's update
 * stream, while the audio passed on is read from the recogniser. The fakes are shared by the
 * transcribers a test makes, so audio, download requests and permission state carry over from one
 * to the next.
 */
#include "app/Engines/Speech/OnDeviceTranscriber.h"

#include "fake/FakePermissions.h"
#include "fake/FakeSpeechRecognizer.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Answers from two sets of tags. With the defaults, "en-US" and "de-DE" have a recogniser and an
// on-device model, "fr-FR" has a recogniser but no model, and a tag in neither set, such as
// "ja-JP", has nothing.
class ScriptedModels final : public SpeechModelSource {
public:
    QSet<QString> recognizers { u"en-US"_s, u"fr-FR"_s, u"de-DE"_s };
    QSet<QString> onDevice { u"en-US"_s, u"de-DE"_s };
    QStringList downloads;

    bool hasRecognizer(const QString &tag) const override { return recognizers.contains(tag); }
    bool supportsOnDevice(const QString &tag) const override { return onDevice.contains(tag); }
    // Records the request without adding the tag to onDevice, so a language whose model is missing
    // stays that way however often it is asked for.
    void requestDownload(const QString &tag) override { downloads << tag; }
};

using Updates = std::vector<TranscriptUpdate>;

// Holds the same objects the transcriber is given, so a test can change an answer or deliver a
// result while a session is under way.
class OnDeviceFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakeSpeechRecognizer> recognizer = std::make_shared<FakeSpeechRecognizer>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<ScriptedModels> models = std::make_shared<ScriptedModels>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100.0);
    // Built from models and clock, so it has to be declared after both: members are initialised in
    // the order of their declaration.
    std::shared_ptr<SpeechAssetCatalog> assets
        = std::make_shared<SpeechAssetCatalog>(models, clock);

    // The recogniser knows English alone, although the model source also offers "de-DE". That
    // difference is what makes the "recogniser lacks the locale" case fail.
    void SetUp() override { recognizer->setLocales({ u"en-US"_s }); }

    // Gives every transcriber one correction, "cube control" to "kubectl", so that a test can tell
    // corrected text from what was heard.
    std::unique_ptr<OnDeviceTranscriber> make(const QString &tag = u"en-US"_s)
    {
        OnDeviceTranscriber::Configuration configuration;
        configuration.language = SpokenLanguage(tag);
        CorrectionPair pair;
        pair.id = QUuid::createUuid();
        pair.heard = u"cube control"_s;
        pair.written = u"kubectl"_s;
        pair.addedAt = pair.updatedAt = clock->now();
        configuration.corrections = { pair };
        return std::make_unique<OnDeviceTranscriber>(
            configuration, OnDeviceTranscriber::Parts { recognizer, permissions, assets, clock });
    }

    // Moves time on in small steps, letting the event loop deliver what falls due.
    void advance(double seconds)
    {
        // The last step is cut to what is left, and the 1e-9 bound keeps rounding residue from
        // adding another step: 0.85 s is seventeen steps of 0.05. One big jump would not let a
        // timer armed along the way fall due at its own time.
        for (double left = seconds; left > 1e-9; left -= 0.05) {
            clock->advance(std::min(0.05, left));
            processPendingEvents();
        }
    }

    // The error a start fails with; fails the test when the start succeeds.
    std::optional<OnDeviceSpeechError> startError(OnDeviceTranscriber &transcriber)
    {
        // Only OnDeviceSpeechError is caught; an exception of another type escapes and fails the
        // test by itself.
        try {
            runTask(transcriber.startSession());
        } catch (const OnDeviceSpeechError &error) {
            return error;
        }
        // A non-fatal failure, because the fatal kind cannot be used in a function that returns a
        // value. Callers therefore check the optional before reading it.
        ADD_FAILURE() << "the session started";
        return std::nullopt;
    }
};

} // namespace

// Every way a start can fail is thrown by startSession, with the words the user is shown.
TEST_F(OnDeviceFixture, StartFailuresNameTheirCause)
{
    struct Case {
        const char *name;
        // Runs after the loop has set the permission to authorized, so a case states only what
        // differs from that.
        std::function<void()> arrange;
        QString language;
        OnDeviceSpeechError::Kind kind;
        QString description;
    };
    // Taken from the same fake the transcriber gets, so the expected sentence follows the fake's
    // wording for the place.
    const QString location = permissions->words().location(Requirement::speechRecognition);
    const Case cases[] = {
        { "denied", [&] { permissions->setSpeechRecognition(PermissionState::denied); }, u"en-US"_s,
          OnDeviceSpeechError::Kind::notAuthorized,
          u"Speech recognition is not authorized (denied). Grant it in "_s + location + u"."_s },
        { "restricted", [&] { permissions->setSpeechRecognition(PermissionState::restricted); },
          u"en-US"_s, OnDeviceSpeechError::Kind::notAuthorized,
          u"Speech recognition is not authorized (restricted). Grant it in "_s + location
              + u"."_s },
        { "no on-device model yet", [] {}, u"fr-FR"_s,
          OnDeviceSpeechError::Kind::languageUnavailable,
          SpeechAssetTexts::headline(SpeechAssetState::installing, SpokenLanguage(u"fr-FR"_s)) },
        { "no recogniser at all", [] {}, u"ja-JP"_s, OnDeviceSpeechError::Kind::languageUnavailable,
          SpeechAssetTexts::headline(SpeechAssetState::unsupported, SpokenLanguage(u"ja-JP"_s)) },
        // The catalog knows the model, but the recogniser of this machine cannot load it.
        { "recogniser lacks the locale", [] {}, u"de-DE"_s,
          OnDeviceSpeechError::Kind::languageUnavailable,
          SpeechAssetTexts::headline(SpeechAssetState::unsupported, SpokenLanguage(u"de-DE"_s)) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what an earlier case arranged. Without it the "restricted" state would still hold
        // in the language cases, which would then fail for the wrong reason.
        permissions->setSpeechRecognition(PermissionState::authorized);
        c.arrange();
        auto transcriber = make(c.language);
        const auto error = startError(*transcriber);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->description(), c.description);
        // A failed start leaves the transcriber idle: audio goes nowhere.
        runTask(transcriber->send(QByteArray(320, '\1')));
        EXPECT_TRUE(recognizer->audio().isEmpty());
    }
    // Only the language without its model was asked for.
    EXPECT_EQ(models->downloads, QStringList { u"fr-FR"_s });
}

// Checks the prompt's limit from both sides: the start is still pending at 14.9 s and has failed
// at 15.1 s.
TEST_F(OnDeviceFixture, PermissionPromptAnsweredLateOrNever)
{
    permissions->setSpeechRecognition(PermissionState::notDetermined);
    {
        auto transcriber = make();
        // Begins the start without waiting for it to finish, so the clock can move and the prompt
        // can be answered while it is pending.
        auto started = start(transcriber->startSession());
        advance(14.9);
        ASSERT_FALSE(started.isDone());
        EXPECT_EQ(permissions->speechRequests(), 1);
        advance(0.2);
        ASSERT_TRUE(started.isDone());
        try {
            // Throws the error the start ended with, so the line after it is reached only if the
            // start succeeded.
            started.result();
            FAIL() << "started without an answer";
        } catch (const OnDeviceSpeechError &error) {
            EXPECT_EQ(error.kind(), OnDeviceSpeechError::Kind::authorizationTimedOut);
            EXPECT_EQ(error.description(),
                      u"Speech recognition permission was requested but not answered. Grant it, "
                      u"then dictate again."_s);
        }
        // The answer after the time-out changes nothing.
        permissions->answerSpeechRequest(PermissionState::authorized);
        // Lets the late answer arrive while the timed-out transcriber still exists; the block
        // destroys it only afterwards.
        processPendingEvents();
    }
    // Back to undecided, so the second start has to ask again whatever state the late answer left
    // behind.
    permissions->setSpeechRecognition(PermissionState::notDetermined);
    auto transcriber = make();
    auto started = start(transcriber->startSession());
    advance(3);
    permissions->answerSpeechRequest(PermissionState::authorized);
    auto stream = started.result();
    EXPECT_FALSE(stream.isFinished());
    // A second start while a session exists is refused.
    const auto error = startError(*transcriber);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), u"A dictation session is already running."_s);
}

// The first half makes the recogniser available at 1.5 s and expects the start to finish by 1.6 s.
// The second never does, and the start is pending at 1.9 s but has failed at 2.1 s.
TEST_F(OnDeviceFixture, WaitsUpToTwoSecondsForTheRecognizer)
{
    recognizer->setAvailability(Availability::no(u"loading"_s));
    {
        auto transcriber = make();
        auto started = start(transcriber->startSession());
        advance(1.5);
        ASSERT_FALSE(started.isDone());
        recognizer->setAvailability(Availability::yes());
        advance(0.1);
        ASSERT_TRUE(started.isDone());
        EXPECT_NO_THROW(started.result());
    }
    // The first half left the recogniser available, which would let this start through at once.
    recognizer->setAvailability(Availability::no(u"loading"_s));
    auto transcriber = make();
    auto started = start(transcriber->startSession());
    advance(1.9);
    ASSERT_FALSE(started.isDone());
    advance(0.2);
    ASSERT_TRUE(started.isDone());
    try {
        started.result();
        FAIL() << "started without a recogniser";
    } catch (const OnDeviceSpeechError &error) {
        EXPECT_EQ(error.kind(), OnDeviceSpeechError::Kind::recognizerUnavailable);
        EXPECT_EQ(error.description(),
                  u"The "_s + SpokenLanguage(u"en-US"_s).displayName()
                      + u" speech recognizer is unavailable right now."_s);
    }
}

// Partial hypotheses become a corrected pending tail; a tail unchanged for 0.9 s settles even
// while the recogniser is silent; the final result settles the rest and ends the stream.
TEST_F(OnDeviceFixture, StreamsCorrectedTailsAndSettlesThemInPauses)
{
    auto transcriber = make();
    runTask(transcriber->send(QByteArray(64, '\2'))); // before the start: ignored
    StreamCollector<TranscriptUpdate> updates(runTask(transcriber->startSession()));
    // An odd number of bytes: samples are two bytes long, so the last byte is no whole sample. The
    // count of 320 also shows that the 64 bytes sent before the start were not kept for later.
    runTask(transcriber->send(QByteArray(321, '\3')));
    EXPECT_EQ(recognizer->audio().size(), 320); // whole samples only

    recognizer->hear(u"run cube control"_s);
    processPendingEvents();
    EXPECT_EQ(updates.items(), (Updates { TranscriptUpdate(u"run kubectl"_s, false) }));
    // Ticks at 0.2 s steps: at 0.8 s the tail is still pending, at 1.0 s it has been quiet long
    // enough.
    advance(0.85);
    // Still the one update from the first hypothesis: ticks that find the tail unchanged and not
    // yet due send nothing.
    EXPECT_EQ(updates.items().size(), 1u);
    advance(0.25);
    EXPECT_EQ(updates.items().back(), TranscriptUpdate(u"run kubectl"_s, true));

    // A hypothesis repeats the whole dictation so far. Its corrected form is "run kubectl get
    // pods", and since "run kubectl" has settled, only "get pods" is sent as the new tail.
    recognizer->hear(u"run cube control get pods"_s);
    processPendingEvents();
    EXPECT_EQ(updates.items().back(), TranscriptUpdate(u"get pods"_s, false));
    runTask(transcriber->endSession());
    runTask(transcriber->send(QByteArray(64, '\4'))); // after the end: ignored
    EXPECT_EQ(recognizer->audio().size(), 320);
    EXPECT_TRUE(recognizer->ended());
    // Ending the session leaves the stream open for this final result. It reads "run kubectl get
    // pods now" once corrected, so "get pods now" remains to be settled.
    recognizer->finish(u"run cube control get pods now"_s);
    processPendingEvents();
    EXPECT_TRUE(updates.ended());
    EXPECT_FALSE(updates.failed());
    EXPECT_EQ(updates.items().back(), TranscriptUpdate(u"get pods now"_s, true));

    // Results after the end reach nobody.
    const auto count = updates.items().size();
    recognizer->hear(u"stray"_s);
    processPendingEvents();
    EXPECT_EQ(updates.items().size(), count);
}

// The recogniser never delivers a final result here, so the stream must close by time alone: open
// at 4.9 s after the end, closed at 5.1 s, without an error.
TEST_F(OnDeviceFixture, EndingWithoutAFinalResultSettlesAfterFiveSeconds)
{
    auto transcriber = make();
    StreamCollector<TranscriptUpdate> updates(runTask(transcriber->startSession()));
    recognizer->hear(u"hello there"_s);
    processPendingEvents();
    runTask(transcriber->endSession());
    advance(4.9);
    EXPECT_FALSE(updates.ended());
    advance(0.2);
    ASSERT_TRUE(updates.ended());
    EXPECT_FALSE(updates.failed());
    EXPECT_EQ(updates.items().back(), TranscriptUpdate(u"hello there"_s, true));
}

// A recogniser failure before the end fails the dictation; after the end it is the end, and what
// was heard stands.
TEST_F(OnDeviceFixture, FailuresBeforeAndAfterTheEnd)
{
    {
        // This block destroys the failed transcriber and its collector before the second one
        // starts on the same recogniser.
        auto transcriber = make();
        StreamCollector<TranscriptUpdate> updates(runTask(transcriber->startSession()));
        recognizer->hear(u"half a"_s);
        recognizer->fail(u"audio engine stopped"_s);
        processPendingEvents();
        ASSERT_TRUE(updates.failed());
        const auto *error = updates.errorAs<OnDeviceSpeechError>();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->description(), u"Speech recognition failed: audio engine stopped"_s);
    }
    auto transcriber = make();
    StreamCollector<TranscriptUpdate> updates(runTask(transcriber->startSession()));
    recognizer->hear(u"half a sentence"_s);
    // The end comes before the failure, and that order alone turns the same kind of event from an
    // error into a normal close with the pending tail settled.
    runTask(transcriber->endSession());
    recognizer->fail(u"no speech"_s);
    processPendingEvents();
    ASSERT_TRUE(updates.ended());
    EXPECT_FALSE(updates.failed());
    EXPECT_EQ(updates.items().back(), TranscriptUpdate(u"half a sentence"_s, true));
}

// Audio sent while the start still waits for the prompt's answer is not lost.
TEST_F(OnDeviceFixture, AudioDuringTheStartReachesTheRecognizerInOrder)
{
    permissions->setSpeechRecognition(PermissionState::notDetermined);
    auto transcriber = make();
    auto started = start(transcriber->startSession());
    // The pieces have even lengths, so none is shortened to whole samples, and different letters,
    // so a lost or swapped piece shows in the result.
    runTask(transcriber->send(QByteArray(4, 'a')));
    runTask(transcriber->send(QByteArray(2, 'b')));
    permissions->answerSpeechRequest(PermissionState::authorized);
    // Called for its exception: a start that failed would throw here. The "c" bytes then go to a
    // running session and must land behind the six bytes held back during the start.
    started.result();
    runTask(transcriber->send(QByteArray(2, 'c')));
    EXPECT_EQ(recognizer->audio(), QByteArray("aaaabbcc"));
}
