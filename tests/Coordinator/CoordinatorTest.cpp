#include "CoordinatorFixture.h"

#include "Audio/CueSound.h"

#include "support/FakeHttpServer.h"

#include "Interface/Strings.h"
#include "Polish/QuilloraPolisher.h"
#include "Service/NetworkError.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"

#include <QtNetwork/QNetworkAccessManager>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using CoordinatorTest = CoordinatorFixture;

TEST_F(CoordinatorTest, ThePolishedTextLandsInTheAimedFieldAndTheHistory)
{
    polisher->replies[u"hello world"_s] = { u"Hello, world."_s };
    dictate(u"hello world"_s);

    EXPECT_EQ(fake.focusedElement->text(), u"Hello, world."_s);
    EXPECT_FALSE(fake.audioInput->isRunning());
    EXPECT_FALSE(coordinator->isDictating());
    const QList<Dictation> rows = historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, u"Hello, world."_s);
    EXPECT_EQ(rows[0].rawText, u"hello world"_s);
    EXPECT_EQ(rows[0].appBundleID, editorID);
    EXPECT_EQ(rows[0].appName, u"Editor"_s);
    EXPECT_FALSE(rows[0].wasRescued);
    EXPECT_TRUE(notices.isEmpty());
    ASSERT_TRUE(coordinator->inserter().history().last());
    EXPECT_EQ(coordinator->inserter().history().last()->appBundleID, editorID);
}

// A dictation that typed words is counted at once, where whoever shows the counts sees it and in
// the file; one that said nothing countable, or was cancelled, counts nothing.
TEST_F(CoordinatorTest, EveryDictationWithWordsIsCountedAsItIsDelivered)
{
    QSignalSpy changed(&usage, &UsageModel::changed);
    struct Step {
        QString said, polished;
        int dictations, words;
    };
    const Step steps[] = { { u"hello world"_s, u"Hello, world."_s, 1, 2 },
                           { u"and three more"_s, u"And three more."_s, 2, 5 } };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.said.toStdString());
        polisher->replies[step.said] = { step.polished };
        dictate(step.said);
        ASSERT_EQ(changed.size(), step.dictations);
        ASSERT_EQ(usage.days().size(), 1);
        EXPECT_EQ(usage.days()[0].dictations, step.dictations);
        EXPECT_EQ(usage.days()[0].words, step.words);
    }

    polisher->replies[u"uh"_s] = { u"…"_s };
    dictate(u"uh"_s);
    coordinator->beginDictation(false);
    settle();
    transcribers.last().say(u"never mind"_s);
    settle();
    coordinator->cancelDictation();
    settle();
    advance(1);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(UsageModel(usage.path()).days(), usage.days());
}

// The practice run of onboarding sees every dictation: connected once the coordinator started,
// the result with its latency and quality, a session that typed nothing as a failed attempt, and
// a cancelled one as nothing at all.
TEST_F(CoordinatorTest, EveryDictationReportsIntoThePracticeRun)
{
    EXPECT_TRUE(practice.isConnected());
    polisher->replies[u"hello world"_s] = { u"Hello, world."_s };
    coordinator->beginDictation(false);
    settle();
    EXPECT_TRUE(practice.isKeyDown());
    ASSERT_FALSE(transcribers.empty());
    transcribers.last().say(u"hello world"_s);
    settle();
    advance(0.3);
    coordinator->endDictation();
    settle();
    EXPECT_FALSE(practice.isKeyDown());
    EXPECT_EQ(practice.lastResult(), u"Hello, world."_s);
    EXPECT_TRUE(practice.wasPolished());
    ASSERT_TRUE(practice.lastLatencyMilliseconds().has_value());
    EXPECT_GE(*practice.lastLatencyMilliseconds(), 250);
    EXPECT_EQ(practice.failedAttempts(), 0);

    practice.reset();
    coordinator->beginDictation(false);
    settle();
    coordinator->cancelDictation();
    settle();
    EXPECT_EQ(practice.failedAttempts(), 0) << "a cancelled dictation is no failed attempt";
    EXPECT_FALSE(practice.isKeyDown());

    coordinator->beginDictation(false);
    settle();
    coordinator->endDictation();
    settle();
    advance(5);
    EXPECT_EQ(practice.failedAttempts(), 1) << "nothing was said, nothing was typed";
    EXPECT_EQ(practice.lastResult(), std::nullopt);
}

