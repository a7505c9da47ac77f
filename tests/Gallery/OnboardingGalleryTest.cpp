#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Account/AccountStore.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/KeyRecorder/ShortcutRecorderView.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "app/Onboarding/FaultNotice.h"
#include "app/Onboarding/GuideCardView.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "app/Onboarding/OnboardingView.h"
#include "Onboarding/PracticeBridge.h"
#include "app/Onboarding/PracticeView.h"
#include "app/Onboarding/ReadinessCard.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Onboarding/RequirementRowView.h"
#include "app/Pill/PillStage.h"
#include "app/Pill/PillViewModel.h"

#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "support/RecordingDesktopActions.h"
#include "support/RunTask.h"

#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QShortcut>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

// Answers from a table the test changes.
class TableProbe final : public ReadinessProbe {
public:
    // A requirement missing from the table counts as granted, so an empty map means that
    // everything is granted, and a test names just what is wrong.
    std::map<R, S> answers;
    // Looks the answer up at the time of asking, so a changed table shows in the store only after
    // its next refresh.
    QCoro::Task<S> status(R requirement) override
    {
        const auto found = answers.find(requirement);
        co_return found == answers.end() ? S::granted() : found->second;
    }
    // The checks are dropped, so the table alone decides a status, also the granted-but-broken
    // one.
    void setFunctionalChecks(FunctionalChecks) override { }
};

// The window the screens stand in: it names the key, keeps every dictation and counts its
// closings and the application's ends; signing in reaches nothing.
class GalleryHost final : public OnboardingHost {
public:
    // Keeps a reference to the test's counter, which must outlive the host.
    explicit GalleryHost(int &closed)
        : m_closed(closed)
    {
    }
    QString keyName() const override { return u"Right Ctrl"_s; }
    bool keepsHistory() const override { return true; }
    void closeWindow() override { ++m_closed; }
    // Does nothing: no test here goes through the account gate.
    void reevaluateAccountGate() override { }
    void quit() override { ++quits; }

    // Read by the blocked-screen test to show that the Return and Enter keys did not reach Quit.
    int quits = 0;

private:
    int &m_closed;
};

// Builds the surroundings of an onboarding window afresh for each test. Members are initialised in
// the order they are declared and some take others by address or reference, so their order
// matters.
class OnboardingGallery : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The progress file lies in the test's own folder, so a second store on the same path
        // reads what this one wrote, which is how tests imitate a later launch.
        store = std::make_unique<ReadinessStore>(
            probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)), true,
            Clock::system());
        // Has to follow the store, because the environment is tied to the store object given here.
        env.emplace(environment(*store));
    }
    // What the application gives the onboarding window, over `readiness`.
    OnboardingEnvironment environment(ReadinessStore &readiness)
    {
        // The order follows the fields of the struct; what is not in this list is set by name
        // below.
        OnboardingEnvironment made { desktopActions, readiness, account, bridge, shortcuts, host };
        made.words = LinuxPermissions(nullptr, nullptr, nullptr, nullptr).words();
        // The blocked-screen test expects exactly this path when the folder button is clicked.
        made.installFolder = u"/opt/quillora"_s;
        // The pill's own stage, as the application makes it.
        made.pillStage.make = [](int height, QWidget *parent) -> QWidget * {
            return new PillStage(height, parent);
        };
        made.pillStage.show
            = [](QWidget *stage, const PillState &state, std::optional<float> level) {
                  // The unchecked cast holds because the `make` function above creates a
                  // PillStage; change the two together.
                  auto *pill = static_cast<PillStage *>(stage);
                  pill->setState(state);
                  pill->setLevel(level);
              };
        return made;
    }
    // Replaces the whole table and does not merge. After a call with the microphone denied, a call
    // naming just the speech model makes the microphone granted again.
    void answer(std::map<R, S> statuses)
    {
        probe->answers = std::move(statuses);
        // Runs the refresh to its end before returning, so the next line of a test can already
        // check views that follow the store.
        Tests::runTask(store->refreshAll());
    }
    // The key screen on its own in `window`, shown; `row` is its recorder.
    KeyScreen *showKeyScreen(QWidget &window, ShortcutRecorderView *&row)
    {
        // The store is put on the matching step first, so that screen and store agree from the
        // start.
        store->setStep(OnboardingStep::yourKey);
        // The window is the parent and deletes the screen with itself, unless a test deletes the
        // screen earlier.
        auto *screen = new KeyScreen(*env, &window);
        (new QVBoxLayout(&window))->addWidget(screen);
        window.show();
        // Gives null when the recorder is of another type, so callers assert `row` before using
        // it.
        row = qobject_cast<ShortcutRecorderView *>(screen->recorder());
        return screen;
    }
    void TearDown() override
    {
        // `env` still refers to the store after this line, so nothing may build a view from it
        // from here on.
        store.reset();
        GalleryTest::TearDown();
    }

    // Lives for one test and is removed with it, so progress written by one test does not reach
    // the next.
    QTemporaryDir folder;
    // Shared, because tests make further stores over the same probe and change its table while
    // those exist.
    std::shared_ptr<TableProbe> probe = std::make_shared<TableProbe>();
    std::unique_ptr<ReadinessStore> store;
    PracticeBridge bridge;
    Tests::RecordingDesktopActions desktopActions;
    // Declared before `host`, which binds a reference to it.
    int closed = 0;
    GalleryHost host { closed };
    ShortcutsModel shortcuts;
    // Signed out, with nowhere to sign in.
    QNetworkAccessManager network;
    // Takes the address of `network` and the path of `folder`, so both are declared above it. Its
    // token file would go to the temporary folder and not to the user's own settings.
    QuilloraSession session { QUrl(u"http://127.0.0.1:9"_s),
                              std::make_shared<FileTokenStore>(folder.path()), u"Gallery"_s,
                              &network };
    AccountStore account { session, Environment(), u"Gallery"_s, std::nullopt, {} };
    // Made in SetUp, over `store`.
    std::optional<OnboardingEnvironment> env;
};

