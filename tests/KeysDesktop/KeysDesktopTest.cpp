#include "support/DesktopDriving.h"
#include "DesktopSession.h"
#include "XTargetWindow.h"

#include "Base/Clock.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "app/KeyRecorder/ShortcutRecorderView.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/KeysSettingsPage.h"
#include "app/Settings/SettingsRoomView.h"
#include "SettingsRoom/SettingsRoute.h"
#include "app/Shell/AppModels.h"
#include "support/SeededModels.h"
#include "support/SettingsWindow.h"
#include "Shortcuts/ShortcutStore.h"
#include "linux/DesktopShortcuts/DesktopShortcuts.h"
#include "linux/Keys/X11KeyTap.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::shots;

constexpr KeyCode rightControl = 62, rightOption = 61, letterA = 0, returnKey = 36, escape = 53,
                  letterQ = 12, leftControl = 59, space = 49;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// Waits for what the test expects; the limit only ends a test whose event never comes, and is
// generous because a loaded machine delivers a key through the X server and the tap late.
bool pumpUntil(const std::function<bool()> &done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        Tests::processPendingEvents(1);
        if (done())
            return true;
        QThread::msleep(5);
    }
    return done();
}

void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

// The keys page in a settings room on the test's display, wired to the real key tap as the
// application wires it: the tap feeds the key path, the key path arms and reports, the shortcut
// files are written in a private data folder.
class KeysOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        ASSERT_TRUE(folder.isValid());
        display = qgetenv("DISPLAY");
        // Each test starts from the plain US layout the display came with.
        run(u"setxkbmap"_s, { u"us"_s });
        Look::setAnimationsEnabled(false);
        appearance = std::make_unique<Appearance>(desktop, themes);
        probe = FakeReadinessProbe::allGranted();
    }

    void TearDown() override
    {
        settings.reset();
        window = nullptr;
        model.reset();
        if (tap)
            tap->stop();
        path.reset();
        tap.reset();
        run(u"setxkbmap"_s, { u"us"_s });
    }

    // `desktop` is where the desktop's own shortcuts are read, as the application reads them at
    // start; none knows of no shortcut.
    void startKeys(const QString &dataFolder, QHash<QString, QString> env = {},
                   SystemHotkeysSource *desktop = nullptr)
    {
        files = std::make_unique<ShortcutFileStore>(dataFolder);
        tap = std::make_unique<X11KeyTap>(display);
        ASSERT_TRUE(tap->availability().available) << tap->availability().reason.toStdString();
        path = std::make_unique<KeyPath>(Clock::system(), Environment(std::move(env)));
        KeyPath *keys = path.get();
        X11KeyTap *source = tap.get();
        tap->setHandler([keys](const RawKeyEvent &event) { return keys->handle(event); });
        QObject::connect(keys, &KeyPath::bindingsChanged, source,
                         [source](const BindingSet &bindings) {
                             KeyCodeSet codes;
                             for (ShortcutAction action : allShortcutActions) {
                                 const KeyCodeSet more = bindings[action].allKeycodes();
                                 codes.insert(more.begin(), more.end());
                             }
                             source->setSwallowableKeys(codes);
                         });
        QObject::connect(
            keys, &KeyPath::storedBindingsChanged, keys,
            [this](const BindingSet &stored) { writes.append(files->saveBindings(stored)); });
        QObject::connect(keys, &KeyPath::triggered, keys,
                         [this](DictationTrigger trigger) { triggers.append(trigger); });
        tap->setClock(keys->clock());
        keys->setHeldKeysReader([source] { return source->heldKeys(); });
        if (desktop)
            keys->setSystemHotkeys(desktop->readSystemHotkeys());
        keys->load(files->load());
        ASSERT_EQ(tap->start(), ActionResult::ok);
        keys->tapStarted(u"X11 record"_s, tap->canSuppress());
        model = std::make_unique<ShortcutsModel>();
        model->attach(keys);
        poster = std::make_unique<X11KeystrokePoster>(display);
        ASSERT_TRUE(poster->isAvailable());
    }

    void showRoom()
    {
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        Tests::runTask(readiness->refreshAll());
        Tests::SeededModels::Owners owners = seeded.owners();
        owners.readiness = readiness.get();
        owners.themes = &themes;
        owners.shortcuts = model.get();
        settings.emplace(seeded.models(owners), QSize(984, 900), u"desktop-keys-"_s);
        window = settings->window.get();
        room = settings->room;
        quit = new QAction(u"Quit"_s, window);
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        quit->setShortcutContext(Qt::ApplicationShortcut);
        window->addAction(quit);
        ASSERT_TRUE(settings->show());
        // The main window tells the store it is on screen; from then on it polls.
        readiness->windowDidAppear();
        wid = QString::number(window->winId());
        focusWindow();
        room->route().open(SettingsPage::keys);
        ASSERT_TRUE(pumpUntil([&] { return page() != nullptr; }));
        pump(100);
    }

    void focusWindow()
    {
        run(u"xdotool"_s, { u"windowactivate"_s, u"--sync"_s, wid });
        run(u"xdotool"_s, { u"windowfocus"_s, u"--sync"_s, wid });
        pumpUntil([&] { return window->isActiveWindow(); }, 3000);
        pump(50);
    }

    KeysSettingsPage *page() const { return qobject_cast<KeysSettingsPage *>(room->pageView()); }
    ShortcutRecorderView *row(int i) const { return page()->recorders().at(i); }

    void click(QWidget *widget)
    {
        // A window the pointer has not entered yet may take the first press as its activation.
        focusWindow();
        const QPoint centre = widget->mapTo(window, widget->rect().center());
        ASSERT_TRUE(run(u"xdotool"_s,
                        { u"mousemove"_s, u"--window"_s, wid, QString::number(centre.x()),
                          QString::number(centre.y()), u"click"_s, u"1"_s }));
    }
    // One key through XTest, as a keyboard sends it; the tap hears it a moment later.
    void press(KeyCode code, bool down)
    {
        ASSERT_TRUE(poster->press(code, down));
        pump(60);
    }

    // Clicks the row's well, presses and lets go of right Ctrl, and waits for the row's verdict.
    void recordRightControl(ShortcutRecorderView *recorder)
    {
        click(recorder->well());
        ASSERT_TRUE(pumpUntil([&] { return recorder->isCapturing(); }));
        press(rightControl, true);
        press(rightControl, false);
        ASSERT_TRUE(pumpUntil([&] {
            return recorder->state().kind == RecorderState::Kind::judged;
        })) << recorder->wellText().toStdString();
    }

    // Holds `key` while `other` has the focus: a dictation begins with the press and ends with the
    // release, and a letter typed afterwards reaches `other`, not the settings window.
    void holdDictatesIn(Tests::XTargetWindow &other, KeyCode key)
    {
        triggers.clear();
        press(key, true);
        EXPECT_TRUE(pumpUntil([&] { return !triggers.isEmpty(); }));
        press(key, false);
        ASSERT_TRUE(pumpUntil([&] { return triggers.size() >= 2; }));
        EXPECT_EQ(triggers.first(), DictationTrigger::beginDictation);
        EXPECT_EQ(triggers.last(), DictationTrigger::endDictation);
        press(letterA, true);
        press(letterA, false);
        EXPECT_TRUE(pumpUntil([&] { return other.typed().contains(u"a↓"_s); }))
            << other.typed().join(u' ').toStdString();
    }

    void shoot(const QString &name) { settings->shoot(name); }

    QJsonObject savedFile() const
    {
        QFile file(files->folder() + u"/shortcuts.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir folder;
    QByteArray display;
    MemoryPreferenceStore preferences;
    ThemeStore themes { preferences };
    FakeDesktopSettings desktop;
    std::unique_ptr<Appearance> appearance;
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> readiness;
    std::unique_ptr<ShortcutFileStore> files;
    std::unique_ptr<X11KeyTap> tap;
    std::unique_ptr<KeyPath> path;
    std::unique_ptr<ShortcutsModel> model;
    std::unique_ptr<X11KeystrokePoster> poster;
    // The rest of the application's models, for the settings room.
    Tests::SeededModels seeded;
    std::optional<Tests::SettingsWindow> settings;
    QWidget *window = nullptr;
    SettingsRoomView *room = nullptr;
    QAction *quit = nullptr;
    QString wid;
    QList<bool> writes;
    QList<DictationTrigger> triggers;
};

} // namespace