TEST_F(CoordinatorTest, WithoutAnAccountABeginIsRefusedAndNothingListens)
{
    signedIn = false;
    coordinator->beginDictation(false);
    settle();
    EXPECT_FALSE(coordinator->isDictating());
    EXPECT_FALSE(fake.audioInput->isRunning());
    EXPECT_TRUE(transcribers.empty());
    EXPECT_EQ(notices, QStringList { u"Sign in to use Quillora."_s });
}

TEST_F(CoordinatorTest, AMicrophoneThatFailsToStartLeavesNoSessionBehind)
{
    fake.audioInput->failStartWith(AudioCaptureError::noInputDevice());
    coordinator->beginDictation(false);
    settle();
    EXPECT_FALSE(coordinator->isDictating());
    EXPECT_TRUE(transcribers.empty());
    // The pill shows a crossed-out key; the notice says in words why nothing is heard.
    EXPECT_EQ(notices, QStringList { AudioCaptureError::noInputDevice().description() });
    // The next press can begin again once a microphone is there.
    fake.audioInput->failStartWith(std::nullopt);
    coordinator->beginDictation(false);
    settle();
    EXPECT_TRUE(coordinator->isDictating());
    EXPECT_EQ(transcribers.count(), 1);
}

// A begin that waits behind a dictation still being polished: the earlier dictation delivers with
// its own aim and transcript, and its end leaves the later one's microphone alone.
TEST_F(CoordinatorTest, ABeginParkedBehindADrainKeepsEachSessionItsOwn)
{
    polisher->replies[u"first words"_s] = { u"First words."_s, 5.0 };
    dictate(u"first words"_s);
    ASSERT_EQ(transcribers.count(), 1);

    // The user moves on to a chat application and starts speaking while the first one polishes.
    setFront(u"org.example.chat"_s, u"Chat"_s);
    coordinator->beginDictation(false);
    settle();
    EXPECT_TRUE(coordinator->isDictating());
    EXPECT_TRUE(fake.audioInput->isRunning());

    advance(5.0);
    // The first dictation was aimed at the editor, which is no longer in front: it is not typed
    // into the chat but kept, with its own transcript and application.
    EXPECT_EQ(fake.focusedElement->text(), QString());
    EXPECT_EQ(clipboard(), u"First words."_s);
    QList<Dictation> rows = historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].appBundleID, editorID);
    EXPECT_EQ(rows[0].rawText, u"first words"_s);
    EXPECT_TRUE(rows[0].wasRescued);
    // The second dictation is still listening.
    EXPECT_TRUE(coordinator->isDictating());
    EXPECT_TRUE(fake.audioInput->isRunning());
    ASSERT_EQ(transcribers.count(), 2);

    transcribers.last().say(u"second words"_s);
    settle();
    coordinator->endDictation();
    settle();
    EXPECT_EQ(fake.focusedElement->text(), u"second words"_s);
    rows = historyRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].appBundleID, u"org.example.chat"_s);
    EXPECT_EQ(rows[0].rawText, u"second words"_s);
}