// One picture to take: the name goes into the picture's file name, and `statuses` lists just what
// is not granted.
struct StepState {
    const char *name;
    OnboardingStep step;
    std::map<R, S> statuses;
};

} // namespace

// Opens a new window for each combination of language, look and state, keeps its picture, and
// checks the rail and the two side buttons against rules worked out from the step.
TEST_F(OnboardingGallery, EveryScreenInEveryState)
{
    // One table serves the missing-microphone, typing-off and Wayland entries below, which differ
    // in the step they open.
    const std::map<R, S> missing
        = { { R::microphone, S::denied() },
            { R::speechModel, S::unavailable(LinuxReadiness::notInstalled) },
            { R::accessibility, S::denied() },
            { R::inputMonitoring, S::unavailable(LinuxReadiness::needsX11) } };
    // Granted but not working is a case of its own: the key access screen then offers a restart
    // and not a permission.
    const std::map<R, S> tapNotLive = { { R::inputMonitoring, S::grantedButBroken() } };
    const StepState states[] = {
        { "signin", OnboardingStep::signIn, {} },
        { "welcome", OnboardingStep::welcome, {} },
        { "hearing-missing", OnboardingStep::hearYou, missing },
        { "hearing-granted", OnboardingStep::hearYou, {} },
        { "typing-off", OnboardingStep::typeForYou, missing },
        { "typing-not-installed",
          OnboardingStep::typeForYou,
          { { R::accessibility, S::unavailable(LinuxReadiness::notInstalled) } } },
        { "keyaccess-wayland", OnboardingStep::feelYourKey, missing },
        { "keyaccess-restart", OnboardingStep::feelYourKey, tapNotLive },
        { "yourkey", OnboardingStep::yourKey, {} },
        { "tryit", OnboardingStep::tryIt, {} },
        { "done", OnboardingStep::allSet, {} },
        { "blocked", OnboardingStep::blocked, {} },
    };
    // The blocked screen shows this same list of titles; the sign-in screen is the one that has no
    // rail.
    const QStringList railTitles = { u"Welcome"_s,  u"Hearing"_s, u"Typing"_s, u"Key access"_s,
                                     u"Your key"_s, u"Try it"_s,  u"Done"_s };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const StepState &state : states) {
            SCOPED_TRACE(state.name);
            // Statuses and step are settled before the view is made, so the view opens directly on
            // the state to be pictured.
            answer(state.statuses);
            store->setStep(state.step);
            OnboardingView view(*env);
            // Lets Qt lay the window out and paint it as if shown, without putting it on the
            // display.
            view.setAttribute(Qt::WA_DontShowOnScreen);
            view.resize(1100, 760);
            view.show();
            // Lets posted layout and paint events run, so that the picture shows the finished
            // arrangement.
            QApplication::processEvents();
            const QImage image = view.grab().toImage();
            keepShot(view, image,
                     shotName(u"onboarding-"_s + QLatin1String(state.name), locale, paper));
            QStringList titles;
            for (const RailItem &item : OnboardingView::railItems(state.step))
                titles << item.title;
            if (state.step == OnboardingStep::signIn) {
                EXPECT_TRUE(titles.isEmpty());
            } else {
                EXPECT_EQ(titles, railTitles);
            }
            // Back never at the start or on the blocked screen; Skip never at the ends.
            const bool backs = state.step != OnboardingStep::signIn
                && state.step != OnboardingStep::welcome && state.step != OnboardingStep::blocked;
            // Asks whether the button would show within the view, so the answer does not depend on
            // the window being on the display.
            EXPECT_EQ(view.backButton()->isVisibleTo(&view), backs);
            // The last step is where the two rules part: Done still has Back, but there is nothing
            // left to skip.
            const bool skips = state.step != OnboardingStep::signIn
                && state.step != OnboardingStep::welcome && state.step != OnboardingStep::allSet
                && state.step != OnboardingStep::blocked;
            EXPECT_EQ(view.skipButton()->isVisibleTo(&view), skips);
            view.hide();
        }
    });
}