// Click the well, press and release right Ctrl, hold it: the ring fills, the key is live at once
// in another application and is in shortcuts.json.
TEST_F(KeysOnTheDesktop, ANewPushToTalkKeyIsRecordedAndWorksAtOnceElsewhere)
{
    startKeys(folder.path());
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    click(ptt->well());
    ASSERT_TRUE(pumpUntil([&] { return ptt->isCapturing(); }));
    EXPECT_EQ(ptt->wellText(), u"Press the keys"_s);
    shoot(u"listening"_s);
    press(rightControl, true);
    press(rightControl, false);
    ASSERT_TRUE(pumpUntil([&] { return ptt->state().kind == RecorderState::Kind::judged; }))
        << ptt->wellText().toStdString();
    EXPECT_EQ(ptt->wellKeys(), QStringList { u"right Ctrl"_s });
    press(rightControl, true);
    // The ring fills while the key is held. A loaded machine may hold the test past the ring's
    // middle, or past its end, between two looks: the recording is then already confirmed.
    ASSERT_TRUE(
        pumpUntil([&] { return ptt->ring()->progress() > 0.3 || !model->recordingAction(); }));
    if (model->recordingAction()) {
        shoot(u"confirming"_s);
        EXPECT_LT(ptt->ring()->progress(), 1.0);
    }
    ASSERT_TRUE(pumpUntil([&] { return !model->recordingAction(); }));
    press(rightControl, false);
    EXPECT_EQ(model->bindings()[ShortcutAction::pushToTalk].keys(),
              KeySet { KeyRef::modifier(Modifier::control, KeySide::right) });
    ASSERT_FALSE(writes.isEmpty());
    EXPECT_TRUE(writes.last());
    const QJsonObject file = savedFile();
    EXPECT_TRUE(QJsonDocument(file).toJson(QJsonDocument::Compact).contains("right-control"))
        << QJsonDocument(file).toJson().toStdString();
    EXPECT_FALSE(ptt->isTicking());
    shoot(u"recorded"_s);

    // Another application has the focus; holding the new key dictates there at once, and what
    // the user types still reaches it.
    Tests::XTargetWindow other(display);
    pump(200);
    holdDictatesIn(other, rightControl);
    // The proof line says the key just fired.
    focusWindow();
    EXPECT_TRUE(ptt->proofLabel()->text().startsWith(u"Live. "_s));
    EXPECT_NE(ptt->proofLabel()->text(), u"Live. Not used yet"_s);
}

