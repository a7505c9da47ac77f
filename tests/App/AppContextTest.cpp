#include "app/AppContext.h"
#include "support/ScriptedWindowModels.h"
#include "app/Shell/DesktopActions.h"
#include "support/RegistryViews.h"
#include "support/ScriptedDialogs.h"
#include "fake/FakePlatform.h"

#include "Base/AsyncStream.h"
#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Engines/Coordinator/RecordingRetry.h"
#include "Hotkeys/KeyPath.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notes/NotesPreferences.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Kit/KeyCaps.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "StyleRoom/StyleModel.h"
#include "Style/StyleSettingsStore.h"
#include "Interface/PreferenceStore.h"
#include "Onboarding/ReadinessStore.h"
#include "DesktopSession.h"
#include "History/HistoryStore.h"
#include "Recordings/KeptRecordings.h"
#include "SettingsRoom/SettingsRoute.h"
#include "app/History/HistoryRoom.h"
#include "app/Kit/Buttons.h"
#include "app/Notebook/NoteListModel.h"
#include "app/Notebook/NoteListView.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/WindowModels.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "Service/QuilloraSession.h"
#include "Shortcuts/ShortcutStore.h"
#include "Account/AccountStore.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/Strings.h"
#include "Service/QuilloraAccountSummary.h"
#include "app/Shell/TrayMenu.h"
#include "app/Wiring/Onboarding.h"
#include "app/Wiring/WindowRoot.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillViewModel.h"
#include "support/FakeFileManager.h"
#include "support/RunTask.h"
#include "support/ScriptedTranscriber.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QMenu>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// A session always stored, and the desktop's own dialogs.
struct SignedIn {
    const bool always = true;
    Tests::FlagTokenStore tokens { always };
    DesktopDialogs dialogs;
};

// What main() hands the window for a signed-in user: rooms made through the registry.
AppShell::Parts signedInShell(AppContext &context, const AppModels &models,
                              PreferenceStore &preferences, SignedIn &user)
{
    return AppShell::Parts {
        .readiness = context.parts().readiness,
        .preferences = preferences,
        .themes = models.themes,
        .wordsRoute = models.wordsRoute,
        .shortcuts = models.shortcuts,
        .tokens = user.tokens,
        .makeRoom =
            [&models](Room room, WindowModels &windowModels, QWidget *parent) {
                return RoomRegistry::makeRoom(room, models, windowModels, parent);
            },
        .hints = nullptr,
        .dialogs = user.dialogs,
    };
}

// A small context: a temporary folder, a manual clock, the fake platform, a counting transcriber
// and no polisher.
class AppContextTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppContext::Options options;
        options.clock = clock;
        options.dataFolder = folder.path();
        options.environment = Environment({ { u"QUILLORA_DIAG"_s, u"1"_s } });
        options.platform = fake.platform();
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        options.transcriberFactory = transcribers.factory();
        options.polishWithService = false;
        options.installIsSane = installIsSane;
        options.showsTray = showsTray;
        options.showsPill = showsPill;
        options.fileManagerBus = fileManagerBus;
        context = std::make_unique<AppContext>(std::move(options));
    }

    void advance(double seconds)
    {
        for (int step = 0; step < 10; ++step) {
            clock->advance(seconds / 10);
            Tests::processPendingEvents();
        }
    }

    // A notes folder of the test's own holding one note, "letter.md"; its path.
    QString notesWithALetter()
    {
        const QString notes = folder.filePath(u"notes"_s);
        EXPECT_TRUE(QDir().mkpath(notes));
        QFile note(notes + u"/letter.md"_s);
        EXPECT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("Meet me at the quay at noon.\n");
        return notes;
    }

    // What the integrity check said of the installation, before the context is made.
    bool installIsSane = true;
    // The context makes and wires a tray of its own.
    bool showsTray = false;
    // The context makes and wires the floating pill.
    bool showsPill = false;
    // The bus the context's desktop asks the file manager on; the process's own when empty.
    QString fileManagerBus;
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    FakePlatform fake;
    // Back ends that open at once; they count the sessions opened.
    Tests::ScriptedTranscribers transcribers;
    std::unique_ptr<AppContext> context;
};