// The rail is worked out from the step alone, without a view or a store, so it can be checked
// directly.
TEST_F(OnboardingGallery, RailMarksProgressAndBlockedIsAllPending)
{
    for (const RailItem &item : OnboardingView::railItems(OnboardingStep::blocked))
        EXPECT_EQ(item.progress, RailItem::Progress::Pending);
    const QList<RailItem> items = OnboardingView::railItems(OnboardingStep::yourKey);
    // Stops the test before the indexed reads below if the list is shorter. Counting from 0, "Your
    // key" is item 4, so 3 is behind it and 5 ahead.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[3].progress, RailItem::Progress::Completed);
    EXPECT_EQ(items[4].progress, RailItem::Progress::Current);
    EXPECT_EQ(items[5].progress, RailItem::Progress::Pending);
}

// Walks one view through the steps in sequence; later checks start from the step and statuses left
// by earlier ones.
TEST_F(OnboardingGallery, NavigationAndReturn)
{
    // Just Accessibility is missing, which makes Typing the first step after Welcome that has
    // something to do.
    answer({ { R::accessibility, S::denied() } });
    store->setStep(OnboardingStep::welcome);
    OnboardingView view(*env);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1100, 760);
    view.show();
    // Return is the screen's main button: Get started, passing over Hearing (all granted).
    EXPECT_TRUE(view.pressPrimary());
    EXPECT_EQ(store->step(), OnboardingStep::typeForYou);
    auto *typing = qobject_cast<PermissionScreen *>(view.screen());
    ASSERT_NE(typing, nullptr);
    // The label comes from the status: a denied requirement gives "Turn on", and pressing it hands
    // the step to the desktop instead of moving on.
    EXPECT_EQ(typing->primaryLabel(), u"Turn on"_s);
    EXPECT_TRUE(view.pressPrimary());
    // Must stop the test on failure, since the next lines read element 0.
    ASSERT_EQ(desktopActions.requirementSteps.size(), 1u);
    EXPECT_EQ(desktopActions.requirementSteps[0].requirement, R::accessibility);
    EXPECT_EQ(desktopActions.requirementSteps[0].action, RequirementAction::turnOn);
    // Back never skips: from Typing it is Hearing, although Hearing is granted.
    const auto backBy = [&](const QKeySequence &keys) {
        // Fires the shortcut's signal directly, so the window needs no keyboard focus. If no
        // shortcut has these keys, nothing is fired and the step check that follows fails.
        for (QShortcut *shortcut : view.findChildren<QShortcut *>())
            if (shortcut->key() == keys && shortcut->context() == Qt::WindowShortcut)
                Q_EMIT shortcut->activated();
    };
    backBy(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    EXPECT_EQ(store->step(), OnboardingStep::hearYou);
    backBy(QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(store->step(), OnboardingStep::welcome);
    // The key step embeds the recorder, and takes no Return while it records.
    store->setStep(OnboardingStep::yourKey);
    // The screen is asked for again after the step change, because the pointer held before
    // belonged to another step's screen.
    auto *keyScreen = qobject_cast<KeyScreen *>(view.screen());
    ASSERT_NE(keyScreen, nullptr);
    EXPECT_NE(qobject_cast<ShortcutRecorderView *>(keyScreen->recorder()), nullptr);
    // A clock moved by hand and an empty environment keep the key path independent of the machine
    // running the test.
    KeyPath keys(std::make_shared<ManualClock>(), Environment(QHash<QString, QString>()));
    // Reports the key tap as running, so that the recording below can begin.
    keys.tapStarted(u"gallery"_s, true);
    shortcuts.attach(&keys);
    // Started on the model and not through the row on the screen: the screen must follow any
    // recording in the shared model, whoever began it.
    std::unique_ptr<KeyRecording> recording = shortcuts.record(ShortcutAction::pushToTalk);
    ASSERT_TRUE(recording);
    EXPECT_FALSE(view.pressPrimary());
    EXPECT_FALSE(view.screen()->primaryButton()->isEnabled());
    EXPECT_TRUE(keyScreen->recordingHint()->isVisibleTo(keyScreen));
    // The hint must go and Return must work again directly after the cancel, with no turn of the
    // event loop between.
    recording->cancel();
    EXPECT_FALSE(keyScreen->recordingHint()->isVisibleTo(keyScreen));
    EXPECT_TRUE(view.pressPrimary());
    EXPECT_EQ(store->step(), OnboardingStep::tryIt);
    // The blocked screen takes no Return at all.
    store->setStep(OnboardingStep::blocked);
    // The false return is the check: the press was not taken, so it cannot have set off the
    // screen's button.
    EXPECT_FALSE(view.pressPrimary());
    // Skip on Hearing while dictation cannot work leaves onboarding, unfinished.
    answer({ { R::microphone, S::denied() } });
    store->setStep(OnboardingStep::hearYou);
    view.skipButton()->click();
    // Three results belong together: the window closed once, the step stayed on Hearing, and
    // onboarding is not marked complete.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(store->step(), OnboardingStep::hearYou);
    EXPECT_FALSE(store->progress().hasCompletedOnboarding);
}

// The key screen torn down while its own row records (onboarding closed mid-recording): the
// screen is never called half destroyed, and the keys are live again at once.
TEST_F(OnboardingGallery, TheKeyScreenTornDownWhileItsRowRecords)
{
    KeyPath keys(std::make_shared<ManualClock>(), Environment(QHash<QString, QString>()));
    // Without a running tap the row could not record; the test further down with a failed tap gets
    // a repair button in its place.
    keys.tapStarted(u"gallery"_s, true);
    shortcuts.attach(&keys);
    QWidget window;
    ShortcutRecorderView *row = nullptr;
    KeyScreen *screen = showKeyScreen(window, row);
    ASSERT_NE(row, nullptr);
    // Begins the recording through the row itself, so the screen's own child holds it when the
    // screen goes.
    row->toggle();
    ASSERT_TRUE(screen->isRecording());
    ASSERT_TRUE(screen->recordingHint()->isVisibleTo(screen));
    // Shows that the keys really were suspended before the deletion; otherwise the checks after it
    // would pass without proving anything.
    ASSERT_TRUE(keys.arbiter().isSuspended());
    // Deleting a child takes it out of its parent, so the window does not delete it a second time.
    delete screen;
    // These are checked before the event loop runs, so the recording has to be given up during the
    // destruction itself and not by a later event.
    EXPECT_FALSE(keys.routesToRecorder());
    EXPECT_FALSE(keys.arbiter().isSuspended());
    EXPECT_FALSE(shortcuts.recordingAction());
    // Runs whatever was still queued, so that work left behind for the deleted screen would show
    // up inside this test.
    QCoreApplication::processEvents();
}

// The key screen's recorder, when no key reaches Quillora, offers "Fix this": it takes the step the
// requirement's own row would take (or says what the user can do), as the keys page's does.
TEST_F(OnboardingGallery, TheKeyScreensFixThisTakesTheRequirementsStep)
{
    KeyPath keys(std::make_shared<ManualClock>(), Environment(QHash<QString, QString>()));
    // A failed tap is what makes the row offer a repair when toggled, where it would otherwise
    // start recording.
    keys.tapFailed(u"no display"_s, false);
    shortcuts.attach(&keys);
    shortcuts.refresh();
    answer({ { R::inputMonitoring, S::denied() }, { R::accessibility, S::denied() } });
    QWidget window;
    ShortcutRecorderView *row = nullptr;
    KeyScreen *screen = showKeyScreen(window, row);
    ASSERT_NE(row, nullptr);
    row->toggle();
    ASSERT_EQ(row->repairButton()->text(), u"Fix this"_s);
    // The note must be hidden before the click, or its being visible afterwards would not show
    // that the click did something.
    ASSERT_FALSE(screen->repairNote()->isVisibleTo(screen));
    row->repairButton()->click();
    // Three outcomes are accepted: a requirement step handed to the desktop, a restart, or a note
    // to the user. The test fails only if none of them came about.
    EXPECT_TRUE(!desktopActions.requirementSteps.empty() || desktopActions.restarts > 0
                || screen->repairNote()->isVisibleTo(screen))
        << "Fix this did nothing";
}

// Checks the screen on its own, without the surrounding view. The missing model has a row of its
// own, yet the main button still says "Continue" and can be pressed.
TEST_F(OnboardingGallery, HearingIsNeverHeldBackByTheSpeechModel)
{
    answer({ { R::speechModel, S::unavailable(LinuxReadiness::notInstalled) } });
    store->setStep(OnboardingStep::hearYou);
    PermissionScreen screen(*env, OnboardingStep::hearYou);
    // The order counts too: the microphone comes before the speech model.
    EXPECT_EQ(screen.visibleRows(), (std::vector<R> { R::microphone, R::speechModel }));
    EXPECT_EQ(screen.primaryLabel(), u"Continue"_s);
    EXPECT_TRUE(screen.isPrimaryEnabled());
    // While statuses are unknown the button waits.
    answer({});
    probe->answers = {};
    // This store is never refreshed, so its statuses stay unknown although the probe would grant
    // everything. It has a file of its own, which keeps it apart from the fixture's progress.
    ReadinessStore fresh(probe, OnboardingProgressFile(folder.filePath(u"other.json"_s)), true,
                         Clock::system());
    OnboardingEnvironment waiting = environment(fresh);
    PermissionScreen unknown(waiting, OnboardingStep::hearYou);
    EXPECT_FALSE(unknown.isPrimaryEnabled());
    // A granted model leaves the list; the microphone missing offers the picker.
    answer({ { R::microphone, S::denied() } });
    // Brings the rows and the label up to date with the new statuses before they are read.
    screen.refresh();
    EXPECT_EQ(screen.visibleRows(), (std::vector<R> { R::microphone }));
    EXPECT_EQ(screen.primaryLabel(), u"Choose a microphone"_s);
    // Copying the install command hands the window to the guide card.
    answer({ { R::speechModel, S::unavailable(LinuxReadiness::notInstalled) } });
    screen.perform(RequirementAction::copyInstallCommand, R::speechModel);
    // The guide is entered through the store, which is where the guide card learns what
    // requirement to show.
    EXPECT_EQ(store->guideRequirement(), R::speechModel);
}

// The key tap is there but not listening: Quillora restarts to pick it up, resuming at "Your
// key"; a restart that fails keeps this copy and says why.
TEST_F(OnboardingGallery, ARestartForTheKeyTapResumesAtYourKey)
{
    // The same status that the gallery uses for its restart picture; here its behaviour is
    // followed through.
    answer({ { R::inputMonitoring, S::grantedButBroken() } });
    store->setStep(OnboardingStep::feelYourKey);
    PermissionScreen screen(*env, OnboardingStep::feelYourKey);
    EXPECT_TRUE(screen.needsRestart());
    ASSERT_NE(screen.restartNotice(), nullptr);
    EXPECT_EQ(screen.primaryLabel(), u"Restart Quillora"_s);
    screen.performPrimary();
    EXPECT_EQ(desktopActions.restarts, 1);
    // Plays the part of a restart that failed: the desktop's message has to appear on the screen
    // that is still open.
    Q_EMIT desktopActions.said(u"The new copy stopped at once."_s);
    EXPECT_EQ(screen.message()->text(), u"The new copy stopped at once."_s);
    // The next launch starts at the recorded step, once.
    ReadinessStore next(probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)), true,
                        Clock::system());
    // Reading the recorded step uses it up. `next` starts at "Your key", and `after`, made from
    // the same file, starts at Welcome again.
    EXPECT_EQ(next.step(), OnboardingStep::yourKey);
    ReadinessStore after(probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)), true,
                         Clock::system());
    EXPECT_EQ(after.step(), OnboardingStep::welcome);
}