// A begin that waits behind a dictation still being polished hands its back ends the request built
// as it began: the language, style and context of the application it was aimed at, not the
// earlier dictation's, and not what changed while it waited.
TEST_F(CoordinatorTest, ABeginParkedBehindADrainHandsItsBackEndsItsOwnRequest)
{
    polisher->replies[u"first words"_s] = { u"First words."_s, 5.0 };
    dictate(u"first words"_s);
    ASSERT_EQ(transcribers.requests.size(), 1U);

    // The user moves on to a code editor, where they speak German, while the first one polishes.
    const QString geany = u"geany"_s;
    const SpokenLanguage german(u"de-DE"_s);
    FrontApplication front;
    front.bundleID = geany;
    front.name = u"Geany"_s;
    front.windowClass = u"geany"_s;
    front.categoryType = u"GTK;Development;IDE;TextEditor;"_s;
    fake.workspace->setFrontApplication(front);
    spokenIn.insert(geany, german);
    coordinator->beginDictation(false);
    settle();
    ASSERT_EQ(transcribers.count(), 1) << "the begin waits for the first dictation's polish";
    // While it waits, the user adds a word and the editor comes back to the front.
    words.addWord(u"Tarnwick"_s);
    setFront(editorID, u"Editor"_s);
    advance(5.0);

    ASSERT_EQ(transcribers.requests.size(), 2U);
    ASSERT_EQ(polisherRequests.size(), 2U);
    const SessionRequest &first = transcribers.requests[0];
    const SessionRequest &parked = transcribers.requests[1];
    EXPECT_EQ(polisherRequests[1], parked) << "both back ends are made for the same request";
    EXPECT_EQ(parked.language(), german);
    EXPECT_EQ(parked.style,
              (ResolvedStyle { StyleCategory::code, StyleRegister::off,
                               StyleReason::developerTools(geany) }));
    EXPECT_EQ(parked.context.profile, StyleProfile::verbatim());
    EXPECT_EQ(parked.context.appName, std::nullopt);
    EXPECT_FALSE(parked.context.dictionary.contains(u"Tarnwick"_s));
    EXPECT_TRUE(parked.words.vocabulary.isEmpty());
    // The first dictation's request was its own.
    EXPECT_EQ(first.language(), SpokenLanguage::system(QLocale()));
    EXPECT_EQ(first.style.reason, StyleReason::fallback());
    EXPECT_EQ(first.context.appName, u"Editor"_s);
    coordinator->cancelDictation();
    settle();
}

// The notebook's end as the coordinator drives it, written down call by call; its page has the
// focus.
class RecordingNotebook final : public NotebookEnd {
public:
    explicit RecordingNotebook(QStringList &calls)
        : m_calls(calls)
    {
    }
    bool editorHasFocus() const override { return true; }
    SecureFieldProbe::Answer ownFocusedField() const override
    {
        return SecureFieldProbe::Answer::ordinary;
    }
    bool beginStreamingCapture(const QDateTime &) override
    {
        m_calls << u"begin"_s;
        return true;
    }
    void updateStreamingCapture(const PolishPreview &) override { }
    void settleStreamingCapture(const QString &text) override { m_calls << u"settle "_s + text; }
    void cancelStreamingCapture() override { m_calls << u"cancel"_s; }
    void writeDictation(const QString &text, bool open) override
    {
        m_calls << u"write "_s + text + (open ? u" (open note)"_s : u" (new note)"_s);
    }

private:
    QStringList &m_calls;
};

// Into the notebook's page: the first dictation streams live into it and settles there; one begun
// while the first still polishes leaves that live capture alone and is written when it is done.
TEST_F(CoordinatorTest, ADrainingPageCaptureIsSettledByItsOwnDictationOnly)
{
    QStringList page;
    RecordingNotebook recording(page);
    notebook.plug(recording);

    polisher->replies[u"first words"_s] = { u"First words."_s, 5.0 };
    dictate(u"first words"_s);
    coordinator->beginDictation(false);
    settle();
    advance(5.0);
    transcribers.last().say(u"second words"_s);
    settle();
    coordinator->endDictation();
    settle();
    advance(1.0);

    EXPECT_EQ(page,
              (QStringList { u"begin"_s, u"settle First words."_s,
                             u"write second words (open note)"_s }));
    // Nothing of it was typed anywhere else, nor put in the history.
    EXPECT_EQ(fake.focusedElement->text(), QString());
    EXPECT_TRUE(historyRows().isEmpty());
    notebook.unplug(recording);
    coordinator.reset();
}