TEST_F(AppContextTest, OwnsOneOfEverythingOnTheGivenFolderClockAndPlatform)
{
    EXPECT_EQ(context->parts().clock, clock);
    EXPECT_EQ(context->parts().dataFolder, folder.path());
    EXPECT_EQ(context->parts().platform.keyEvents.get(), fake.keyEvents.get());
    EXPECT_EQ(context->parts().session.network(), &context->parts().network);
    EXPECT_EQ(context->parts().session.baseURL(), QUrl(u"http://127.0.0.1:9"_s));
    EXPECT_FALSE(context->parts().session.isSignedIn());
    // The diagnostics log of this context writes into its folder.
    EXPECT_TRUE(DiagnosticsLog::isEnabled());
    EXPECT_EQ(DiagnosticsLog::filePath(), folder.filePath(u"diag.log"_s));
    EXPECT_TRUE(fake.keyEvents->isStarted());
    // Every store works in the given folder: the first start writes the default shortcuts there.
    EXPECT_EQ(context->parts().shortcuts.folder(), folder.path());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(u"shortcuts.json"_s)));
    EXPECT_EQ(context->parts().tray, nullptr) << "a context shows a tray only when asked";
}

// The interface language is the context's: the account's language at launch reaches it, and the
// application wears it.
TEST_F(AppContextTest, TheAccountsLanguageAtLaunchBecomesTheContextsInterfaceLanguage)
{
    EXPECT_EQ(context->parts().interfaceLanguage.locale(), InterfaceLocale::English);
    context->parts().account.takeLaunchSummary(QuilloraAccountSummary::fromJson(
        R"({"account":{"email":"sam@example.com","emailVerified":true,"locale":"de-AT",)"
        R"("displayName":"Sam"}})"));
    EXPECT_EQ(context->parts().interfaceLanguage.locale(), InterfaceLocale::German);
    EXPECT_EQ(Strings::current(), InterfaceLocale::German);
    context->parts().interfaceLanguage.setLocale(InterfaceLocale::English);
}

// The application as main() joins it: the context with its pill and tray, then the window's side.
class WiredApplicationTest : public AppContextTest {
protected:
    WiredApplicationTest()
    {
        showsTray = true;
        showsPill = true;
    }
};

// Every join a dictation needs is made by the roots themselves: none of the pill's or the
// notebook end's is left for a caller to fill in. Before the window's side exists the notebook
// slot is empty; the window's side plugs its end in and takes it out when it goes.
TEST_F(WiredApplicationTest, NoJoinOfTheDictationIsLeftUnset)
{
    Coordinator &coordinator = context->parts().coordinator;
    EXPECT_EQ(context->parts().notebookSlot.end(), nullptr);
    {
        const std::unique_ptr<Wiring::WindowRoot> root = context->makeWindowRoot(nullptr);
        Wiring::WindowRoot &window = *root;
        EXPECT_EQ(context->parts().notebookSlot.end(), &window.notebookEnd());
        ASSERT_NE(context->parts().pill, nullptr);

        // The pill follows what the coordinator writes of the dictation.
        coordinator.status().setState(DictationState::listening());
        EXPECT_EQ(context->parts().pill->model()->state, PillState::listening());
        coordinator.status().setHandsFree(true);
        EXPECT_TRUE(context->parts().pill->handsFree());
        coordinator.status().setState(DictationState::idle());
        coordinator.status().setHandsFree(false);
        advance(3.0);

        // The notebook end makes the window's notebook the first time a dictation needs it.
        EXPECT_EQ(window.shell().models().notebook(), nullptr);
        EXPECT_FALSE(window.notebookEnd().editorHasFocus());
        EXPECT_FALSE(window.notebookEnd().beginStreamingCapture(QDateTime::currentDateTimeUtc()))
            << "no page is open to take live words";
        EXPECT_EQ(window.shell().models().notebook(), nullptr);
    }
    EXPECT_EQ(context->parts().notebookSlot.end(), nullptr);
}