TEST_F(OnboardingGallery, StepChangesFadeAndSlide)
{
    // Switched on for this test alone, since it checks the transitions themselves.
    Look::setAnimationsEnabled(true);
    store->setStep(OnboardingStep::welcome);
    OnboardingView view(*env);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // The view is already showing Welcome, so this change is a real transition and not the first
    // display.
    store->setStep(OnboardingStep::yourKey);
    EXPECT_EQ(view.lastTransitionMs(), 220);
    EXPECT_TRUE(view.lastTransitionSlid());
    DisplayOptions reduced;
    reduced.reduceMotion = true;
    // The setting is changed while the view is open and must hold for the next step change: 132 ms
    // without a slide, against 220 ms with one.
    desktop.setDisplayOptions(reduced);
    store->setStep(OnboardingStep::tryIt);
    EXPECT_EQ(view.lastTransitionMs(), 132);
    EXPECT_FALSE(view.lastTransitionSlid());
    // The same (empty) set of polled requirements does not restart the timer.
    EXPECT_TRUE(store->visibleRequirements().empty());
    // Puts the shared switch back. An ASSERT above this line could return early and leave
    // animations on for later tests, so the checks here are EXPECTs.
    Look::setAnimationsEnabled(false);
}

// Each case sets up the bridge or moves the view's own clock, and the view must then show what
// follows from that. The same bridge serves all cases, so it is dirtied before and cleared after
// each one.
TEST_F(OnboardingGallery, PracticeRunMirrorsTheBridge)
{
    const auto &s = style::surface();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        struct Case {
            const char *name;
            // Gets the view as an argument because the waiting cases call its tick directly, while
            // the others change the bridge.
            std::function<void(PracticeView &)> set;
        };
        const Case cases[] = {
            { "detached", [](PracticeView &) {} },
            { "listening",
              [this](PracticeView &) {
                  bridge.setConnected(true);
                  bridge.setKeyDown(true);
                  bridge.setInputLevel(0.6f);
                  bridge.setPreview(u"Meet me at"_s);
              } },
            { "result",
              [this](PracticeView &) {
                  bridge.setConnected(true);
                  // The stray spaces are deliberate: the text must still count as 4 words, so runs
                  // of spaces and spaces at the ends add none.
                  bridge.setLastResult(u"  Meet me   at noon. "_s);
                  bridge.setLastLatencyMilliseconds(412);
                  bridge.setWasPolished(true);
              } },
            { "two-failures",
              [this](PracticeView &) {
                  bridge.setConnected(true);
                  // The hint quotes this text in brackets after "The key isn't reaching us".
                  bridge.setDiagnosis(u"the X server refused the grab"_s);
                  bridge.addFailedAttempt();
                  bridge.addFailedAttempt();
              } },
            { "waited",
              [](PracticeView &view) {
                  // 24 ticks bring the waiting time to 12.0, half a unit each, so the test reaches
                  // the hint without really waiting.
                  for (int i = 0; i < 24; ++i)
                      view.tick();
              } },
            // The hint was up, then a dictation landed.
            { "result-after-waiting",
              [this](PracticeView &view) {
                  // Connected first, so that what is tested is a user whose key path works but who
                  // has not spoken yet.
                  bridge.setConnected(true);
                  for (int i = 0; i < 24; ++i)
                      view.tick();
                  bridge.setLastResult(u"Meet me at noon."_s);
                  bridge.setLastLatencyMilliseconds(380);
              } },
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // Leaves an old result and a failed attempt behind on purpose, so the checks after
            // construction prove that making the view resets the bridge.
            bridge.setConnected(false);
            bridge.setLastResult(u"old"_s);
            bridge.addFailedAttempt();
            auto *practice = new PracticeView(*env);
            PracticeView &view = *practice;
            // Every entry starts from a reset bridge.
            EXPECT_EQ(bridge.lastResult(), std::nullopt);
            EXPECT_EQ(bridge.failedAttempts(), 0);
            // Runs after construction, because the reset in it would wipe out anything set
            // earlier.
            c.set(view);
            Stage stage(practice, 24);
            stage.show();
            const QImage image = render(&stage, 720);
            keepShot(stage, image, shotName(u"practice-"_s + QLatin1String(c.name), locale, paper));
            const std::string name = c.name;
            if (name == "detached") {
                EXPECT_TRUE(view.detachedNote()->isVisibleTo(&view));
                EXPECT_EQ(view.transcript()->text(), u"Your words land here."_s);
            } else if (name == "listening") {
                EXPECT_EQ(view.pillState(), PillState::locked());
                // The cast holds because the fixture's environment makes the stage. It checks that
                // the state reached the drawn pill and not just the view's own value.
                EXPECT_EQ(static_cast<PillStage *>(view.stage())->model()->state,
                          PillState::locked());
                EXPECT_EQ(view.transcript()->text(), u"Meet me at"_s);
                // A preview is drawn in the quiet colour and a final result in the primary one, so
                // the two can be told apart.
                EXPECT_TRUE(near(view.transcript()->palette().color(QPalette::WindowText),
                                 Look::color(s.textQuiet)));
                EXPECT_TRUE(view.well()->isFocused());
            } else if (name == "result") {
                EXPECT_EQ(view.receipt()->text(), u"4 words · 412 ms · polished"_s);
                // Seven monospaced texts 8 apart: the figures in the primary colour, their
                // words quiet.
                const QList<TokenLabel *> parts = view.receipt()->parts();
                // Must hold before the loop, which indexes `texts` with the positions in `parts`.
                ASSERT_EQ(parts.size(), 7);
                const QStringList texts { u"4"_s,  u"words"_s, u"·"_s,       u"412"_s,
                                          u"ms"_s, u"·"_s,     u"polished"_s };
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    EXPECT_EQ(parts[i]->text(), texts[i]);
                    EXPECT_TRUE(parts[i]->isVisibleTo(&view));
                    EXPECT_EQ(parts[i]->font().family(),
                              style::font(style::TypeStyle::Mono).family());
                    // Items 0 and 3 are the figures, "4" and "412"; the words and the dots between
                    // them stay quiet.
                    const bool figure = i == 0 || i == 3;
                    EXPECT_TRUE(near(parts[i]->palette().color(QPalette::WindowText),
                                     Look::color(figure ? s.textPrimary : s.textQuiet)))
                        << texts[i].toStdString();
                    if (i > 0) {
                        // QRect's right edge is x + width - 1, hence the extra 1. A text at 0 that
                        // is 10 wide has its right edge at 9; with the next at 18 the gap is 18 -
                        // 9 - 1 = 8.
                        EXPECT_EQ(parts[i]->x() - parts[i - 1]->geometry().right() - 1, 8);
                    }
                }
                EXPECT_EQ(view.receipt()->accessibleName(), view.receipt()->text());
                EXPECT_TRUE(near(view.transcript()->palette().color(QPalette::WindowText),
                                 Look::color(s.textPrimary)));
                EXPECT_FALSE(view.detachedNote()->isVisibleTo(&view));
            } else if (name == "two-failures") {
                ASSERT_NE(view.hintNotice(), nullptr);
                EXPECT_EQ(view.hintNotice()->textLabel()->text(),
                          u"The key isn't reaching us (the X server refused the grab)."_s);
                EXPECT_EQ(view.hintNotice()->actionButton()->text(), u"Back to key setup"_s);
            } else if (name == "waited") {
                EXPECT_EQ(view.waited(), 12.0);
                ASSERT_NE(view.hintNotice(), nullptr);
                EXPECT_EQ(view.hintNotice()->textLabel()->text(),
                          u"Still nothing? Try holding the key for a full second."_s);
                // The bridge is not connected in this case either, yet the note seen in the
                // detached case is gone: the waiting hint takes its place.
                EXPECT_FALSE(view.detachedNote()->isVisibleTo(&view));
            } else if (name == "result-after-waiting") {
                // A result that lands withdraws the hint, which 24 ticks had brought up.
                EXPECT_EQ(view.hintNotice(), nullptr);
                EXPECT_EQ(view.transcript()->text(), u"Meet me at noon."_s);
            }
            stage.hide();
            bridge.reset();
            // The polish mark and the diagnosis are cleared by name, so that neither shows in the
            // next case or look.
            bridge.setWasPolished(false);
            bridge.setDiagnosis(std::nullopt);
        }
    });
    // A line break does not part words here: "one\ntwo" counts as one word and "three" as the
    // second.
    EXPECT_EQ(PracticeView::wordCount(u"one\ntwo three"_s), 2);
}

