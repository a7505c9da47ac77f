/*
 * Tests settings pages against live parts of a desktop: another process reading the clipboard, a
 * sound server, a file manager on a session bus and a modal question answered by keys. The fixture
 * prepares stores and owners but leaves opening the window to show(), so that a test can first
 * plug in its own sound input, bus or preferences. The desktop object passes the pages' requests
 * on to those services where a test has supplied them and otherwise falls back on its recording
 * base. Each test then opens its page through the route, acts on it and checks the widgets
 * together with the store, file or process behind them.
 */
#include "support/DesktopDriving.h"
#include "DesktopSession.h"
#include "TargetApplication.h"

#include "app/Engines/Desktop/FileManagerReveal.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/IconButtons.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/ConnectorsSettingsView.h"
#include "app/Settings/Pages/PageBlocks.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/Pages/VoiceCommandsSettingsPage.h"
#include "app/Kit/Buttons.h"
#include "Commands/CommandPreferences.h"
#include "Usage/UsageModel.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppModels.h"
#include "linux/AudioInput/PulseAudioInput.h"
#include "support/FakeFileManager.h"
#include "support/SeededModels.h"
#include "support/SettingsWindow.h"
#include "support/ModalAnswers.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using Tests::shots;
using Tests::xdotool;

// The settings room in a window on the test's display, with the models the pages need.
// The desktop of this test's session: the sound server's inputs and the file manager on the
// session's bus, asked the way the application asks them.
class SessionDesktop final : public Tests::RecordingDesktopActions {
public:
    // Borrowed from the test. While it is null, the device list of the recording base is given
    // instead.
    AudioInput *input = nullptr;
    // Empty until a test connects one; until then a reveal is recorded and goes no further.
    std::optional<QDBusConnection> bus;

    // Asks the input again on each call and keeps nothing, so a page that refreshes sees a changed
    // default or a device that has gone.
    QList<AudioDeviceFacts> inputDevices() const override
    {
        return input ? input->devices() : devices;
    }
    // Records the path first in either case, so the recording holds the request whether or not a
    // bus is there.
    void reveal(const QString &path) override
    {
        RecordingDesktopActions::reveal(path);
        if (bus)
            revealInFileManager(path, *bus);
    }
};

// All requirements are granted here. The stores share one temporary folder, which is also the
// models' data folder, so tests can look for the pages' files in it.
class PagesOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        ASSERT_TRUE(folder.isValid());
        // Without animations, clicks and screenshots do not catch a page in mid-transition.
        Look::setAnimationsEnabled(false);
        std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        runTask(readiness->refreshAll());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
        // The owners hold raw pointers to fixture members, which have to outlive the window.
        owners.desktop = &desktop;
        owners.readiness = readiness.get();
        owners.notes = notes.get();
        // The usage is kept in this file, whose presence or absence the tests below check.
        usage = std::make_unique<UsageModel>(folder.filePath(u"usage.json"_s));
        owners.usage = usage.get();
    }

    // Called by the test and not by SetUp, because the models are made from the owners here:
    // whatever a test puts into the owners has to be there before this call.
    void show()
    {
        AppModels models = seeded.models(owners);
        // Replaces the seeded data folder, so that the privacy page finds the diagnostics log and
        // the usage file in the temporary one.
        models.dataFolder = folder.path();
        settings.emplace(models);
        ASSERT_TRUE(settings->show());
        window = settings->window.get();
        room = settings->room;
        wid = settings->wid;
        xdotool({ u"windowfocus"_s, u"--sync"_s, wid });
        // The result is left unchecked: the test goes on even if the window has not become active
        // after three seconds.
        processEventsUntil([&] { return window->isActiveWindow(); }, std::chrono::seconds(3));
    }

    // Clicks `widget` at `at` (its centre when none), as a user would.
    void click(QWidget *widget, std::optional<QPoint> at = std::nullopt)
    {
        settings->click(widget, at);
    }
    void shoot(const QString &name) { settings->shoot(name); }

    // Declared first and so removed last, once the stores that keep files in it are gone.
    QTemporaryDir folder;
    std::unique_ptr<ReadinessStore> readiness;
    std::unique_ptr<NotesPreferences> notes;
    std::unique_ptr<UsageModel> usage;
    SessionDesktop desktop;
    // The rest of the application's models, on a first run; the test puts its own in place.
    Tests::SeededModels seeded { Tests::SeededModels::State::empty };
    // Starts from the seeded owners and so has to be declared after them; SetUp and the tests
    // replace single entries.
    Tests::SeededModels::Owners owners = seeded.owners();
    // Declared after the stores, the desktop and the seeded models, so that the window is
    // destroyed before them.
    std::optional<Tests::SettingsWindow> settings;
    QWidget *window = nullptr;
    SettingsRoomView *room = nullptr;
    QString wid;
};

} // namespace