class TrayContextTest : public AppContextTest {
protected:
    TrayContextTest() { showsTray = true; }
};

// The root makes and wires the application's tray: it follows the updates at once, and once the
// main window's controller is attached the tray pulses with its menu bar and its entries lead to
// the window.
TEST_F(TrayContextTest, TheRootsTrayIsWiredAndFollowsTheWindowOnceAttached)
{
    TrayMenu *tray = context->parts().tray;
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->updateEntry()->text(), u"Check for Updates…"_s);
    EXPECT_FALSE(context->parts().entries.hasWindow());

    MemoryPreferenceStore preferences;
    const AppModels models = context->models();
    OnboardingWiring faces(models, context->parts().practice, context->parts().onboardingProviders);
    SignedIn user;
    AppShell shell(signedInShell(*context, models, preferences, user), faces);
    context->attachWindow(shell);
    EXPECT_TRUE(context->parts().entries.hasWindow());
    EXPECT_FALSE(tray->isPulsing());
    Q_EMIT shell.menuBarPulse();
    EXPECT_TRUE(tray->isPulsing());
    EXPECT_TRUE(shell.models().actions().state(MenuCommand::checkForUpdates).isHandled);
}

TEST_F(AppContextTest, KeysFromThePlatformDriveTheDictation)
{
    const KeyCode pushToTalk
        = *context->parts().keyPath.bindings()[ShortcutAction::pushToTalk].allKeycodes().begin();
    EXPECT_TRUE(fake.keyEvents->swallowableKeys().contains(pushToTalk));

    QSignalSpy states(&context->parts().dictation, &DictationController::stateChanged);
    EXPECT_FALSE(context->parts().dictationKeyState.isKeyDown());
    fake.keyEvents->inject({ pushToTalk, RawKeyEvent::Phase::down, clock->uptime(), false });
    advance(1.0);
    EXPECT_EQ(transcribers.sessionsStarted(), 1);
    EXPECT_TRUE(context->parts().dictationKeyState.isKeyDown())
        << "the key caps sink while the key is held";
    ASSERT_GE(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).value<DictationState>(), DictationState::listening());

    fake.keyEvents->inject({ pushToTalk, RawKeyEvent::Phase::up, clock->uptime(), false });
    advance(1.0);
    EXPECT_FALSE(context->parts().dictationKeyState.isKeyDown());
    ASSERT_GE(states.count(), 3);
    EXPECT_EQ(states.last().at(0).value<DictationState>(), DictationState::idle());
}