// On GNOME, whose key-binding settings hold Super+Space for switching the input source:
// recording Super+Space for push to talk warns in GNOME's own words, and names no other system's
// features.
TEST_F(KeysOnTheDesktop, RecordingAKeyGnomeUsesNamesGnomesAction)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.path() + u"/.config"_s;
    ASSERT_TRUE(QDir().mkpath(config + u"/glib-2.0/settings"_s));
    QFile keyfile(config + u"/glib-2.0/settings/keyfile"_s);
    ASSERT_TRUE(keyfile.open(QIODevice::WriteOnly));
    keyfile.write("[org/gnome/desktop/wm/keybindings]\n"
                  "switch-input-source=['<Super>space']\n");
    keyfile.close();
    LinuxSystemHotkeysSource gnome(Environment({ { u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s },
                                                 { u"HOME"_s, home.path() },
                                                 { u"XDG_CONFIG_HOME"_s, config },
                                                 { u"GSETTINGS_BACKEND"_s, u"keyfile"_s } }));
    startKeys(folder.path(), {}, &gnome);
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    click(ptt->well());
    ASSERT_TRUE(pumpUntil([&] { return ptt->isCapturing(); }));
    constexpr KeyCode leftSuper = 55;
    press(leftSuper, true);
    press(space, true);
    press(space, false);
    press(leftSuper, false);
    ASSERT_TRUE(pumpUntil([&] { return ptt->state().kind == RecorderState::Kind::judged; }))
        << ptt->wellText().toStdString();
    const QString said = ptt->messageLabel()->text();
    EXPECT_TRUE(said.startsWith(u"This is also GNOME's “Switch input source”."_s))
        << said.toStdString();
    for (const char *elsewhere : { "Siri", "Spotlight", "emoji", "Mac" })
        EXPECT_FALSE(said.contains(QLatin1String(elsewhere))) << said.toStdString();
    shoot(u"desktop-shortcut"_s);
    ptt->stop();
}