TEST_F(CoordinatorTest, ThePillHidesAfterAnEndOnlyWhenNoDictationStartedSince)
{
    dictate(u"one"_s);
    advance(Coordinator::pillHideDelay + 0.1);
    EXPECT_EQ(pillHides, 1);

    polisher->replies[u"two"_s] = { u"Two."_s };
    dictate(u"two"_s);
    // Another dictation starts before the pill's hide is due.
    advance(Coordinator::pillHideDelay / 2);
    coordinator->beginDictation(false);
    settle();
    advance(Coordinator::pillHideDelay);
    EXPECT_EQ(pillHides, 1);
    coordinator->cancelDictation();
    settle();
    advance(Coordinator::pillHideDelay + 0.1);
    EXPECT_EQ(pillHides, 2);
}

TEST_F(CoordinatorTest, ACancelledDictationIsNeitherTypedNorKept)
{
    coordinator->beginDictation(false);
    settle();
    transcribers.last().say(u"never mind"_s);
    settle();
    coordinator->cancelDictation();
    settle();
    advance(1);
    EXPECT_EQ(fake.focusedElement->text(), QString());
    EXPECT_TRUE(historyRows().isEmpty());
    EXPECT_EQ(clipboard(), QString());
    EXPECT_FALSE(fake.audioInput->isRunning());
}

// The notice says the rescued words are in the history: when the history cannot take them, it
// is not shown; the notice says instead that the words are on the clipboard and not in History.
TEST_F(CoordinatorTest, ARescueTheHistoryCouldNotKeepIsNotSaidToBeInIt)
{
    TearDown();
    // A folder where the database file should be: the history cannot be opened.
    const QString blocked = folder.filePath(u"history.sqlite"_s);
    ASSERT_TRUE(QDir().mkpath(blocked));
    HistoryService unopenable(blocked);
    historyInUse = &unopenable;
    SetUp();
    fake.focusedElement->setAcceptsText(false);
    fake.keystrokes->setAvailability(Availability::no(u"no display"_s));

    dictate(u"keep these words"_s);
    advance(1);
    settle();
    EXPECT_EQ(clipboard(), u"keep these words"_s);
    // The history's answer comes from its own thread.
    EXPECT_TRUE(processEventsUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList { Strings::get(Strings::Key::noticeHistoryUnkeptOnClipboard) });
    TearDown();
    historyInUse = nullptr;
    SetUp();
}