// The log says that the key source started and what it can do, and every press of a bound key.
// A dictation reads the notes settings, words, snippets and style their owners hold now, never
// the files: an edit the words model kept after its write failed counts, and a settings file
// changed behind its owner's back does not.
TEST_F(AppContextTest, ADictationReadsWhatTheOwnersHoldNotTheFiles)
{
    WordsModel &words = context->parts().wordsModel;
    Files::Internal::setBeforeRenameHook(
        [](const QString &) { throw Files::FileError(u"disk full"_s); });
    words.addWord(u"Tarnwick"_s);
    words.addSnippet(u"my address"_s, u"1 Main Street"_s);
    words.addCorrection(u"cubernetes"_s, u"Kubernetes"_s);
    words.flushWrites();
    Files::Internal::setBeforeRenameHook({});
    ASSERT_TRUE(words.dictionaryWriteError());
    ASSERT_TRUE(words.snippetWriteError());

    NotesSettings notes = context->parts().notesPreferences.settings();
    ASSERT_TRUE(notes.playsDictationCues);
    notes.playsDictationCues = false;
    context->parts().notesPreferences.setSettings(notes);
    context->parts().styleModel.setRegister(StyleRegister::formal, StyleCategory::everythingElse);
    ASSERT_FALSE(context->parts().notesPreferences.lastWriteError());
    ASSERT_FALSE(context->parts().styleModel.writeError());
    notes.playsDictationCues = true;
    NotesSettingsStore(folder.path()).save(notes);
    StyleSettingsStore(folder.path()).save(StyleSettings::defaults());

    FrontApplication front;
    front.bundleID = u"org.example.editor"_s;
    front.name = u"Editor"_s;
    fake.workspace->setFrontApplication(front);
    Coordinator &coordinator = context->parts().coordinator;
    coordinator.beginDictation(false);
    advance(1.0);
    ASSERT_TRUE(coordinator.isDictating());
    EXPECT_TRUE(fake.sounds->plays().empty()) << "the cues were turned off";
    ASSERT_EQ(transcribers.requests.size(), 1U);
    const SessionRequest &request = transcribers.requests.back();
    EXPECT_EQ(request.style.category, StyleCategory::everythingElse);
    EXPECT_EQ(request.style.style, StyleRegister::formal);
    EXPECT_EQ(request.context.dictionary,
              (QStringList { u"Tarnwick"_s, u"Kubernetes"_s, u"my address"_s }));
    EXPECT_EQ(coordinator.correctPolished(u"We run cubernetes."_s), u"We run Kubernetes."_s);
    coordinator.cancelDictation();
    advance(1.0);
}

TEST_F(AppContextTest, TheKeySourceAndTheBoundKeysAreInTheLog)
{
    const KeyCode pushToTalk
        = *context->parts().keyPath.bindings()[ShortcutAction::pushToTalk].allKeycodes().begin();
    fake.keyEvents->inject({ pushToTalk, RawKeyEvent::Phase::down, clock->uptime(), false });
    advance(0.5);
    fake.keyEvents->inject({ pushToTalk, RawKeyEvent::Phase::up, clock->uptime(), false });
    advance(0.5);
    QFile file(folder.filePath(u"diag.log"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains(u" event tap · X11 record · can suppress\n"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u" key · "_s + QString::number(pushToTalk) + u" DOWN"_s));
    EXPECT_TRUE(log.contains(u" key · "_s + QString::number(pushToTalk) + u" up"_s));
    EXPECT_TRUE(context->parts().keyPath.lastFired().count(ShortcutAction::pushToTalk));
}

// An installation the integrity check found damaged: the dictation key shows the onboarding at its
// blocked step and starts nothing, held or hands-free from the pill.
class DamagedInstallTest : public AppContextTest {
protected:
    DamagedInstallTest() { installIsSane = false; }
};

TEST_F(DamagedInstallTest, TheDictationKeyShowsTheBlockedStepInsteadOfStartingADictation)
{
    MemoryPreferenceStore preferences;
    const AppModels models = context->models();
    OnboardingWiring faces(models, context->parts().practice, context->parts().onboardingProviders);
    SignedIn user;
    AppShell shell(signedInShell(*context, models, preferences, user), faces);
    context->attachWindow(shell);
    EXPECT_EQ(context->parts().readiness.step(), OnboardingStep::blocked);
    // The window comes forward at the blocked step, over the rooms it would otherwise show.
    const auto showsTheBlockedStep = [&] {
        return shell.window() && shell.window()->isVisible() && !shell.isShowingShell()
            && context->parts().readiness.step() == OnboardingStep::blocked;
    };

    const KeyCode pushToTalk
        = *context->parts().keyPath.bindings()[ShortcutAction::pushToTalk].allKeycodes().begin();
    QSignalSpy states(&context->parts().dictation, &DictationController::stateChanged);
    fake.keyEvents->inject({ pushToTalk, RawKeyEvent::Phase::down, clock->uptime(), false });
    advance(1.0);
    EXPECT_TRUE(showsTheBlockedStep());
    EXPECT_EQ(transcribers.sessionsStarted(), 0);
    EXPECT_FALSE(context->parts().dictationKeyState.isKeyDown());
    fake.keyEvents->inject({ pushToTalk, RawKeyEvent::Phase::up, clock->uptime(), false });
    advance(1.0);

    shell.window()->hide();
    context->parts().coordinator.beginDictation(true);
    advance(1.0);
    EXPECT_TRUE(showsTheBlockedStep());
    EXPECT_EQ(transcribers.sessionsStarted(), 0);
    EXPECT_EQ(states.count(), 0);
    EXPECT_FALSE(context->parts().coordinator.isDictating());
}

TEST_F(AppContextTest, TheDiagnosticsLogGoesWithTheContext)
{
    context.reset();
    EXPECT_FALSE(DiagnosticsLog::isEnabled());
}

} // namespace