// The user clicks the push-to-talk well and goes to another application: a recorder still
// listening stops there, and so does a judgement still waiting for its confirmation. Push to talk
// held in the other window dictates, the keys typed there reach it, and nothing was recorded.
TEST_F(KeysOnTheDesktop, ARecorderLeftForAnotherApplicationGivesTheKeysBack)
{
    startKeys(folder.path());
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    struct Case {
        const char *name;
        std::function<void()> open;
        RecorderState::Kind left;
    };
    const Case cases[] = {
        { "listening",
          [&] {
              click(ptt->well());
              ASSERT_TRUE(pumpUntil([&] { return ptt->isCapturing(); }));
          },
          RecorderState::Kind::rest },
        { "a judgement waiting", [&] { recordRightControl(ptt); }, RecorderState::Kind::judged },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const qsizetype saves = writes.size();
        ASSERT_NO_FATAL_FAILURE(row.open());
        ASSERT_TRUE(model->recordingAction());
        Tests::XTargetWindow other(display);
        ASSERT_TRUE(pumpUntil([&] { return !window->isActiveWindow(); }));
        EXPECT_TRUE(pumpUntil([&] { return !model->recordingAction(); }));
        EXPECT_FALSE(ptt->isCapturing());
        EXPECT_EQ(ptt->state().kind, row.left);

        ASSERT_NO_FATAL_FAILURE(holdDictatesIn(other, rightOption));
        EXPECT_EQ(model->bindings(), BindingSet::defaults());
        EXPECT_EQ(writes.size(), saves) << "the bindings were saved";
    }
}

// The window goes while a row is recording (the application quits with the keys page open): the
// row hands the keys back as it hides, without making widgets in a window being torn down.
TEST_F(KeysOnTheDesktop, AWindowClosedWhileARowRecordsHandsTheKeysBack)
{
    startKeys(folder.path());
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    ASSERT_NO_FATAL_FAILURE(recordRightControl(ptt));
    settings.reset();
    window = nullptr;
    pump(50);
    EXPECT_FALSE(model->recordingAction());
}