TEST_F(OnboardingGallery, FinishWritesOnlyWhatIsRealAndCompletes)
{
    // Accessibility that is granted but not working must be reported as text going to the
    // clipboard, not as working.
    answer({ { R::accessibility, S::grantedButBroken() } });
    store->setStep(OnboardingStep::allSet);
    FinishScreen screen(*env);
    // The notes line only once the practice text really went into a note.
    EXPECT_FALSE(screen.receiptLines().join(u'\n').contains(u"Notes"_s));
    // The screen is already built, so the lines must be worked out from the bridge when asked for
    // and not stored at construction.
    bridge.noteCaptured(u"09:05"_s);
    EXPECT_TRUE(
        screen.receiptLines().contains(u"Your first sentence is already in Notes · 09:05"_s));
    EXPECT_TRUE(screen.receiptLines().contains(
        u"Text will land on your clipboard — turn on Accessibility in Settings"_s));
    // The login switch follows the desktop, and says why when it cannot change it.
    screen.loginSwitch()->click();
    EXPECT_TRUE(desktopActions.loginItemOn);
    EXPECT_TRUE(store->progress().launchAtLogin);
    // From here the desktop refuses the change. The second click tries to switch off, so the
    // switch has to spring back to on, the stored choice stays true and the reason appears.
    desktopActions.loginItemTakes = false;
    screen.loginSwitch()->click();
    EXPECT_TRUE(screen.loginSwitch()->isChecked());
    EXPECT_TRUE(store->progress().launchAtLogin);
    EXPECT_TRUE(screen.loginReason()->isVisibleTo(&screen));
    // The pill switch starts on, so one click turns it off.
    screen.pillSwitch()->click();
    EXPECT_FALSE(store->progress().showsDock);
    screen.finish();
    EXPECT_TRUE(store->progress().hasCompletedOnboarding);
    EXPECT_EQ(closed, 1);
    // Completion is in the file: a store made afresh reads it.
    ReadinessStore again(probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)), true,
                         Clock::system());
    EXPECT_TRUE(again.progress().hasCompletedOnboarding);
    // The choice made on the way is read back too, not just the completion.
    EXPECT_FALSE(again.progress().showsDock);
}

