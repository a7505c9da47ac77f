#include "WindowFixture.h"

#include "app/History/HistoryRoom.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Fade.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Shell/MainMenu.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppModels.h"
#include "support/ManualAnimationClock.h"
#include "support/SeededModels.h"
#include "app/Shell/RoomTransition.h"
#include "app/Shell/ShellView.h"
#include "app/Kit/WindowShell.h"
#include "app/Shell/TextResponder.h"
#include "Shell/WindowFrame.h"
#include "Storage/PreferenceFile.h"
#include "Base/FilesTestHooks.h"
#include "app/Shell/TrayMenu.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <atomic>

using namespace Quillora;
using namespace Quillora::WindowTests;
using namespace Qt::StringLiterals;

TEST_F(WindowFixture, TheWindowIsMadeOnItsFirstPresentAndShowsTheRoomsOnlyPastTheGate)
{
    AppShell &app = make();
    EXPECT_EQ(app.window(), nullptr) << "starting makes no window";
    app.present();
    ASSERT_NE(app.window(), nullptr);
    EXPECT_TRUE(app.window()->isVisible());
    EXPECT_EQ(app.window()->face(), MainWindow::Face::shell);
    EXPECT_EQ(app.window()->minimumSize(), QSize(1120, 640));
    EXPECT_TRUE(readiness->isWindowVisible());
    EXPECT_FALSE(app.window()->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(app.shellView(), nullptr);
    EXPECT_EQ(app.shellView()->host().currentRoom(), Room::home);
    MainWindow *first = app.window();
    app.window()->close();
    app.present();
    EXPECT_EQ(app.window(), first) << "closing only hides the one window";
}

TEST_F(WindowFixture, EntryPointsFollowTheGate)
{
    struct Case {
        const char *name;
        bool account;
        bool completed;
        std::function<void(AppShell &)> enter;
        OnboardingStep step;
        Room room;
        MainWindow::Face face;
        std::optional<Requirement> focused;
    };
    const std::vector<Case> cases = {
        { "settings without an account", false, true,
          [](AppShell &a) { a.showSettings(Requirement::microphone); }, OnboardingStep::signIn,
          Room::notes, MainWindow::Face::onboarding, std::nullopt },
        { "settings before onboarding is complete", true, false,
          [](AppShell &a) { a.showSettings(Requirement::microphone); }, OnboardingStep::allSet,
          Room::settings, MainWindow::Face::onboarding, Requirement::microphone },
        { "repair with everything done", true, true,
          [](AppShell &a) { a.showSettings(Requirement::accessibility); }, OnboardingStep::allSet,
          Room::settings, MainWindow::Face::shell, Requirement::accessibility },
        { "Settings… signed in", true, true, [](AppShell &a) { a.openSettingsFromMenu(); },
          OnboardingStep::allSet, Room::settings, MainWindow::Face::shell, std::nullopt },
        { "Settings… before onboarding", true, false, [](AppShell &a) { a.openSettingsFromMenu(); },
          OnboardingStep::welcome, Room::notes, MainWindow::Face::onboarding, std::nullopt },
        { "onboarding again when complete", true, true, [](AppShell &a) { a.showOnboarding(); },
          OnboardingStep::welcome, Room::notes, MainWindow::Face::onboarding, std::nullopt },
        { "New Note", true, true, [](AppShell &a) { a.newNote(); }, OnboardingStep::allSet,
          Room::notes, MainWindow::Face::shell, std::nullopt },
        { "the pill's notebook end", true, true, [](AppShell &a) { a.openLastNoteForWriting(); },
          OnboardingStep::allSet, Room::notes, MainWindow::Face::shell, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setValue(u"dev.brackwater.quillora.room"_s, u"notes"_s);
        account = c.account;
        AppShell &app = make(c.completed);
        readiness->setHasAccount(c.account);
        c.enter(app);
        ASSERT_NE(app.window(), nullptr);
        EXPECT_TRUE(app.window()->isVisible());
        EXPECT_EQ(readiness->step(), c.step);
        EXPECT_EQ(app.models().shell().room(), c.room);
        EXPECT_EQ(app.window()->face(), c.face);
        EXPECT_EQ(readiness->focusedRequirement(), c.focused);
        shell.reset();
    }
}

TEST_F(WindowFixture, SignInAndSignOutMoveTheGate)
{
    preferences.setValue(u"dev.brackwater.quillora.room"_s, u"notes"_s);
    AppShell &app = make();
    app.present();
    EXPECT_EQ(app.window()->face(), MainWindow::Face::shell);

    account = false;
    app.reevaluateAccountGate();
    EXPECT_FALSE(readiness->hasAccount());
    EXPECT_EQ(readiness->step(), OnboardingStep::signIn);
    EXPECT_EQ(app.models().shell().room(), Room::home);
    EXPECT_EQ(preferences.value(u"dev.brackwater.quillora.room"_s), QJsonValue(u"home"_s));
    EXPECT_EQ(app.window()->face(), MainWindow::Face::onboarding);

    // Signing in from the sign-in step lands on all set when onboarding was completed before.
    account = true;
    app.reevaluateAccountGate();
    EXPECT_EQ(readiness->step(), OnboardingStep::allSet);
    EXPECT_EQ(app.window()->face(), MainWindow::Face::shell);

    // Any other step only learns of the account.
    readiness->setStep(OnboardingStep::hearYou);
    app.reevaluateAccountGate();
    EXPECT_EQ(readiness->step(), OnboardingStep::hearYou);
}

TEST_F(WindowFixture, APlainLaunchShowsOnboardingUntilItIsComplete)
{
    make(false).presentIfReady();
    ASSERT_NE(shell->window(), nullptr) << "onboarding not complete: the window shows it";
    EXPECT_EQ(shell->window()->face(), MainWindow::Face::onboarding);
    make(true).presentIfReady();
    ASSERT_NE(shell->window(), nullptr);
    EXPECT_EQ(shell->window()->face(), MainWindow::Face::shell);
    make(true, false).presentIfReady();
    ASSERT_NE(shell->window(), nullptr);
    EXPECT_EQ(readiness->step(), OnboardingStep::blocked);
    EXPECT_EQ(shell->window()->face(), MainWindow::Face::onboarding);
}

TEST_F(WindowFixture, ADamagedInstallLeadsEverySettingsEntryToTheBlockedStep)
{
    const std::vector<std::pair<const char *, std::function<void(AppShell &)>>> entries = {
        { "repair", [](AppShell &a) { a.showSettings(Requirement::microphone); } },
        { "Settings…", [](AppShell &a) { a.openSettingsFromMenu(); } },
    };
    for (const auto &[name, enter] : entries) {
        SCOPED_TRACE(name);
        AppShell &app = make(true, false);
        enter(app);
        ASSERT_NE(app.window(), nullptr);
        EXPECT_EQ(readiness->step(), OnboardingStep::blocked);
        EXPECT_EQ(app.window()->face(), MainWindow::Face::onboarding);
        shell.reset();
    }
}

TEST_F(WindowFixture, NewNoteReachesTheNotesRoomOnceAndNeverLoopsWithoutIt)
{
    AppShell &app = make();
    app.newNote(); // nobody answers "newNote:" in the notes room yet
    EXPECT_EQ(app.models().shell().room(), Room::notes);
    int made = 0;
    app.models().actions().addRoomAction(Room::notes, MenuCommand::newNote,
                                         { [&made] { ++made; }, {}, {} });
    app.models().shell().go(Room::home);
    app.newNote();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(app.models().shell().room(), Room::notes);
}

TEST_F(WindowFixture, CloseIsRefusedWithABeepWhileARoomSaysNoAndTheFirstClosePulses)
{
    AppShell &app = make();
    QSignalSpy pulses(&app, &AppShell::menuBarPulse);
    app.present();
    app.models().shell().go(Room::notes);
    rooms[Room::notes]->closable = false;
    EXPECT_FALSE(app.window()->close());
    EXPECT_TRUE(app.window()->isVisible());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(pulses.count(), 0);
    EXPECT_EQ(rooms[Room::notes]->closings, 0) << "a refused close saves nothing";
    rooms[Room::notes]->closable = true;
    EXPECT_TRUE(app.window()->close());
    EXPECT_FALSE(app.window()->isVisible());
    EXPECT_EQ(rooms[Room::notes]->closings, 1) << "the page's draft is saved as the window closes";
    EXPECT_EQ(rooms[Room::home]->closings, 1);
    EXPECT_FALSE(readiness->isWindowVisible());
    app.present();
    app.window()->close();
    EXPECT_EQ(pulses.count(), 1) << "one pulse a run";
    EXPECT_TRUE(WindowFrame::decode(*preferences.value(WindowFrame::key.toString())));
}

TEST_F(WindowFixture, TheTitleFollowsTheRoomAndTheNote)
{
    AppShell &app = make();
    app.present();
    EXPECT_EQ(app.window()->windowTitle(), u"Quillora"_s);
    app.models().shell().go(Room::notes);
    EXPECT_EQ(app.window()->windowTitle(), u"Shopping list"_s);
    rooms[Room::notes]->title = u"Groceries"_s;
    Q_EMIT rooms[Room::notes]->titleForWindowChanged();
    EXPECT_EQ(app.window()->windowTitle(), u"Groceries"_s);
    app.models().shell().go(Room::style);
    EXPECT_EQ(app.window()->windowTitle(), u"Quillora"_s);
}

TEST_F(WindowFixture, GuideModeMakesAFloatingCardOnEveryDesktopAndPutsTheWindowBack)
{
    AppShell &app = make();
    app.present();
    Tests::ManualAnimationClock frames;
    const QRect before = app.window()->geometry();
    readiness->enterGuideMode(Requirement::accessibility);
    EXPECT_TRUE(app.isGuideMode());
    EXPECT_EQ(app.window()->face(), MainWindow::Face::guide);
    // Once the window has moved.
    frames.advance(220);
    EXPECT_EQ(app.window()->size(), QSize(360, 230));
    EXPECT_TRUE(app.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(hints.onAllDesktops.value(app.window()->winId()));
    readiness->exitGuideMode(true);
    EXPECT_FALSE(app.isGuideMode());
    EXPECT_EQ(app.window()->face(), MainWindow::Face::shell);
    frames.advance(220);
    EXPECT_EQ(app.window()->geometry(), before);
    EXPECT_FALSE(app.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(hints.onAllDesktops.value(app.window()->winId()));
    EXPECT_EQ(app.window()->minimumSize(), QSize(1120, 640));

    // Closing the window ends guide mode without confirmation.
    readiness->enterGuideMode(Requirement::microphone);
    app.window()->close();
    EXPECT_FALSE(readiness->guideRequirement());
    EXPECT_FALSE(app.isGuideMode());
}

// Into guide mode and out again the window moves on the animation clock, moved by hand: it
// starts where it stood, is between its frames halfway, has not arrived a millisecond early and
// arrives on time, 0.22 s or 0.132 s under reduce motion; with the animations off it jumps.
TEST_F(WindowFixture, GuideModeMovesTheWindowForItsTime)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    const QRect before = window->geometry();
    const QSize card(360, 230);
    const auto between
        = [](int value, int a, int b) { return value > std::min(a, b) && value < std::max(a, b); };
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced" : "full");
        Look::apply(true, DisplayOptions { .reduceMotion = reduce });
        const int ms = reduce ? 132 : 220;
        Tests::ManualAnimationClock frames;
        for (const bool entering : { true, false }) {
            SCOPED_TRACE(entering ? "in" : "out");
            const QSize from = entering ? before.size() : card;
            const QSize to = entering ? card : before.size();
            if (entering)
                readiness->enterGuideMode(Requirement::accessibility);
            else
                readiness->exitGuideMode(false);
            frames.advance(0);
            EXPECT_EQ(window->size(), from);
            frames.advance(ms / 2);
            EXPECT_TRUE(between(window->width(), from.width(), to.width())) << window->width();
            EXPECT_TRUE(between(window->height(), from.height(), to.height()));
            // The room's least size comes back only once the window has grown to its frame.
            EXPECT_EQ(window->minimumSize(), card);
            frames.advance(ms - ms / 2 - 1);
            // On the settling curve the last millisecond moves the window by less than a pixel:
            // the move itself says whether it is done.
            EXPECT_EQ(app.guideMotion()->state(), QAbstractAnimation::Running)
                << "a millisecond early";
            frames.advance(1);
            EXPECT_EQ(window->size(), to);
            EXPECT_EQ(app.guideMotion()->state(), QAbstractAnimation::Stopped);
        }
        EXPECT_EQ(window->geometry(), before);
        EXPECT_EQ(window->minimumSize(), QSize(1120, 640));
    }
    Look::apply(true, DisplayOptions {});
    Look::setAnimationsEnabled(false);
    const auto restore = qScopeGuard([] { Look::setAnimationsEnabled(true); });
    Tests::ManualAnimationClock frames;
    readiness->enterGuideMode(Requirement::accessibility);
    EXPECT_EQ(window->size(), card);
    readiness->exitGuideMode(false);
    EXPECT_EQ(window->geometry(), before);
}

namespace {

// Counts the paints of one widget and everything inside it.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *watched)
        : m_watched(watched)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(object);
            if (widget == m_watched || m_watched->isAncestorOf(widget))
                ++paints;
        }
        return false;
    }

private:
    QWidget *m_watched;
};

} // namespace