// Every way a dictation can fail once words were heard ends with the words typed, or kept on the
// clipboard and in the history with a notice saying so.
TEST_F(CoordinatorTest, NothingHeardIsLost)
{
    const QString redirected = Strings::get(Strings::Key::noticeCaptureRedirected);
    struct Case {
        const char *name;
        std::function<void(CoordinatorFixture &)> arrange;
        // How the session goes wrong after the words were said, before the key is released.
        std::function<void(CoordinatorFixture &)> midway;
        QString typed;
        QString clipboard;
        bool rescuedInHistory;
        QStringList notices;
    };
    const QString said = u"keep these words"_s;
    const std::vector<Case> cases {
        { "the polisher fails",
          [&](CoordinatorFixture &f) {
              f.polisher->replies[said]
                  = { {}, 0, std::make_exception_ptr(Error(u"model unavailable"_s)) };
          },
          {},
          said,
          QString(),
          false,
          // The words landed: nothing "went wrong" for the user, only the polish is missing.
          { Coordinator::unpolishedNotice() } },
        { "the service refuses the polish",
          [&](CoordinatorFixture &f) {
              f.polisher->replies[said] = { {},
                                            0,
                                            std::make_exception_ptr(QuilloraAPIError(
                                                u"quota_exceeded"_s, u"Out of minutes"_s, 402)) };
          },
          {},
          said,
          QString(),
          false,
          { RefusalNotice::forRefusal(u"quota_exceeded"_s).text } },
        { "the polisher gives nothing back",
          [&](CoordinatorFixture &f) { f.polisher->replies[said] = { QString() }; },
          {},
          said,
          QString(),
          false,
          {} },
        { "the service drops the stream",
          {},
          [](CoordinatorFixture &f) { f.transcribers.last().failStream(Error(u"socket lost"_s)); },
          QString(),
          said,
          true,
          // A failure is always told, with where the words went (not only within the budget).
          { Coordinator::unreachableNotice() + u" "_s + redirected } },
        { "the field refuses the text",
          [](CoordinatorFixture &f) {
              f.fake.focusedElement->setAcceptsText(false);
              f.fake.keystrokes->setAvailability(Availability::no(u"no display"_s));
          },
          {},
          QString(),
          said,
          true,
          { redirected } },
        { "the application is gone",
          {},
          [](CoordinatorFixture &f) { f.fake.workspace->setFrontApplication(std::nullopt); },
          QString(),
          said,
          true,
          { redirected } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        fake = FakePlatform();
        notices.clear();
        runTask(historyStore().clearAll());
        transcribers.forget();
        polisher->replies.clear();
        // Each case may show the rationed notice again.
        QFile::remove(budgets.filePath());
        budgets = NoticeBudgetStore(folder.path());
        SetUp();
        if (c.arrange)
            c.arrange(*this);

        coordinator->beginDictation(false);
        settle();
        transcribers.last().say(said);
        settle();
        if (c.midway) {
            c.midway(*this);
            settle();
        }
        coordinator->endDictation();
        settle();
        advance(1);

        EXPECT_EQ(fake.focusedElement->text(), c.typed);
        EXPECT_EQ(clipboard(), c.clipboard);
        const QList<Dictation> rows = historyRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].text, said);
        EXPECT_EQ(rows[0].wasRescued, c.rescuedInHistory);
        EXPECT_EQ(notices, c.notices);
        EXPECT_FALSE(fake.audioInput->isRunning());
    }
}

// The Quillora service on 127.0.0.1 refuses the polish: the raw words are typed all the same, and
// the refusal is shown.
TEST_F(CoordinatorTest, AServiceThatRefusesThePolishStillGetsTheWordsTyped)
{
    struct Tokens final : QuilloraTokenStore {
        std::optional<QuilloraTokens> tokens;
        std::optional<QuilloraTokens> load() override { return tokens; }
        void save(const QuilloraTokens &t) override { tokens = t; }
        void clear() override { tokens.reset(); }
    };
    FakeHttpServer service;
    service.replace(
        "POST", u"/v1/polish"_s,
        ScriptedReply::json(
            402,
            R"({"error":{"code":"quota_exceeded","message":"Out of minutes.","requestId":"q"}})"));
    QNetworkAccessManager network;
    auto tokens = std::make_shared<Tokens>();
    tokens->tokens = QuilloraTokens { u"a1"_s, u"r1"_s, clock->now().addSecs(3600) };
    QuilloraSession session(service.baseURL(), tokens, u"Test"_s, &network, clock);
    servicePolisher = std::make_shared<QuilloraPolisher>(&session, service.baseURL(), &network);

    coordinator->beginDictation(false);
    settle();
    transcribers.last().say(u"please call me back"_s);
    coordinator->endDictation();
    ASSERT_TRUE(processEventsUntil([&] { return !fake.focusedElement->text().isEmpty(); }));
    settle();

    EXPECT_EQ(service.count(u"/v1/polish"_s), 1);
    EXPECT_EQ(fake.focusedElement->text(), u"please call me back"_s);
    EXPECT_EQ(notices, QStringList { RefusalNotice::forRefusal(u"quota_exceeded"_s).text });
    ASSERT_EQ(historyRows().size(), 1);
    EXPECT_FALSE(historyRows()[0].wasRescued);
    servicePolisher.reset();
}