// The sign-in gate reads the stored session afresh: an empty or damaged session file is no
// account (the sign-in step), never a crash; a sound one is an account.
TEST_F(AppContextTest, AnEmptyOrDamagedSessionFileIsNoAccount)
{
    const QString session = folder.filePath(u"session.json"_s);
    const auto write = [&session](const QByteArray &bytes) {
        QFile file(session);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    EXPECT_FALSE(context->hasStoredAccount());
    write("");
    EXPECT_FALSE(context->hasStoredAccount());
    write("{ \"accessToken\": ");
    EXPECT_FALSE(context->hasStoredAccount());
    write(R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAt":900000000})");
    EXPECT_TRUE(context->hasStoredAccount());
}

// The root hands the registries its own owners, and they make every room and every settings
// page as the real view over them; a words route request from one room brings the window, made
// as the application makes it, to the room it names.
TEST_F(AppContextTest, TheRootsModelsMakeEveryRealRoomAndPageAndTheWordsRouteMovesTheWindow)
{
    const AppModels models = context->models();
    EXPECT_EQ(&models.desktop, &context->parts().desktop);
    EXPECT_EQ(&models.readiness, &context->parts().readiness);
    EXPECT_EQ(&models.notesPreferences, &context->parts().notesPreferences);
    EXPECT_EQ(&models.languages, &context->parts().languages);
    EXPECT_EQ(&models.commands, &context->parts().commands);
    EXPECT_EQ(&models.themes, &context->parts().themes);
    EXPECT_EQ(&models.words, &context->parts().wordsModel);
    EXPECT_EQ(&models.wordsRoute, &context->parts().wordsRoute);
    EXPECT_EQ(&models.history, &context->parts().history);
    EXPECT_EQ(&models.keptRecordings, &context->parts().keptRecordings);
    EXPECT_EQ(&models.account, &context->parts().account);
    EXPECT_EQ(&models.dictationKey, &context->parts().dictationKey);
    EXPECT_EQ(&models.shortcuts, &context->parts().shortcutsModel);
    EXPECT_EQ(&models.style, &context->parts().styleModel);
    EXPECT_EQ(&models.stylePreviews, &context->parts().stylePreviews);
    EXPECT_EQ(&models.updates, &context->parts().updates);
    EXPECT_EQ(&models.keptRecordingsRetry,
              static_cast<KeptRecordingsRetry *>(&context->parts().recordingRetry));
    EXPECT_EQ(models.dataFolder, context->parts().dataFolder);

    // The notes room's notebook over a folder of this test's own.
    const QString notes = folder.filePath(u"notes"_s);
    ASSERT_TRUE(QDir().mkpath(notes));
    ASSERT_TRUE(models.notesPreferences.setRoot(notes));
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    QWidget holder;
    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = RoomRegistry::makeRoom(room, models, window, &holder);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->room(), room);
        EXPECT_EQ(QByteArray(view->metaObject()->className()), Tests::roomViewClass(room));
        delete view;
    }
    for (const SettingsPage page : allSettingsPages) {
        SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
        std::unique_ptr<SettingsPageView> view(
            SettingsPages::entry(page)->make(models, window, nullptr));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->page(), page);
        EXPECT_EQ(QByteArray(view->metaObject()->className()), Tests::pageViewClass(page));
        EXPECT_TRUE(SettingsPages::value(page, models).has_value());
    }

    context->parts().readiness.progress().hasCompletedOnboarding = true;
    OnboardingWiring faces(models, context->parts().practice, context->parts().onboardingProviders);
    SignedIn user;
    AppShell shell(signedInShell(*context, models, preferences, user), faces);
    context->parts().wordsRoute.addToDictionary(u"  Tarnwick "_s);
    EXPECT_EQ(shell.models().shell().room(), Room::dictionary);
    EXPECT_EQ(context->parts().wordsModel.list().vocabulary.first().phrase, u"Tarnwick"_s);
    context->parts().wordsRoute.makeSnippet(u"12 Quay Street"_s);
    EXPECT_EQ(shell.models().shell().room(), Room::snippets);
}