// While a row records, keys are the recorder's: Return does not press the focused button, Ctrl+Q
// does not quit, the live push-to-talk key starts nothing; Escape cancels. Afterwards all of them
// work again.
TEST_F(KeysOnTheDesktop, WhileARowRecordsNoKeyActsOnTheApplicationOrABinding)
{
    startKeys(folder.path());
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    QSignalSpy quits(quit, &QAction::triggered);
    QSignalSpy resets(page()->resetButton(), &QAbstractButton::clicked);
    const auto record = [&] {
        click(ptt->well());
        ASSERT_TRUE(pumpUntil([&] { return ptt->isCapturing(); }));
        page()->resetButton()->setFocus();
        pump(50);
    };
    const auto judged = [&] {
        return pumpUntil([&] { return ptt->state().kind == RecorderState::Kind::judged; });
    };
    triggers.clear();

    record();
    press(returnKey, true);
    press(returnKey, false);
    ASSERT_TRUE(judged());
    // The row still owns the keys while its refusal shows.
    press(space, true);
    press(space, false);
    EXPECT_EQ(resets.count(), 0) << "a key pressed the focused button while recording";

    record();
    press(leftControl, true);
    press(letterQ, true);
    press(letterQ, false);
    press(leftControl, false);
    ASSERT_TRUE(judged());
    EXPECT_EQ(quits.count(), 0) << "Ctrl+Q quit while recording";

    record();
    press(rightOption, true);
    pump(400);
    press(rightOption, false);
    ASSERT_TRUE(judged());
    EXPECT_TRUE(triggers.isEmpty()) << "the live push-to-talk key fired while recording";

    record();
    press(escape, true);
    press(escape, false);
    ASSERT_TRUE(pumpUntil([&] { return !ptt->isCapturing(); }));
    EXPECT_EQ(ptt->state().kind, RecorderState::Kind::rest);
    EXPECT_FALSE(model->recordingAction());
    EXPECT_EQ(model->bindings()[ShortcutAction::pushToTalk],
              BindingSet::defaults()[ShortcutAction::pushToTalk]);
    shoot(u"cancelled"_s);

    press(rightOption, true);
    pump(400);
    press(rightOption, false);
    EXPECT_TRUE(pumpUntil([&] { return triggers.size() >= 2; }));
    page()->resetButton()->setFocus();
    press(space, true);
    press(space, false);
    EXPECT_TRUE(pumpUntil([&] { return resets.count() == 1; }));
}

// With a German layout AltGr is no modifier to Qt; the display server still says it is held, so
// a recording begun with it down waits for it to be let go.
TEST_F(KeysOnTheDesktop, AltGrHeldUnderAGermanLayoutIsWaitedFor)
{
    ASSERT_TRUE(run(u"setxkbmap"_s, { u"de"_s }));
    startKeys(folder.path());
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    press(rightOption, true);
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier, Qt::NoModifier);
    click(ptt->well());
    ASSERT_TRUE(pumpUntil([&] { return ptt->recording() != nullptr; }));
    EXPECT_EQ(ptt->state().kind, RecorderState::Kind::waitingForRelease);
    EXPECT_EQ(ptt->wellText(), u"Let go first."_s);
    shoot(u"let-go-first"_s);
    press(rightOption, false);
    EXPECT_TRUE(pumpUntil([&] { return ptt->state().kind == RecorderState::Kind::listening; }));
    press(escape, true);
    press(escape, false);
    EXPECT_TRUE(pumpUntil([&] { return !ptt->isCapturing(); }));
}

// With Accessibility and Input Monitoring both missing there is one fault row; granting the first
// replaces it within a poll; "Fix in Permissions" lands on the permissions page, focused.
TEST_F(KeysOnTheDesktop, OneFaultRowFollowsThePollAndLeadsToPermissions)
{
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    probe->set(Requirement::inputMonitoring, RequirementStatus::denied());
    startKeys(folder.path());
    showRoom();
    ASSERT_EQ(page()->notices().size(), 1u);
    EXPECT_EQ(page()->notices().front().requirement, Requirement::accessibility);
    shoot(u"faults"_s);
    probe->set(Requirement::accessibility, RequirementStatus::granted());
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !page()->notices().empty()
                && page()->notices().front().requirement == Requirement::inputMonitoring;
        },
        15000));
    EXPECT_EQ(page()->notices().size(), 1u);
    TextButton *fix
        = page()->noticeButton(u"fault-"_s + requirementTitle(Requirement::inputMonitoring));
    ASSERT_TRUE(fix);
    QSignalSpy fixed(fix, &QAbstractButton::clicked);
    shoot(u"fault-replaced"_s);
    click(fix);
    ASSERT_TRUE(pumpUntil([&] { return room->route().page() == SettingsPage::permissions; }))
        << "clicked " << fixed.count() << " focus "
        << int(readiness->focusedRequirement().value_or(Requirement::polishEngine));
    EXPECT_EQ(readiness->focusedRequirement(), Requirement::inputMonitoring);
}