// Reads the clipboard from a second process, since reading it back in this one would not show that
// the text can leave the application.
TEST_F(PagesOnTheDesktop, TheCopiedAddressIsWhatAnotherApplicationPastes)
{
    show();
    // Another application on the same display reads the clipboard.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The native X11 interface is null when Qt runs on another platform.
    ASSERT_NE(x11, nullptr);
    const QString program = QCoreApplication::applicationDirPath() + u"/quillora-test-target"_s;
    ASSERT_TRUE(QFile::exists(program)) << "the target application was not built";
    DesktopSession session;
    QProcessEnvironment environment;
    // The target gets the display this application is connected to, so that both see the same
    // clipboard.
    environment.insert(u"DISPLAY"_s, QString::fromLatin1(DisplayString(x11->display())));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess *process = session.spawn(program, {}, environment);
    ASSERT_NE(process, nullptr);
    // Error output stays apart from standard output, so that a warning from the target cannot mix
    // with its answers.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    TargetApplication target(process);

    room->route().open(SettingsPage::connectors);
    auto *page = qobject_cast<ConnectorsSettingsView *>(room->pageView());
    ASSERT_NE(page, nullptr);
    click(page->copyButton());
    // The copied state comes only after the click has passed through the X server, so it is waited
    // for before the target is asked.
    ASSERT_TRUE(processEventsUntil([&] { return page->isShowingCopied(); }));
    shoot(u"connectors-copied"_s);
    // On X11 the text stays with the application that copied it and is handed over on request, so
    // this one has to be running while the target reads.
    const QString pasted = target.ask(u"clipboard"_s);
    // The answer is a bare JSON string, while a document is parsed from an array or object. The
    // brackets make an array of it: "a" becomes ["a"], and the first element is the plain text.
    EXPECT_EQ(QJsonDocument::fromJson("[" + pasted.toUtf8() + "]").array().first().toString(),
              u"http://127.0.0.1:7331/mcp"_s)
        << pasted.toStdString();
    EXPECT_EQ(page->copyButton()->toolTip(), u"Copied"_s);
    // 1.6 s after the click the button asks to copy again.
    ASSERT_TRUE(
        processEventsUntil([&] { return !page->isShowingCopied(); }, std::chrono::seconds(5)));
    EXPECT_EQ(page->copyButton()->toolTip(), u"Copy the address"_s);
}