namespace {

FrontApplication runningApplication(const QString &bundleID, const QString &name)
{
    FrontApplication app;
    app.bundleID = bundleID;
    app.name = name;
    app.windowClass = name;
    return app;
}

} // namespace

// The notes room made from the root's models names the application the last dictation was typed
// into, and sends the page's selection there through the dictation's own inserter; once that
// application has quit the command reads "Send to Last App" and nothing is typed.
TEST_F(AppContextTest, TheNotesRoomSendsItsSelectionToTheApplicationLastDictatedInto)
{
    const FrontApplication self = runningApplication(u"dev.brackwater.quillora"_s, u"Quillora"_s);
    const FrontApplication editor = runningApplication(u"org.example.editor"_s, u"Editor"_s);
    fake.workspace->setRunningApplications({ self, editor });
    fake.workspace->setFrontApplication(editor);
    fake.focusedElement->setText(QString(), 0);
    // What the last dictation went through.
    ASSERT_TRUE(context->parts().coordinator.inserter().insert(u"Dear Sam, "_s));
    fake.workspace->setFrontApplication(self);

    const QString notes = notesWithALetter();
    const AppModels models = context->models();
    ASSERT_TRUE(models.notesPreferences.setRoot(notes));
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    QWidget holder;
    auto *room = qobject_cast<NotebookRoom *>(
        RoomRegistry::makeRoom(Room::notes, models, window, &holder));
    ASSERT_NE(room, nullptr);
    window.actions().setCurrentRoom(Room::notes);
    room->activate();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 1; }));
    room->model().setSelection(room->model().notes().first().id);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->textView() != nullptr; }));

    const MenuCommand send = MenuCommand::sendSelectionToLastApp;
    EXPECT_EQ(window.actions().state(send).title, u"Send Selection to Editor"_s);
    EXPECT_FALSE(window.actions().state(send).isEnabled) << "nothing is selected on the page";

    NoteBodyTextView *page = room->textView();
    const QString text = page->toPlainText();
    const qsizetype at = text.indexOf(u"the quay"_s);
    ASSERT_GE(at, 0) << text.toStdString();
    QTextCursor cursor = page->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + 8), QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);
    ASSERT_TRUE(window.actions().state(send).isEnabled);
    ASSERT_TRUE(window.actions().trigger(send));
    EXPECT_EQ(fake.workspace->activations(), QStringList { editor.bundleID.value() });
    advance(0.5);
    EXPECT_EQ(fake.focusedElement->text(), u"Dear Sam, the quay"_s);

    // The editor quits: the command names no application, and a send that was already on its
    // way types nothing.
    fake.workspace->setRunningApplications({ self });
    fake.workspace->setFrontApplication(self);
    EXPECT_EQ(window.actions().state(send).title, u"Send to Last App"_s);
    EXPECT_FALSE(window.actions().state(send).isEnabled);
    models.desktop.sendText(editor.bundleID.value(), u"late"_s);
    advance(2);
    EXPECT_EQ(fake.focusedElement->text(), u"Dear Sam, the quay"_s);
    EXPECT_TRUE(fake.keystrokes->posted().empty());
    delete room;
}