// A dictation that fails is never silent: the pill holds the error for its full time (the
// controller's idle right after it does not wipe it out), a sound marks it, and a notice says
// what happened and where the words are. Repeated failures are told every time.
TEST_F(CoordinatorTest, AFailedDictationIsSeenHeardAndTold)
{
    struct Case {
        const char *name;
        QString said; // before the service goes away; nothing when empty
        QString notice;
    };
    const Case cases[] = {
        { "words were heard", u"keep these words"_s,
          Coordinator::unreachableNotice() + u" "_s
              + Strings::get(Strings::Key::noticeCaptureRedirected) },
        { "nothing was heard", QString(),
          Coordinator::unreachableNotice() + u" "_s + Coordinator::nothingTypedNotice() },
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            notices.clear();
            pillStates.clear();
            pillHides = 0;
            const size_t sounds = fake.sounds->plays().size();
            coordinator->beginDictation(false);
            settle();
            if (!c.said.isEmpty())
                transcribers.last().say(c.said);
            settle();
            transcribers.last().failStream(Error(u"socket lost"_s));
            settle();
            coordinator->endDictation();
            settle();

            ASSERT_FALSE(pillStates.isEmpty());
            EXPECT_EQ(pillStates.last().kind(), DictationState::Kind::error);
            EXPECT_EQ(notices, QStringList { c.notice });
            bool failureSounded = false;
            for (size_t i = sounds; i < fake.sounds->plays().size(); ++i)
                failureSounded |= fake.sounds->plays()[i].wav == CueSound::failed();
            EXPECT_TRUE(failureSounded);
            advance(Coordinator::pillHideDelay + 0.1);
            EXPECT_EQ(pillHides, 0) << "the pill went before the error could be read";
            EXPECT_EQ(pillStates.last().kind(), DictationState::Kind::error);
            advance(Coordinator::errorHideDelay);
            EXPECT_EQ(pillHides, 1);
        }
    }
}

// With the dictation cues switched off no cue plays, the failure's included: the pill and the
// notice still tell of it.
TEST_F(CoordinatorTest, AFailedDictationPlaysNoCueWithTheCuesOff)
{
    notesSettings.playsDictationCues = false;
    coordinator->beginDictation(false);
    settle();
    transcribers.last().say(u"keep these words"_s);
    settle();
    transcribers.last().failStream(Error(u"socket lost"_s));
    settle();
    coordinator->endDictation();
    settle();

    ASSERT_FALSE(pillStates.isEmpty());
    EXPECT_EQ(pillStates.last().kind(), DictationState::Kind::error);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(fake.sounds->plays().empty()) << "a cue played with the cues off";
}