// Follows one picker through three states: the second input is listed, then becomes the server's
// default, then is chosen and taken away.
TEST_F(PagesOnTheDesktop, TheMicrophoneListFollowsTheSoundServersDefault)
{
    DesktopSession session;
    const QString problem = session.startSoundServer();
    ASSERT_EQ(problem, QString()) << problem.toStdString();
    // Runs pactl in the session, expects exit code 0 and returns the output without its line end.
    // For load-module that output is the module's index, which unload-module needs later.
    const auto pactl = [&](const QStringList &arguments) {
        QByteArray output;
        EXPECT_EQ(session.run(u"pactl"_s, arguments, 5000, &output), 0)
            << arguments.join(u' ').toStdString();
        return output.trimmed();
    };
    // Two inputs by name: the session's own and a second one.
    pactl({ u"load-module"_s, u"module-null-sink"_s, u"sink_name=second_sink"_s });
    // The remapped source sits on the monitor of the null sink, so no sound hardware is needed.
    // Its description is the text the picker shows; its name, second_mic, is the item's data and
    // the value saved.
    const QByteArray second
        = pactl({ u"load-module"_s, u"module-remap-source"_s, u"master=second_sink.monitor"_s,
                  u"source_name=second_mic"_s,
                  u"source_properties=device.description=Second_microphone"_s });
    PulseAudioInput input;
    // Set before show(), so that the page's first list already comes from the sound server.
    desktop.input = &input;
    show();
    room->route().open(SettingsPage::sound);
    auto *page = qobject_cast<SoundSettingsView *>(room->pageView());
    ASSERT_NE(page, nullptr);
    // Item 0 is the system's choice and names the current default in brackets, which is not yet
    // the second input.
    const QString first = page->picker()->itemText(0);
    EXPECT_TRUE(first.startsWith(u"Whatever the system picks ("_s)) << first.toStdString();
    EXPECT_FALSE(first.contains(u"Second_microphone"_s));
    QStringList names;
    for (int i = 0; i < page->picker()->count(); ++i)
        names << page->picker()->itemText(i);
    EXPECT_TRUE(names.contains(u"Second_microphone"_s)) << names.join(u" | "_s).toStdString();

    // The server's default moves while the page shows: the next look names the new one.
    pactl({ u"set-default-source"_s, u"second_mic"_s });
    // Refreshed by hand, so that the test does not depend on when the page would look again by
    // itself.
    page->refresh();
    EXPECT_EQ(page->picker()->itemText(0), u"Whatever the system picks (Second_microphone)"_s);
    shoot(u"sound-default-moved"_s);

    // Chosen, then unplugged: shown as not connected and still chosen.
    const int index = page->picker()->findData(u"second_mic"_s);
    // -1 would mean the input is not listed and 0 is the system's choice, so only a greater index
    // is a real device.
    ASSERT_GT(index, 0);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal
    // is emitted here to stand for that choice.
    Q_EMIT page->picker()->activated(index);
    EXPECT_EQ(notes->settings().microphoneUID, u"second_mic"_s);
    // Unloading the module by its saved index removes the source from the server, as pulling the
    // plug would.
    pactl({ u"unload-module"_s, QString::fromUtf8(second) });
    page->refresh();
    // With the device gone its description is gone too, so the entry shows the saved name instead.
    EXPECT_EQ(page->picker()->currentText(), u"second_mic (not connected)"_s);
    EXPECT_EQ(notes->settings().microphoneUID, u"second_mic"_s);
    shoot(u"sound-unplugged"_s);
}

