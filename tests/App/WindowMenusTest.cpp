// Every menu of the wired window opened in each room and state, every entry's enabled state
// compared with what the window promises: room and window commands always, note commands in the
// notes room with a note open, the page's commands while the page has the keyboard.
#include "app/AppContext.h"
#include "Editor/EditorCommands.h"
#include "fake/FakePlatform.h"

#include "Interface/PreferenceStore.h"
#include "app/Shell/MainMenu.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomHost.h"
#include "app/Shell/ShellView.h"
#include "app/Wiring/Onboarding.h"
#include "support/RunTask.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Where the window stands when a menu opens.
struct When {
    // Shown in failure messages. The flags default to false, so `{ "the home room" }` is a window
    // outside the notes room with nothing focused or selected, and `{ "...", true }` sets inNotes
    // alone.
    const char *name;
    bool inNotes = false;
    bool noteOpen = false;
    bool pageFocus = false;
    bool textSelected = false;
};

// The Format entries: the page answers them while it has the keyboard.
bool isFormat(MenuCommand action)
{
    // addLink is tested by name, so it counts as a Format entry whatever the editor's own lookup
    // gives for it.
    return action == MenuCommand::addLink || EditorCommands::command(action).has_value();
}

// The entry's promised state; none for an entry this table does not judge.
std::optional<bool> promised(MenuCommand action, const When &w)
{
    // Promised in all the states the tests set up, signed out included. This list is consulted
    // first, so a command added here is expected enabled whatever the lists below say.
    static const QList<MenuCommand> always { MenuCommand::openSettingsFromMenu,
                                             MenuCommand::goHome,
                                             MenuCommand::goNotes,
                                             MenuCommand::goHistory,
                                             MenuCommand::goDictionary,
                                             MenuCommand::goSnippets,
                                             MenuCommand::goStyle,
                                             MenuCommand::bringWindowForward,
                                             MenuCommand::newNote,
                                             MenuCommand::openNoteQuickly,
                                             MenuCommand::showNotesFolder,
                                             MenuCommand::searchAllNotes,
                                             MenuCommand::increaseDocumentTextSize,
                                             MenuCommand::decreaseDocumentTextSize,
                                             MenuCommand::resetDocumentTextSize,
                                             MenuCommand::performClose,
                                             MenuCommand::performMiniaturize,
                                             MenuCommand::performZoom,
                                             MenuCommand::toggleFullScreen,
                                             MenuCommand::arrangeInFront,
                                             MenuCommand::terminate,
                                             MenuCommand::orderFrontStandardAboutPanel };
    // These need the room as well as the note: a note still selected while another room shows
    // leaves them disabled.
    static const QList<MenuCommand> noteCommands { MenuCommand::renameNote,
                                                   MenuCommand::duplicateNote,
                                                   MenuCommand::togglePinnedNote,
                                                   MenuCommand::moveNoteToTrash,
                                                   MenuCommand::revealNoteInFileManager,
                                                   MenuCommand::exportNote };
    // They follow the open note and not the keyboard, so they stay promised when the page has lost
    // the focus.
    static const QList<MenuCommand> onThePage { MenuCommand::showFindInterface,
                                                MenuCommand::nextMatch, MenuCommand::previousMatch,
                                                MenuCommand::centerSelectionInVisibleArea };
    if (always.contains(action))
        return true;
    if (noteCommands.contains(action))
        return w.inNotes && w.noteOpen;
    // Stepping to a neighbour needs no open note: with inNotes true and noteOpen false,
    // goToNextNote is promised enabled while renameNote is not.
    if (action == MenuCommand::goToNextNote || action == MenuCommand::goToPreviousNote)
        return w.inNotes;
    if (onThePage.contains(action))
        return w.inNotes && w.noteOpen;
    // Judged by the selection alone, without pageFocus, unlike cut and copy below.
    if (action == MenuCommand::setSearchString || action == MenuCommand::addSelectionToDictionary
        || action == MenuCommand::makeSnippetFromSelection)
        return w.inNotes && w.textSelected;
    // Nothing was dictated into another application in this run.
    if (action == MenuCommand::sendSelectionToLastApp)
        return false;
    // The first match returns, so a command that both isFormat and a later check would accept is
    // judged here, by focus only.
    if (isFormat(action))
        return w.pageFocus;
    // Nothing was edited yet.
    if (action == MenuCommand::undo || action == MenuCommand::redo)
        return false;
    if (action == MenuCommand::cut || action == MenuCommand::copy
        || action == MenuCommand::deleteSelection)
        return w.pageFocus && w.textSelected;
    // The clipboard's content plays no part in this promise; the caret on the page is enough.
    if (action == MenuCommand::paste || action == MenuCommand::pasteAsPlainText
        || action == MenuCommand::selectAll)
        return w.pageFocus;
    // checkEntries reports an empty answer as a failure, so a new menu command has to be given a
    // promise above before the tests pass again.
    return std::nullopt;
}