// A failed dictation that nothing was transcribed of keeps its recording for another try, and
// the notice says so, whatever kept the service from answering: out of reach, a server error, a
// time-out, a reply that could not be read, a session refused for its sign-in or a service too
// busy. A refusal of the dictation itself is the service's answer and keeps nothing; so does one
// whose words were heard (rescued), one too short to hold any, and one spoken into a password
// field.
TEST_F(CoordinatorTest, AFailedDictationKeepsItsRecordingOnlyWhenNothingElseOfItIsLeft)
{
    const QString unreachable = Coordinator::unreachableNotice();
    const QString keptWords = Strings::get(Strings::Key::noticeRecordingKept);
    struct Case {
        const char *name;
        QString said;
        qsizetype recorded; // bytes of audio
        bool password;
        std::exception_ptr failure;
        bool kept;
        QString notice;
    };
    const auto socketLost = std::make_exception_ptr(Error(u"socket lost"_s));
    const Case cases[] = {
        { "heard, nothing transcribed", QString(), 32000, false, socketLost, true,
          unreachable + u" "_s + keptWords },
        // A server that answered with an error was reached: the user's network is not to blame.
        { "a server error", QString(), 32000, false,
          std::make_exception_ptr(QuilloraAPIError(u"internal"_s, u"Internal error."_s, 500)), true,
          Coordinator::serviceFailedNotice() + u" "_s + keptWords },
        { "a server error without an envelope", QString(), 32000, false,
          std::make_exception_ptr(QuilloraAPIError::httpStatus(502)), true,
          Coordinator::serviceFailedNotice() + u" "_s + keptWords },
        { "a time-out", QString(), 32000, false,
          std::make_exception_ptr(
              NetworkError(QNetworkReply::TimeoutError, u"Operation timed out"_s)),
          true, unreachable + u" "_s + keptWords },
        { "an unreadable reply", QString(), 32000, false,
          std::make_exception_ptr(QuilloraAPIError::notHTTPResponse()), true,
          unreachable + u" "_s + keptWords },
        { "the service too busy for now", QString(), 32000, false,
          std::make_exception_ptr(QuilloraAPIError(u"rate_limited"_s, u"Slow down."_s, 429)), true,
          RefusalNotice::forRefusal(u"rate_limited"_s).text + u" "_s + keptWords },
        { "the service refuses the dictation itself", QString(), 32000, false,
          std::make_exception_ptr(QuilloraAPIError(u"payload_too_large"_s, u"Too long."_s, 413)),
          false,
          RefusalNotice::forRefusal(u"payload_too_large"_s).text + u" "_s
              + Coordinator::nothingTypedNotice() },
        { "words were heard", u"keep these words"_s, 32000, false, socketLost, false,
          unreachable + u" "_s + Strings::get(Strings::Key::noticeCaptureRedirected) },
        { "too short to hold a word", QString(), 3200, false, socketLost, false,
          unreachable + u" "_s + Coordinator::nothingTypedNotice() },
        { "a password field", QString(), 32000, true, socketLost, false,
          unreachable + u" "_s + Coordinator::nothingTypedNotice() },
    };
    QSignalSpy keptSignals(coordinator.get(), &Coordinator::recordingKept);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        keptSignals.clear();
        fake.focusedElement->setSecure(c.password ? FocusedElement::Secure::secure
                                                  : FocusedElement::Secure::ordinary);
        coordinator->beginDictation(false);
        settle();
        fake.audioInput->feed(QByteArray(c.recorded, 'x'));
        if (!c.said.isEmpty())
            transcribers.last().say(c.said);
        settle();
        transcribers.last().failStream(c.failure);
        settle();
        coordinator->endDictation();
        settle();

        const QList<KeptRecording> recordings = kept.recordings();
        ASSERT_EQ(recordings.size(), c.kept ? 1 : 0);
        ASSERT_EQ(keptSignals.size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(keptSignals[0][0].toString(), recordings[0].id);
            EXPECT_EQ(keptSignals[0][1].toString(), c.notice);
            EXPECT_EQ(kept.audio(recordings[0].id), QByteArray(c.recorded, 'x'));
            EXPECT_EQ(recordings[0].appBundleID, editorID);
            // The kept notice goes out with its action; a refusal's own notice may come first.
            EXPECT_TRUE(notices.isEmpty() || notices == QStringList { notices.first() })
                << notices.join(u" | "_s).toStdString();
            EXPECT_FALSE(notices.contains(RefusalNotice::forRefusal(u"internal"_s).text))
                << "a failing server is no refusal to tell";
            kept.remove(recordings[0].id);
        } else {
            ASSERT_FALSE(notices.isEmpty());
            EXPECT_EQ(notices.last(), c.notice);
        }
        advance(Coordinator::errorHideDelay + 1);
    }
}