// A fake file manager on a bus started for the test receives the calls, so both the request and
// the exact address in it can be checked.
TEST_F(PagesOnTheDesktop, ShowInFileManagerAsksTheFileManagerOnTheSessionBus)
{
    DesktopSession session;
    ASSERT_EQ(session.startSessionBus(), QString());
    const QString address = session.environment().value(u"DBUS_SESSION_BUS_ADDRESS"_s);
    // The fake and the application side get separate connections, so the call really travels over
    // the bus.
    QDBusConnection service = QDBusConnection::connectToBus(address, u"file-manager"_s);
    QDBusConnection client = QDBusConnection::connectToBus(address, u"client"_s);
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    // The object is registered before the service name is taken, so that a caller who finds the
    // name also finds the object. Only slots marked scriptable are exported.
    ASSERT_TRUE(service.registerObject(u"/org/freedesktop/FileManager1"_s, &manager,
                                       QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(u"org.freedesktop.FileManager1"_s));
    {
        // The inner scope closes the file, and so writes it out, before the page looks for it.
        QFile log(folder.filePath(u"diag.log"_s));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("line\n");
    }
    desktop.bus = client;
    show();
    room->route().open(SettingsPage::privacy);
    auto *page = qobject_cast<PrivacySettingsPage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    // The history count arrives after the page has opened; waiting for it keeps a half-filled page
    // out of the screenshot.
    ASSERT_TRUE(processEventsUntil([&] { return page->historyCounted(); }));
    shoot(u"privacy"_s);
    // Rows and buttons are found by object name, so renaming them in the page breaks these
    // lookups.
    QWidget *log = page->keptCard()->findChild<QWidget *>(u"kept-diagnostics"_s);
    ASSERT_NE(log, nullptr);
    click(log->findChild<QAbstractButton *>(u"show"_s));
    ASSERT_TRUE(processEventsUntil([&] { return !manager.shown.isEmpty(); }));
    // The file manager is handed file URLs and not plain paths, hence the conversion of the
    // expected value.
    EXPECT_EQ(manager.shown.last(), QUrl::fromLocalFile(folder.filePath(u"diag.log"_s)).toString());
    // A missing usage file: its folder.
    QWidget *usageRow = page->keptCard()->findChild<QWidget *>(u"kept-usage"_s);
    click(usageRow->findChild<QAbstractButton *>(u"show"_s));
    // Waits for a second entry, because the first is still in the list and a mere check for
    // content would pass too early.
    ASSERT_TRUE(processEventsUntil([&] { return manager.shown.size() == 2; }));
    EXPECT_EQ(manager.shown.last(), QUrl::fromLocalFile(folder.path()).toString());
    service.unregisterService(u"org.freedesktop.FileManager1"_s);
}

TEST_F(PagesOnTheDesktop, TheEraseQuestionAnsweredWithTheKeys)
{
    // One record before the page opens creates the usage file, so there is one day to show and
    // something to erase.
    usage->record(12, 3.0, QDateTime::currentDateTime());
    show();
    room->route().open(SettingsPage::privacy);
    auto *page = qobject_cast<PrivacySettingsPage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    // Looks the button up anew on each call, so no pointer is kept across a change of the page.
    // Gives null when the row or the button is missing or the button has been hidden.
    const auto eraseButton = [&] {
        QWidget *row = page->keptCard()->findChild<QWidget *>(u"kept-usage"_s);
        QAbstractButton *button = row ? row->findChild<QAbstractButton *>(u"erase"_s) : nullptr;
        return button && !button->isHidden() ? button : nullptr;
    };
    ASSERT_NE(eraseButton(), nullptr);
    // The question is modal: its own loop answers it with a key once it is the active window.
    const auto answerWith = [&](const QString &key) {
        // The handler runs later, when the question opens, so it holds its own copy of the key.
        // The returned flag tells that it has begun.
        return whenModal([key](QWidget *box) {
            box->grab().save(shots() + u"/desktop-privacy-erase-question.png"_s);
            const QString window = QString::number(box->winId());
            // Becomes null when the box is deleted, so the check below never touches a dead
            // widget.
            QPointer<QWidget> open(box);
            // A key sent before the box has the focus can be lost, so it is sent again until the
            // box is closed or gone.
            tryUntil(
                [&] {
                    xdotool({ u"key"_s, u"--window"_s, window, key });
                },
                [&open] { return !open || !open->isVisible(); });
        });
    };
    // The answer is armed before the click, because the question runs a loop of its own while it
    // is open. The click is repeated until the handler has begun, in case one does not get
    // through.
    const auto ask = [&](const QString &key) {
        const auto begun = answerWith(key);
        tryUntil([&] { click(eraseButton()); }, [&] { return *begun; });
    };
    ask(u"Escape"_s);
    // The outcome is checked only after the question has closed.
    ASSERT_TRUE(processEventsUntil([] { return QApplication::activeModalWidget() == nullptr; },
                                   std::chrono::seconds(5)));
    EXPECT_TRUE(QFile::exists(folder.filePath(u"usage.json"_s))) << "Escape changes nothing";
    // Entry 2 is the usage: the single record above reads as one day, and still does after Escape.
    EXPECT_EQ(page->kept()[2].state, u"1 day"_s);

    ask(u"Return"_s);
    ASSERT_TRUE(processEventsUntil([] { return QApplication::activeModalWidget() == nullptr; },
                                   std::chrono::seconds(5)));
    EXPECT_FALSE(QFile::exists(folder.filePath(u"usage.json"_s))) << "Return erases";
    EXPECT_EQ(page->kept()[2].state, u"Nothing counted yet"_s);
    // With nothing left to erase the button is no longer offered, so the lookup gives null.
    EXPECT_EQ(eraseButton(), nullptr);
    shoot(u"privacy-erased"_s);
}

// Goes from the switch to the stepper, checking the preferences after each click and the saved
// file at the end.
TEST_F(PagesOnTheDesktop, VoiceCommandsAreTurnedOnAndTunedByClicks)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    // These preferences take the place of the seeded ones, which works only before show().
    owners.commands = &preferences;
    show();
    room->route().open(SettingsPage::voiceCommands);
    auto *page = qobject_cast<VoiceCommandsSettingsPage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    // On the switch itself, at the row's leading end.
    click(page->enabledSwitch(), QPoint(12, page->enabledSwitch()->height() / 2));
    ASSERT_TRUE(processEventsUntil([&] { return preferences.settings().isEnabled; }));
    // Lets the page take in the switch's change before the stepper is clicked.
    processPendingEvents();
    click(page->stepper()->upButton());
    // Compared exactly: one step has to give the same double as the literal 0.1, not a value that
    // is merely close.
    ASSERT_TRUE(processEventsUntil([&] { return preferences.settings().settleDelay == 0.1; }));
    EXPECT_EQ(page->stepper()->label()->text(), u"0.10 s"_s);
    // A new store reads the same folder, so the delay has to come through writing and reading
    // unchanged.
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().settleDelay, 0.1);
    click(page->restoreButton());
    shoot(u"voice-commands"_s);
}