// Runs a whole window over a temporary folder and a fake platform. SetUp builds what does not
// depend on the account, make() then adds the shell for a signed-in or signed-out user, and
// checkMenus compares the live menus with promised(). A test calls make() before the helpers that
// read the shell, since the pointer is null until then.
class WindowMenusTest : public testing::Test {
protected:
    // The order matters: the context comes first, the models are taken from it, and the onboarding
    // wiring is built on both.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppContext::Options options;
        options.clock = std::make_shared<ManualClock>(1000.0);
        options.dataFolder = folder.path();
        options.platform = fake.platform();
        // A loopback address, so requests made to it stay on this machine.
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        options.polishWithService = false;
        // A sign-in would open the browser: counted, and answered as not opened.
        options.openBrowser = [this](const QUrl &, std::function<void(bool)> opened) {
            // The answer is given inside the call, before openBrowser returns, with no event loop
            // needed.
            ++signIns;
            opened(false);
        };
        context = std::make_unique<AppContext>(std::move(options));
        const QString notes = folder.filePath(u"notes"_s);
        QDir().mkpath(notes);
        // Two notes, written before the root is set. The first test waits for exactly this count,
        // so adding a note here means changing the 2 there.
        for (const auto &[name, text] :
             { std::pair { "plan.md", "# Plan\nShip it on Tuesday.\n" },
               std::pair { "tea.md", "# Tea\nGreen tea, forty tins.\n" } }) {
            // The file is closed at the end of each pass, which flushes the text to disk before
            // setRoot points the models at the folder.
            QFile note(notes + u'/' + QString::fromUtf8(name));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
            note.write(text);
        }
        models.emplace(context->models());
        ASSERT_TRUE(models->notesPreferences.setRoot(notes));
        // The onboarding screens and guide card the application gives its window.
        faces = std::make_unique<OnboardingWiring>(*models, context->parts().practice,
                                                   context->parts().onboardingProviders);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of making: the shell was built with the faces and with
        // parts of the context, so it must go before them.
        shell.reset();
        faces.reset();
        context.reset();
    }

    // Returns the shell the fixture owns; the reference holds until TearDown or another make()
    // replaces it.
    AppShell &make(bool signedIn)
    {
        account = signedIn;
        // Set before the shell is built, so the window starts from the right onboarding state.
        context->parts().readiness.progress().hasCompletedOnboarding = signedIn;
        AppShell::Parts deps {
            .readiness = context->parts().readiness,
            .preferences = preferences,
            .themes = models->themes,
            .wordsRoute = models->wordsRoute,
            .shortcuts = models->shortcuts,
            .tokens = tokens,
            .makeRoom =
                [this](Room room, WindowModels &window, QWidget *parent) {
                    // This can run long after make() has returned, when a room is first wanted, so
                    // it reaches the models through the fixture and not through a local.
                    return RoomRegistry::makeRoom(room, *models, window, parent);
                },
            .hints = nullptr,
            .dialogs = dialogs,
        };
        shell = std::make_unique<AppShell>(std::move(deps), *faces);
        context->attachWindow(*shell);
        // Onboarding walked through: the window shows the rooms.
        if (signedIn)
            context->parts().readiness.setStep(OnboardingStep::allSet);
        return *shell;
    }

    // Null when the host has no notes view or the view is of another type, so callers assert on it
    // before use.
    NotebookRoom *notesRoom() const
    {
        return qobject_cast<NotebookRoom *>(shell->shellView()->host().view(Room::notes));
    }

    // Opens every menu of the bar and compares each entry with the promise.
    void checkMenus(const When &when)
    {
        SCOPED_TRACE(when.name);
        QMenuBar *bar = shell->window()->menuBar();
        // A failed ASSERT leaves only this helper; the calling test carries on with its next step.
        ASSERT_NE(bar, nullptr);
        for (QAction *top : bar->actions()) {
            QMenu *menu = top->menu();
            ASSERT_NE(menu, nullptr);
            // The signal is sent by hand and no popup is shown, so the keyboard focus stays where
            // the test put it. A real popup could take it and change the very states being judged.
            Q_EMIT menu->aboutToShow();
            checkEntries(*menu, when);
            Q_EMIT menu->aboutToHide();
        }
    }
    void checkEntries(const QMenu &menu, const When &when)
    {
        for (QAction *entry : menu.actions()) {
            // A submenu's own entry is not judged, only the entries inside it, at whatever depth.
            if (QMenu *submenu = entry->menu()) {
                checkEntries(*submenu, when);
                continue;
            }
            if (entry->isSeparator())
                continue;
            // The object name ties an entry to its command, so the check does not depend on the
            // visible text.
            const std::optional<MenuCommand> action
                = MenuCommands::names.value(entry->objectName());
            // An unknown name ends the check of this menu or submenu; a calling checkEntries goes
            // on with its next entry.
            ASSERT_TRUE(action) << "an entry named after no command: "
                                << entry->objectName().toStdString();
            if (action == MenuCommand::checkForUpdates)
                continue; // follows the update feed's own state
            const std::optional<bool> expected = promised(*action, when);
            EXPECT_TRUE(expected.has_value())
                << "an entry no promise covers: " << entry->text().toStdString();
            // The EXPECT above does not stop the loop, so this guard keeps an empty promise from
            // being dereferenced.
            if (expected) {
                EXPECT_EQ(entry->isEnabled(), *expected)
                    << when.name << ": " << entry->text().toStdString() << " ("
                    << entry->objectName().toStdString() << ")";
            }
        }
    }
    // Gives the text as it stands now, so the menu has to be told it is opening first. A missing
    // entry gives an empty string, which fails the comparison instead of crashing.
    QString menuText(MenuCommand action) const
    {
        QAction *entry
            = shell->window()->menuBar()->findChild<QAction *>(MenuCommands::name(action));
        return entry ? entry->text() : QString();
    }
    // Keeps the focus of an earlier step from enabling the editing entries in states where
    // pageFocus is false.
    static void dropFocus()
    {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        Tests::processPendingEvents();
    }

    // Declared first and so destroyed last: the folder is removed only after the members below
    // that work in it are gone.
    QTemporaryDir folder;
    FakePlatform fake;
    std::unique_ptr<AppContext> context;
    // The root's models, made with it.
    std::optional<AppModels> models;
    MemoryPreferenceStore preferences;
    std::unique_ptr<OnboardingWiring> faces;
    std::unique_ptr<AppShell> shell;
    // Must stay above tokens, which is initialised from it; members are initialised in the order
    // they are declared.
    bool account = true;
    Tests::FlagTokenStore tokens { account };
    DesktopDialogs dialogs;
    // Browser sign-ins begun.
    int signIns = 0;
};

} // namespace