TEST_F(OnboardingGallery, GuideCardWaitsConfirmsAndReturns)
{
    // Both looks run on the same store, so each round sets its statuses and step again before it
    // opens the guide.
    for (const bool paper : { true, false }) {
        setPaper(paper);
        answer({ { R::accessibility, S::unavailable(LinuxReadiness::notInstalled) } });
        store->setStep(OnboardingStep::typeForYou);
        store->enterGuideMode(R::accessibility);
        // One card goes through the three parts below and follows the store from requirement to
        // requirement, so leftovers of one part would show in the next.
        GuideCardView card(*store, env->words);
        card.setAttribute(Qt::WA_DontShowOnScreen);
        card.resize(360, 230);
        card.show();
        EXPECT_EQ(card.titleLabel()->text(), u"Accessibility"_s);
        EXPECT_EQ(card.commandLabel()->text(), u"sudo apt install at-spi2-core"_s);
        EXPECT_EQ(card.steps().size(), 3);
        QImage image = card.grab().toImage();
        keepShot(card, image, u"guide-card-waiting-%1"_s.arg(QLatin1String(lookName(paper))));
        // The ground reads as paper: the grain shows in a stretch of it with nothing drawn on it
        // (on the dark look's near-black ground it moves no pixel a whole level).
        if (paper) {
            // Collects the different colours along a row of 60 points near the bottom edge; a flat
            // ground would give just one.
            QSet<QRgb> shades;
            const QImage ground = image.convertToFormat(QImage::Format_RGB32);
            // Positions are worked out in logical units and scaled back for reading. At a ratio of
            // 2 a card 230 high gives 460 pixels: 460 / 2 - 4 = 226, read at pixel row 452.
            const int bottom = int(ground.height() / ground.devicePixelRatio()) - 4;
            for (int x = 200; x < 260; ++x)
                shades.insert(ground.pixel(QPoint(x, bottom) * ground.devicePixelRatio()));
            EXPECT_GT(shades.size(), 1) << "a flat ground without its grain";
        }
        answer({ { R::accessibility, S::granted() } });
        // The card notices the grant through the store's refresh; nothing is called on the card
        // itself.
        EXPECT_TRUE(card.showsConfirmation());
        image = card.grab().toImage();
        save(image, u"guide-card-confirmed-%1"_s.arg(QLatin1String(lookName(paper))));
        EXPECT_TRUE(card.confirmationTimer()->isActive());
        EXPECT_EQ(card.confirmationTimer()->interval(), 1200);
        // Called directly in place of waiting out the 1200 ms. It closes the guide and moves the
        // store on from Typing.
        card.finishConfirmation();
        EXPECT_EQ(store->guideRequirement(), std::nullopt);
        EXPECT_NE(store->step(), OnboardingStep::typeForYou);

        // Escape during the pause returns at once and moves nothing.
        answer({ { R::accessibility, S::denied() } });
        store->setStep(OnboardingStep::typeForYou);
        store->enterGuideMode(R::accessibility);
        // Brings back the confirmation pause, this time to be broken off with Escape.
        answer({ { R::accessibility, S::granted() } });
        EXPECT_TRUE(card.showsConfirmation());
        QTest::keyClick(&card, Qt::Key_Escape);
        EXPECT_EQ(store->guideRequirement(), std::nullopt);
        // Stands for a timer that fires late: after Escape it must not move the step.
        card.finishConfirmation();
        EXPECT_EQ(store->step(), OnboardingStep::typeForYou);

        // The speech model's card waits on its package, with the command to copy.
        answer({ { R::speechModel, S::unavailable(LinuxReadiness::notInstalled) } });
        store->setStep(OnboardingStep::hearYou);
        store->enterGuideMode(R::speechModel);
        EXPECT_EQ(card.titleLabel()->text(), u"English (US) speech model"_s);
        EXPECT_EQ(card.commandLabel()->text(), u"sudo apt install pocketsphinx-en-us"_s);
        EXPECT_EQ(card.steps(),
                  QStringList({ u"Install the pocketsphinx-en-us package"_s,
                                u"Quillora notices it without a restart"_s }));
        // The confirmation of the part before must not linger on the new requirement.
        EXPECT_FALSE(card.showsConfirmation());
        Tests::processPendingEvents(); // the new step rows show once the loop has run
        image = card.grab().toImage();
        keepShot(card, image, u"guide-card-speech-model-%1"_s.arg(QLatin1String(lookName(paper))));
        // Leaves the guide, so that the next look starts without one open.
        store->exitGuideMode(false);
        card.hide();
    }
}