namespace {

// The context's desktop asks a file manager of the test's own, on a private session bus; the
// history's database is not one, so the history room offers to show it in the file manager.
class WiredDesktopJoins : public AppContextTest {
protected:
    void SetUp() override
    {
        const QString whyNot = desktopSession.startSessionBus();
        ASSERT_TRUE(whyNot.isEmpty()) << whyNot.toStdString();
        fileManagerBus = desktopSession.environment().value(u"DBUS_SESSION_BUS_ADDRESS"_s);
        bus.emplace(QDBusConnection::connectToBus(fileManagerBus, u"wired-file-manager"_s));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(bus->registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager,
                                        QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(bus->registerService(u"org.freedesktop.FileManager1"_s));
        QFile broken(folder.filePath(HistoryStore::filename()));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a database");
        broken.close();
        AppContextTest::SetUp();
        window.emplace(preferences);
    }
    void TearDown() override
    {
        window.reset();
        context.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(u"wired-file-manager"_s);
    }

    // A room as the window's registry makes it from the root's models.
    template<typename View> std::unique_ptr<View> makeRoom(Room room)
    {
        RoomView *made = RoomRegistry::makeRoom(room, context->models(), *window, &holder);
        EXPECT_EQ(QByteArray(made->metaObject()->className()), Tests::roomViewClass(room));
        return std::unique_ptr<View>(qobject_cast<View *>(made));
    }

    Tests::DesktopSession desktopSession;
    std::optional<QDBusConnection> bus;
    Tests::FakeFileManager fileManager;
    MemoryPreferenceStore preferences;
    std::optional<Tests::ScriptedWindowModels> window;
    QWidget holder;
};

} // namespace

// The joins of the wired application lead where a user expects: the note menu's "Show in File
// Manager", the notes page's and the unreadable history's each reach the desktop's file manager,
// and the history room's "Try again" starts the root's retry of the kept recordings.
TEST_F(WiredDesktopJoins, TheRoomsAndPagesRevealThroughTheDesktopAndRetryThroughTheRoot)
{
    const QString notes = notesWithALetter();
    ASSERT_TRUE(context->parts().notesPreferences.setRoot(notes));
    ASSERT_TRUE(context->parts().keptRecordings.keep(QByteArray(32000, 'x'), {}));

    // The note's own menu in the notes room.
    const std::unique_ptr<NotebookRoom> notebook = makeRoom<NotebookRoom>(Room::notes);
    ASSERT_NE(notebook, nullptr);
    window->actions().setCurrentRoom(Room::notes);
    notebook->activate();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return notebook->model().isIdle() && notebook->model().notes().size() == 1; }));
    const QUuid letter = notebook->model().notes().first().id;
    NoteListView *list = notebook->list();
    QMenu menu;
    list->fillMenuFor(menu, list->items()->index(list->items()->rowOf(letter)));
    QAction *showNote = menu.findChild<QAction *>(u"reveal"_s);
    ASSERT_NE(showNote, nullptr);
    showNote->trigger();

    // The notes page's "Show in File Manager", in the settings room.
    const std::unique_ptr<SettingsRoomView> settings = makeRoom<SettingsRoomView>(Room::settings);
    ASSERT_NE(settings, nullptr);
    settings->activate();
    settings->route().open(SettingsPage::notes);
    auto *notesPage = qobject_cast<NotesSettingsPage *>(settings->pageView());
    ASSERT_NE(notesPage, nullptr);
    notesPage->revealButton()->click();

    // The history room over a database it cannot read: its "Show in File Manager", and the band
    // that offers the kept recording again.
    const std::unique_ptr<HistoryRoom> history = makeRoom<HistoryRoom>(Room::history);
    ASSERT_NE(history, nullptr);
    history->activate();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return history->block() == HistoryListItems::Block::unreadable; }));
    auto *showDatabase = history->blockWidget(HistoryListItems::Block::unreadable)
                             ->findChild<QAbstractButton *>(u"reveal"_s);
    ASSERT_NE(showDatabase, nullptr);
    showDatabase->click();
    const QString database = context->parts().history.path().value_or(QString());
    ASSERT_FALSE(database.isEmpty());

    ASSERT_TRUE(Tests::processEventsUntil([&] { return fileManager.shown.size() == 3; }))
        << fileManager.shown.join(u' ').toStdString();
    EXPECT_EQ(fileManager.shown,
              (QStringList { QUrl::fromLocalFile(notes + u"/letter.md"_s).toString(),
                             QUrl::fromLocalFile(notes).toString(),
                             QUrl::fromLocalFile(database).toString() }));

    ASSERT_TRUE(history->keptBand()->isVisibleTo(history.get()));
    QSignalSpy retried(&context->parts().recordingRetry, &RecordingRetry::finished);
    history->keptRetry()->click();
    EXPECT_TRUE(!retried.isEmpty() || context->parts().recordingRetry.isRunning())
        << "the band's offer never reached the root's retry";
    ASSERT_TRUE(Tests::processEventsUntil([&] {
        clock->advance(0.5);
        return !retried.isEmpty();
    }));
}