// One window is walked through six states, each step starting from what the last one left, so the
// steps cannot be reordered freely. The selection, the pin and the focus all carry over.
TEST_F(WindowMenusTest, EveryEntryOfEveryMenuAnswersAsTheWindowPromisesInEachRoomAndState)
{
    AppShell &app = make(true);
    app.present();
    ASSERT_TRUE(app.isShowingShell());
    app.models().shell().go(Room::home);
    Tests::processPendingEvents();
    dropFocus();
    checkMenus({ "the home room" });

    ASSERT_TRUE(app.models().actions().trigger(MenuCommand::goNotes));
    NotebookRoom *room = notesRoom();
    ASSERT_NE(room, nullptr);
    // The notes arrive while events are processed. Without this wait, first() below could be
    // called on an empty list.
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 2; }));
    room->model().setSelection(room->model().notes().first().id);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->textView() != nullptr; }));
    NoteBodyTextView *page = room->textView();
    // The window is activated before the focus is set because QApplication::focusWidget() reports
    // a widget of the active window only.
    shell->window()->activateWindow();
    page->setFocus();
    Tests::processPendingEvents();
    ASSERT_EQ(QApplication::focusWidget(), page);
    // In the notes room, note open, page focused, nothing selected: paste and the Format entries
    // are expected enabled, cut and copy disabled.
    checkMenus({ "a note open, the caret on its page", true, true, true, false });

    // Only textSelected changes from the check before, which turns on cut, copy, delete and the
    // three commands that use the selection.
    page->selectAll();
    checkMenus({ "the page's text selected", true, true, true, true });

    ASSERT_TRUE(app.models().actions().trigger(MenuCommand::togglePinnedNote));
    // The result is not asserted; if the pin is not done in time, the text comparison below fails.
    Tests::processEventsUntil([&] { return room->model().isIdle(); });
    // Opens the second menu of the bar by position, so a menu inserted before it would shift this
    // index.
    Q_EMIT shell->window()->menuBar()->actions().at(1)->menu()->aboutToShow();
    EXPECT_EQ(menuText(MenuCommand::togglePinnedNote), u"Unpin"_s);

    room->model().setSelection(std::nullopt);
    Tests::processPendingEvents();
    dropFocus();
    checkMenus({ "the notes room with no note open", true });

    // A note is selected again before leaving, so the history room is checked with a selection
    // still held elsewhere. A command that looked only at the selection would be wrongly enabled
    // here.
    room->model().setSelection(room->model().notes().first().id);
    Tests::processPendingEvents();
    app.models().shell().go(Room::history);
    Tests::processPendingEvents();
    dropFocus();
    checkMenus({ "the history room, a pinned note selected in the notes room" });
    // Read after checkMenus has opened the menus again: outside the notes room the label goes back
    // to "Pin", although the selected note is pinned.
    EXPECT_EQ(menuText(MenuCommand::togglePinnedNote), u"Pin"_s);
}