// shortcuts.json cannot be written: the new key is still armed for this run, and the write
// failure is reported rather than hidden.
TEST_F(KeysOnTheDesktop, AnUnwritableBindingsFileStillArmsTheKeyForTheRun)
{
    // A data folder below a plain file can never be made, whoever runs the test.
    QFile blocker(folder.path() + u"/blocker"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startKeys(folder.path() + u"/blocker/Quillora"_s);
    showRoom();
    ShortcutRecorderView *ptt = row(0);
    ASSERT_NO_FATAL_FAILURE(recordRightControl(ptt));
    press(rightControl, true);
    ASSERT_TRUE(pumpUntil([&] { return !model->recordingAction(); }));
    press(rightControl, false);
    ASSERT_FALSE(writes.isEmpty());
    EXPECT_FALSE(writes.last());
    EXPECT_EQ(model->bindings()[ShortcutAction::pushToTalk].keys(),
              KeySet { KeyRef::modifier(Modifier::control, KeySide::right) });
    Tests::XTargetWindow other(display);
    pump(200);
    triggers.clear();
    press(rightControl, true);
    pump(400);
    press(rightControl, false);
    EXPECT_TRUE(pumpUntil([&] { return triggers.size() >= 2; }));
}

// The recorder's messages reach assistive technology from the window's live region while the focus
// stays on the well. Qt's accessibility bridge only works with an accessibility bus present when
// the program starts, so the test runs again as a child of a session that has one.
TEST_F(KeysOnTheDesktop, TheRecordersMessagesAreSpokenFromTheLiveRegion)
{
    if (qEnvironmentVariableIsEmpty("QUILLORA_KEYS_ON_ACCESSIBILITY_BUS")) {
        Tests::DesktopSession session;
        const QString why = session.startAccessibilityBus();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        QProcessEnvironment environment = session.environment();
        environment.insert(u"QUILLORA_KEYS_ON_ACCESSIBILITY_BUS"_s, u"1"_s);
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"DISPLAY"_s, QString::fromLocal8Bit(display));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    { u"--gtest_filter=KeysOnTheDesktop.TheRecordersMessagesAre*"_s });
        ASSERT_TRUE(child.waitForFinished(90000));
        const QByteArray output = child.readAll();
        // A crash's code is its signal.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
            << "the child ended on signal " << child.exitCode() << "\n"
            << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[       OK ]")) << output.toStdString();
        EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
        return;
    }
    startKeys(folder.path());
    showRoom();
    ASSERT_TRUE(QAccessible::isActive()) << "the accessibility bridge is not on";
    static QStringList spoken;
    spoken.clear();
    // Spoken: a live region coming on screen with its words.
    QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() != QAccessible::ObjectShow)
            return;
        if (QAccessibleInterface *face = event->accessibleInterface();
            face && face->role() == QAccessible::Notification)
            spoken.append(face->text(QAccessible::Name));
    });
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
    ShortcutRecorderView *ptt = row(0);
    ASSERT_NO_FATAL_FAILURE(recordRightControl(ptt));
    const QString verdict = ptt->messageLabel()->text();
    press(escape, true);
    press(escape, false);
    ASSERT_GE(spoken.size(), 2);
    EXPECT_EQ(spoken[0], u"Press the keys"_s);
    // The verdict the row shows is the one spoken.
    EXPECT_EQ(spoken[1], verdict);
    EXPECT_EQ(Accessibility::liveRegion(ptt->window(), Accessibility::Politeness::polite)
                  ->accessibleName(),
              spoken.last());
}