// The frames of a change of room are pictures: neither the room nor the field beneath is painted
// again until the fade ends, and a second change while one fades shows its room at once. The
// fade starts from the room the window shows: its picture is the window's own pixels, so the
// room left is not painted again on the way to the first frame.
TEST_F(WindowFixture, AFadeRepaintsNoRoomAndASecondChangeDuringItShowsAtOnce)
{
    Look::setAnimationsEnabled(true);
    AppShell &app = make();
    app.present();
    ShellView *view = app.shellView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    QApplication::processEvents();

    RoomView *left = view->host().currentView();
    ASSERT_NE(left, nullptr);
    {
        PaintCounter paints(left);
        app.models().shell().go(Room::notes);
        EXPECT_EQ(paints.paints, 0) << "the room left was painted again for the fade";
    }
    RoomTransition &transition = view->transition();
    ASSERT_TRUE(transition.isRunning());
    QApplication::processEvents();
    {
        PaintCounter beneath(&view->host());
        PaintCounter field(&view->field());
        PaintCounter frames(&transition);
        for (int ms : { 40, 80, 120, 160 }) {
            transition.animation()->setCurrentTime(ms);
            QApplication::processEvents();
        }
        EXPECT_GT(frames.paints, 0) << "the fade drew no frame";
        EXPECT_EQ(beneath.paints, 0) << "a frame repainted the room";
        EXPECT_EQ(field.paints, 0) << "a frame repainted the field";
    }

    app.models().shell().go(Room::history);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_FALSE(transition.isVisible());
    EXPECT_EQ(view->host().currentRoom(), Room::history);
    app.models().shell().go(Room::home);
    EXPECT_TRUE(transition.isRunning()) << "the next change fades again";
}