// Every file the context writes, with the thread that wrote it. The record is set before the
// context is made and dropped after it has gone, so no write of the context sees it change.
class WrittenFilesTest : public AppContextTest {
protected:
    struct Write {
        QString name;
        QThread *thread;
    };

    void SetUp() override
    {
        Files::Internal::setBeforeRenameHook([this](const QString &temporary) {
            QMutexLocker lock(&m_mutex);
            m_writes.append({ QFileInfo(temporary).fileName(), QThread::currentThread() });
        });
        AppContextTest::SetUp();
    }
    void TearDown() override
    {
        context.reset();
        Files::Internal::setBeforeRenameHook({});
    }
    // The threads the writes of files whose name begins with `prefix` ran on.
    QList<QThread *> writers(const QString &prefix)
    {
        QMutexLocker lock(&m_mutex);
        QList<QThread *> threads;
        for (const Write &write : m_writes) {
            if (write.name.startsWith(prefix))
                threads.append(write.thread);
        }
        return threads;
    }

private:
    QMutex m_mutex;
    QList<Write> m_writes;
};

// A key this machine never sent before is written down as it is pressed, often a key the user
// waits on: its file is written off the window's thread, and it holds the key once written.
TEST_F(WrittenFilesTest, AKeySeenForTheFirstTimeIsWrittenDownOffTheWindowsThread)
{
    const KeyCode unseen = 38;
    ASSERT_FALSE(context->parts().keyPath.seenKeys().hasSeen(unseen));
    const QString file = folder.filePath(SeenKeyRegistry::fileName);
    const auto written = [&] {
        QFile seen(file);
        return seen.open(QIODevice::ReadOnly)
            && SeenKeyRegistry::decoded(seen.readAll()).hasSeen(unseen);
    };
    fake.keyEvents->inject({ unseen, RawKeyEvent::Phase::down, clock->uptime(), false });
    fake.keyEvents->inject({ unseen, RawKeyEvent::Phase::up, clock->uptime(), false });
    EXPECT_TRUE(context->parts().keyPath.seenKeys().hasSeen(unseen));
    ASSERT_TRUE(Tests::processEventsUntil(written));
    const QList<QThread *> threads = writers(u"."_s + SeenKeyRegistry::fileName);
    ASSERT_FALSE(threads.isEmpty());
    for (QThread *thread : threads)
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
}