// The blocked screen has no default button: Return and Enter, wherever the focus is, press
// neither "Show the folder" nor Quit; each acts on its own click only.
TEST_F(OnboardingGallery, ReturnOnTheBlockedScreenPressesNoButton)
{
    // References and not copies, so the checks after the key presses read the current values.
    const QStringList &revealed = desktopActions.revealed;
    const int &quits = host.quits;
    store->setStep(OnboardingStep::blocked);
    OnboardingView view(*env);
    // Not kept off the display like the other views, since the test needs a window that is really
    // active to give focus to.
    view.resize(1100, 760);
    view.show();
    QApplication::setActiveWindow(&view);
    // Focus and key handling depend on an active window; without this stop the checks for "nothing
    // pressed" could pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto *screen = qobject_cast<BlockedScreen *>(view.screen());
    ASSERT_NE(screen, nullptr);
    // Starts from both buttons and from the view itself. With two keys, each with and without the
    // keypad modifier, that makes 12 presses.
    for (QWidget *focus :
         { static_cast<QWidget *>(screen->primaryButton()),
           static_cast<QWidget *>(screen->quitButton()), static_cast<QWidget *>(&view) }) {
        focus->setFocus(Qt::OtherFocusReason);
        for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
            // Keys go to whatever holds the focus now, as they would from a real keyboard, and to
            // the view when nothing does.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
            QTest::keyClick(target, key);
            QTest::keyClick(target, key, Qt::KeypadModifier);
        }
    }
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_EQ(quits, 0);
    // Looks at the cause as well as the effect: in Qt a default or auto-default push button can be
    // pressed by Enter from a dialog. Other kinds of button have no such property and are passed
    // over.
    for (auto *button : view.findChildren<QAbstractButton *>()) {
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            EXPECT_FALSE(push->isDefault()) << push->text().toStdString();
            EXPECT_FALSE(push->autoDefault()) << push->text().toStdString();
        }
    }
    // Shows that the button does work when clicked, so the empty list above was not due to a dead
    // button.
    screen->primaryButton()->click();
    EXPECT_EQ(revealed, QStringList { u"/opt/quillora"_s });
}