// A change of room only moves which rail row is current: the rows stay the widgets they were,
// so nothing of the rail is made, polished or laid out again on the frame the user waits for,
// and a row keeps the keyboard focus the user gave it.
TEST_F(WindowFixture, AChangeOfRoomRestatesTheRailRowsInPlace)
{
    AppShell &app = make();
    app.present();
    ShellView *view = app.shellView();
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    const QList<RailRow *> rows = view->chrome().rows();
    ASSERT_FALSE(rows.isEmpty());
    const auto rowOf = [&](Room room) -> RailRow * {
        for (RailRow *row : rows) {
            if (row->item().id == Rooms::rawValue(room))
                return row;
        }
        return nullptr;
    };
    RailRow *style = rowOf(Room::style);
    ASSERT_NE(style, nullptr);
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(app.models().shell().room(), Room::style);
    EXPECT_EQ(view->chrome().rows(), rows) << "the rail's rows were made afresh";
    for (RailRow *row : rows) {
        EXPECT_EQ(row->item().progress == RailItem::Progress::Current, row == style)
            << row->item().id.toStdString();
    }
    EXPECT_EQ(app.window()->focusWidget(), style);
}

// The window has no sign-in of its own: signed out, every opening shows the onboarding's sign-in
// step, which waits for the user's press (the onboarding screens' own tests, and the wired
// window's menus test, check that no browser opens by itself).
TEST_F(WindowFixture, OpeningOrClosingTheWindowSignedOutShowsTheSignInStepEachTime)
{
    account = false;
    AppShell &app = make();
    app.reevaluateAccountGate();
    app.presentIfReady();
    EXPECT_EQ(app.window()->face(), MainWindow::Face::onboarding);
    for (int opening = 0; opening < 3; ++opening) {
        app.present();
        EXPECT_EQ(readiness->step(), OnboardingStep::signIn);
        EXPECT_EQ(app.window()->face(), MainWindow::Face::onboarding);
        app.window()->close();
        QApplication::processEvents();
    }
    account = true;
    app.reevaluateAccountGate();
    app.present();
    EXPECT_NE(readiness->step(), OnboardingStep::signIn);
}