// A recording worth keeping that cannot be written (a full disk, a folder that refuses it) is
// not lost in silence: the notice says it could not be kept.
TEST_F(CoordinatorTest, ARecordingThatCannotBeKeptIsToldAsLost)
{
    // A file where the recordings' folder should be: nothing can be written there.
    QFile blocker(kept.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy keptSignals(coordinator.get(), &Coordinator::recordingKept);

    coordinator->beginDictation(false);
    settle();
    fake.audioInput->feed(QByteArray(32000, 'x'));
    settle();
    transcribers.last().failStream(Error(u"socket lost"_s));
    settle();
    coordinator->endDictation();
    settle();

    EXPECT_EQ(keptSignals.size(), 0);
    EXPECT_EQ(notices,
              QStringList { Coordinator::unreachableNotice() + u" "_s
                            + Coordinator::unkeptNotice.toString() });
    QFile::remove(kept.folder());
}

// A kept recording transcribed later lands on the clipboard and in the history as the dictation
// it was: polished, with its raw words beside, dated when it was spoken and named by the
// application it was aimed at, as a rescued row (it never went into that application). It is
// never typed into the field in front now, and it is said to have landed once the history holds
// it; where its words are, the retry says.
TEST_F(CoordinatorTest, ARetriedRecordingLandsAsTheDictationItWasNeverTyped)
{
    KeptRecording recording;
    recording.id = u"20251212T000000000Z-1"_s;
    recording.heardAt = clock->now().addSecs(-3600).addMSecs(-250);
    recording.appName = u"Mail"_s;
    recording.appBundleID = u"org.example.mail"_s;
    bool landed = false;
    bool inHistory = false;
    EXPECT_EQ(coordinator->deliverRetried(u"  please call the garage "_s,
                                          u"Please call the garage."_s, InsertionQuality::polished,
                                          recording,
                                          [&](bool stored) {
                                              landed = true;
                                              inHistory = stored;
                                          }),
              u"Please call the garage."_s);
    settle();
    ASSERT_TRUE(processEventsUntil([&] { return landed; }));
    EXPECT_EQ(fake.focusedElement->text(), QString());
    EXPECT_EQ(clipboard(), u"Please call the garage."_s);
    const auto rows = historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, u"Please call the garage."_s);
    EXPECT_EQ(rows[0].rawText, u"please call the garage"_s);
    EXPECT_TRUE(inHistory);
    EXPECT_TRUE(rows[0].wasRescued) << "its words never went into the application";
    // The history keeps whole seconds.
    EXPECT_EQ(rows[0].capturedAt.toSecsSinceEpoch(), recording.heardAt.toSecsSinceEpoch());
    EXPECT_EQ(rows[0].appBundleID, u"org.example.mail"_s);
    EXPECT_EQ(rows[0].appName, u"Mail"_s);
    EXPECT_EQ(notices, QStringList()) << "a retried recording's words did not fail to be typed";
}

TEST_F(CoordinatorTest, APasswordFieldGetsTheTextButNeverTheHistory)
{
    fake.focusedElement->setSecure(FocusedElement::Secure::secure);
    dictate(u"hunter two"_s);
    // The field takes no text through the accessibility interface: it is pasted.
    ASSERT_EQ(fake.keystrokes->posted().size(), 1U);
    EXPECT_EQ(fake.keystrokes->posted()[0].keycode, 9);
    EXPECT_TRUE(historyRows().isEmpty());

    // When even the paste is impossible, the text waits on the clipboard and the user is told.
    fake.keystrokes->setAvailability(Availability::no(u"no display"_s));
    dictate(u"second try"_s);
    advance(1);
    EXPECT_EQ(clipboard(), u"second try"_s);
    EXPECT_TRUE(historyRows().isEmpty());
    EXPECT_EQ(notices, QStringList { Strings::get(Strings::Key::refusedSecureField) });
}

} // namespace