// Held against the menu this desktop shows: a handler for a command no entry sends can never
// run, and an entry that neither the window nor a room answers stays disabled in every room.
TEST_F(WindowMenusTest, EveryHandledCommandIsAnEntryAndEveryWindowEntryIsHandled)
{
    AppShell &app = make(true);
    app.present();
    ASSERT_TRUE(app.isShowingShell());
    // Each room registers its answers when it is first made.
    for (const Room room : allRooms) {
        app.models().shell().go(room);
        Tests::processPendingEvents();
    }
    QList<MenuCommand> entries;
    // A std::function and not auto, because the lambda calls itself by name. Entries with no known
    // command name, such as separators, are passed over here; the first test is the one that fails
    // on them.
    const std::function<void(const QMenu &)> collect = [&](const QMenu &menu) {
        for (QAction *entry : menu.actions()) {
            if (QMenu *submenu = entry->menu())
                collect(*submenu);
            else if (const auto command = MenuCommands::names.value(entry->objectName()))
                entries.append(*command);
        }
    };
    for (QAction *top : shell->window()->menuBar()->actions())
        collect(*top->menu());

    // Sent by the pill, not by a menu entry.
    const QList<MenuCommand> offTheMenu { MenuCommand::openLastNoteForWriting };
    // Answered by the focused text field or page, never by the window or a room.
    const auto byTheFocus = [](MenuCommand command) {
        static const QList<MenuCommand> editing {
            MenuCommand::undo,
            MenuCommand::redo,
            MenuCommand::cut,
            MenuCommand::copy,
            MenuCommand::paste,
            MenuCommand::pasteAsPlainText,
            MenuCommand::deleteSelection,
            MenuCommand::selectAll,
        };
        return isFormat(command) || editing.contains(command);
    };
    // Read only after the walk through the rooms, or the handlers of rooms not yet made would be
    // missing.
    const QList<MenuCommand> handled = app.models().actions().registeredCommands();
    for (const MenuCommand command : handled) {
        EXPECT_TRUE(entries.contains(command) || offTheMenu.contains(command))
            << "a handler for a command no entry sends: "
            << MenuCommands::name(command).toStdString();
    }
    // The reverse direction. Editing and Format entries are excused, as the focused widget answers
    // them.
    for (const MenuCommand command : entries) {
        EXPECT_TRUE(handled.contains(command) || byTheFocus(command))
            << "an entry nothing answers: " << MenuCommands::name(command).toStdString();
    }
}

TEST_F(WindowMenusTest, SignedOutTheMenusPromiseTheSameAndOpeningTheWindowStartsNoSignIn)
{
    AppShell &app = make(false);
    // The second pass covers a window closed and opened again, which must not begin a sign-in
    // either.
    for (int opening = 0; opening < 2; ++opening) {
        app.present();
        Tests::processPendingEvents();
        EXPECT_FALSE(app.isShowingShell());
        dropFocus();
        // All flags are false, yet commands such as goNotes and newNote are still expected
        // enabled.
        checkMenus({ "signed out, at the sign-in step" });
        app.window()->close();
        Tests::processPendingEvents();
    }
    // The count covers both openings, since nothing resets it between them.
    EXPECT_EQ(signIns, 0);
    EXPECT_EQ(context->parts().readiness.step(), OnboardingStep::signIn);
}