TEST_F(WindowFixture, AHandedOverStartupIdActivatesTheWindowOnceOnItsLaunchsBehalf)
{
    AppShell &app = make();
    app.setStartupId("launcher-42_TIME1234");
    app.present();
    ASSERT_EQ(hints.activations.size(), 1);
    EXPECT_EQ(hints.activations.front().first, app.window()->winId());
    EXPECT_EQ(hints.activations.front().second, QByteArray("launcher-42_TIME1234"));
    app.present();
    EXPECT_EQ(hints.activations.size(), 1) << "an id serves one launch";
}

TEST_F(WindowFixture, SearchNotesFromAnotherRoomOpensTheNotesRoomAndHistoryKeepsItsOwn)
{
    AppShell &app = make();
    WindowActions &actions = app.models().actions();
    int notesSearches = 0;
    int historySearches = 0;
    actions.addRoomAction(Room::notes, MenuCommand::searchAllNotes,
                          { [&] { ++notesSearches; }, {}, {} });
    actions.addRoomAction(Room::history, MenuCommand::searchAllNotes,
                          { [&] { ++historySearches; }, {}, {} });
    app.models().shell().setRoom(Room::history);
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(historySearches, 1);
    EXPECT_EQ(app.models().shell().room(), Room::history);
    app.models().shell().setRoom(Room::home);
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(notesSearches, 1);
    EXPECT_EQ(app.models().shell().room(), Room::notes);
    ASSERT_NE(app.window(), nullptr);
    EXPECT_TRUE(app.window()->isVisible());
}

// The wired window: rooms from the registry, the menu bar from the table. Search Notes chosen in
// the history room puts the keyboard in the history's own search field and stays in history.
TEST_F(WindowFixture, SearchNotesInTheRealHistoryRoomFocusesItsSearchField)
{
    make();
    shell.reset();
    Tests::SeededModels seeded;
    const AppModels app = seeded.models();
    // The window's rooms go before the models they were made with.
    const auto dropShell = qScopeGuard([this] { shell.reset(); });
    HistoryRoom *history = nullptr;
    AppShell::Parts deps
        = parts([&app, &history](Room room, WindowModels &window, QWidget *parent) {
              RoomView *view = RoomRegistry::makeRoom(room, app, window, parent);
              if (auto *made = qobject_cast<HistoryRoom *>(view))
                  history = made;
              return view;
          });
    account = true;
    deps.hints = &hints;
    shell = std::make_unique<AppShell>(std::move(deps), faces);
    shell->present();
    ASSERT_NE(shell->window(), nullptr);
    shell->models().shell().go(Room::history);
    ASSERT_NE(history, nullptr);
    history->searchField()->setText(u"invoice"_s);
    history->searchField()->clearFocus();
    ASSERT_NE(shell->window()->focusWidget(), history->searchField());
    QAction *search = shell->window()->menuBar()->findChild<QAction *>(
        MenuCommands::name(MenuCommand::searchAllNotes));
    ASSERT_NE(search, nullptr);
    search->trigger();
    EXPECT_EQ(shell->models().shell().room(), Room::history);
    EXPECT_EQ(shell->window()->focusWidget(), history->searchField());
    EXPECT_EQ(history->searchField()->text(), u"invoice"_s);
}

// "Add to Dictionary" from anywhere: the entry is made at once, but the room only shows once
// onboarding is complete; before that the window shows onboarding and the word waits.
TEST_F(WindowFixture, TheWordsRouteShowsItsRoomOnlyAfterOnboarding)
{
    for (const bool completed : { false, true }) {
        SCOPED_TRACE(completed ? "onboarding complete" : "onboarding not complete");
        QTemporaryDir words;
        WordsModel model(words.path(), std::make_shared<ManualClock>());
        WordsRoute route(model);
        wordsRoute = &route;
        AppShell &app = make(completed);
        route.addToDictionary(u"Tarnwick"_s);
        ASSERT_NE(app.window(), nullptr) << "the route presents the window either way";
        EXPECT_TRUE(app.window()->isVisible());
        ASSERT_EQ(model.list().vocabulary.size(), 1);
        EXPECT_EQ(model.list().vocabulary.first().phrase, u"Tarnwick"_s);
        if (completed) {
            EXPECT_EQ(app.window()->face(), MainWindow::Face::shell);
            EXPECT_EQ(readiness->step(), OnboardingStep::allSet);
            EXPECT_EQ(app.models().shell().room(), Room::dictionary);
        } else {
            EXPECT_EQ(app.window()->face(), MainWindow::Face::onboarding);
            EXPECT_NE(app.models().shell().room(), Room::dictionary);
            EXPECT_TRUE(route.focus().has_value()) << "the word waits for its room";
        }
        shell.reset();
    }
}

// The key tap and what is wrong with the keys are not followed between installs: each time the
// window is presented, the shortcuts model reads them again, so the window never shows a key
// source as missing once it runs (nor the other way round).
TEST_F(WindowFixture, EveryPresentationRepublishesTheKeys)
{
    KeyPath path(std::make_shared<ManualClock>(), Environment());
    path.tapFailed(u"No X11 session"_s, false);
    ShortcutsModel model;
    model.attach(&path);
    ASSERT_FALSE(model.isTapLive());
    ASSERT_TRUE(model.diagnosis());
    shortcuts = &model;
    AppShell &window = make();

    // The key source came up after the model last looked.
    path.tapStarted(u"X11 record"_s, true);
    EXPECT_FALSE(model.isTapLive());
    QSignalSpy live(&model, &ShortcutsModel::isTapLiveChanged);
    window.present();
    EXPECT_TRUE(model.isTapLive());
    EXPECT_FALSE(model.diagnosis());
    EXPECT_EQ(live.size(), 1);

    // Presented again with nothing changed: nobody is told anything.
    window.present();
    EXPECT_EQ(live.size(), 1);

    // It went again; the next entry to the window, whichever, shows it.
    path.tapFailed(u"The X server went away"_s, false);
    window.showSettings();
    EXPECT_FALSE(model.isTapLive());
    EXPECT_TRUE(model.diagnosis());
}
