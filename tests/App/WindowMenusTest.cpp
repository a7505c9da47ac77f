// Every menu of the wired window opened in each room and state, every entry's enabled state
// compared with what the window promises: room and window commands always, note commands in the
// notes room with a note open, the page's commands while the page has the keyboard.
#include "app/AppContext.h"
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
    const char *name;
    bool inNotes = false;
    bool noteOpen = false;
    bool pageFocus = false;
    bool textSelected = false;
};

// The entry's promised state; none for an entry this table does not judge.
std::optional<bool> promised(const QString &action, const When &w)
{
    static const QStringList always { u"openSettingsFromMenu:"_s,
                                      u"goHome:"_s,
                                      u"goNotes:"_s,
                                      u"goHistory:"_s,
                                      u"goDictionary:"_s,
                                      u"goSnippets:"_s,
                                      u"goStyle:"_s,
                                      u"bringWindowForward:"_s,
                                      u"newNote:"_s,
                                      u"openNoteQuickly:"_s,
                                      u"showNotesFolder:"_s,
                                      u"searchAllNotes:"_s,
                                      u"increaseDocumentTextSize:"_s,
                                      u"decreaseDocumentTextSize:"_s,
                                      u"resetDocumentTextSize:"_s,
                                      u"performClose:"_s,
                                      u"performMiniaturize:"_s,
                                      u"performZoom:"_s,
                                      u"toggleFullScreen:"_s,
                                      u"arrangeInFront:"_s,
                                      u"terminate:"_s,
                                      u"orderFrontStandardAboutPanel:"_s };
    static const QStringList noteCommands {
        u"renameNote:"_s,      u"duplicateNote:"_s,           u"togglePinnedNote:"_s,
        u"moveNoteToTrash:"_s, u"revealNoteInFileManager:"_s, u"exportNote:"_s
    };
    static const QStringList onThePage { u"performTextFinderAction:showFindInterface"_s,
                                         u"performTextFinderAction:nextMatch"_s,
                                         u"performTextFinderAction:previousMatch"_s,
                                         u"centerSelectionInVisibleArea:"_s };
    static const QStringList format {
        u"toggleBoldface:"_s,     u"toggleItalics:"_s,        u"toggleInlineCode:"_s,
        u"setBlockLevelTitle:"_s, u"setBlockLevelSection:"_s, u"setBlockLevelSubsection:"_s,
        u"setBlockLevelBody:"_s,  u"toggleBulletedList:"_s,   u"toggleNumberedList:"_s,
        u"toggleBlockQuote:"_s,   u"toggleCodeBlock:"_s,      u"addLink:"_s,
        u"removeLink:"_s
    };
    if (always.contains(action))
        return true;
    if (noteCommands.contains(action))
        return w.inNotes && w.noteOpen;
    if (action == u"goToNextNote:" || action == u"goToPreviousNote:")
        return w.inNotes;
    if (onThePage.contains(action))
        return w.inNotes && w.noteOpen;
    if (action == u"performTextFinderAction:setSearchString"
        || action == u"addSelectionToDictionary:" || action == u"makeSnippetFromSelection:")
        return w.inNotes && w.textSelected;
    // Nothing was dictated into another application in this run.
    if (action == u"sendSelectionToLastApp:")
        return false;
    if (format.contains(action))
        return w.pageFocus;
    // Nothing was edited yet.
    if (action == u"undo:" || action == u"redo:")
        return false;
    if (action == u"cut:" || action == u"copy:" || action == u"delete:")
        return w.pageFocus && w.textSelected;
    if (action == u"paste:" || action == u"pasteAsPlainText:" || action == u"selectAll:")
        return w.pageFocus;
    return std::nullopt;
}

class WindowMenusTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppContext::Options options;
        options.clock = std::make_shared<ManualClock>(1000.0);
        options.dataFolder = folder.path();
        options.platform = fake.platform();
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        options.polishWithService = false;
        // A sign-in would open the browser: counted, and answered as not opened.
        options.openBrowser = [this](const QUrl &, std::function<void(bool)> opened) {
            ++signIns;
            opened(false);
        };
        context = std::make_unique<AppContext>(std::move(options));
        const QString notes = folder.filePath(u"notes"_s);
        QDir().mkpath(notes);
        for (const auto &[name, text] :
             { std::pair { "plan.md", "# Plan\nShip it on Tuesday.\n" },
               std::pair { "tea.md", "# Tea\nGreen tea, forty tins.\n" } }) {
            QFile note(notes + u'/' + QString::fromUtf8(name));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
            note.write(text);
        }
        models.emplace(context->models());
        ASSERT_TRUE(models->notesPreferences.setRoot(notes));
        // The onboarding screens and guide card the application gives its window.
        faces = std::make_unique<OnboardingWiring>(*models, context->practice(),
                                                   context->onboardingProviders());
    }
    void TearDown() override
    {
        shell.reset();
        faces.reset();
        context.reset();
    }

    AppShell &make(bool signedIn)
    {
        account = signedIn;
        context->readiness().progress().hasCompletedOnboarding = signedIn;
        AppShell::Parts deps {
            .readiness = context->readiness(),
            .preferences = preferences,
            .themes = models->themes,
            .wordsRoute = models->wordsRoute,
            .shortcuts = models->shortcuts,
            .hasAccount = [this] { return account; },
            .makeRoom =
                [this](Room room, WindowModels &window, QWidget *parent) {
                    return RoomRegistry::makeRoom(room, *models, window, parent);
                },
            .installMenu
            = [](QMenuBar &bar,
                 AppShell &shell) { MainMenu::install(bar, shell.models().actions()); },
            .hints = nullptr,
            .beep = {},
            .askToClose = {},
        };
        shell = std::make_unique<AppShell>(std::move(deps), *faces);
        context->attachWindow(*shell);
        // Onboarding walked through: the window shows the rooms.
        if (signedIn)
            context->readiness().setStep(OnboardingStep::allSet);
        return *shell;
    }

    NotebookRoom *notesRoom() const
    {
        return qobject_cast<NotebookRoom *>(shell->shellView()->host().view(Room::notes));
    }

    // Opens every menu of the bar and compares each entry with the promise.
    void checkMenus(const When &when)
    {
        SCOPED_TRACE(when.name);
        QMenuBar *bar = shell->window()->menuBar();
        ASSERT_NE(bar, nullptr);
        for (QAction *top : bar->actions()) {
            QMenu *menu = top->menu();
            ASSERT_NE(menu, nullptr);
            Q_EMIT menu->aboutToShow();
            checkEntries(*menu, when);
            Q_EMIT menu->aboutToHide();
        }
    }
    void checkEntries(const QMenu &menu, const When &when)
    {
        for (QAction *entry : menu.actions()) {
            if (QMenu *submenu = entry->menu()) {
                checkEntries(*submenu, when);
                continue;
            }
            if (entry->isSeparator())
                continue;
            const QString action = entry->objectName();
            if (action == u"checkForUpdates:")
                continue; // follows the update feed's own state
            const std::optional<bool> expected = promised(action, when);
            EXPECT_TRUE(expected.has_value())
                << "an entry no promise covers: " << entry->text().toStdString();
            if (expected) {
                EXPECT_EQ(entry->isEnabled(), *expected)
                    << when.name << ": " << entry->text().toStdString() << " ("
                    << action.toStdString() << ")";
            }
        }
    }
    QString menuText(const QString &action) const
    {
        QAction *entry = shell->window()->menuBar()->findChild<QAction *>(action);
        return entry ? entry->text() : QString();
    }
    static void dropFocus()
    {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        Tests::processPendingEvents();
    }

    QTemporaryDir folder;
    FakePlatform fake;
    std::unique_ptr<AppContext> context;
    // The root's models, made with it.
    std::optional<AppModels> models;
    MemoryPreferenceStore preferences;
    std::unique_ptr<OnboardingWiring> faces;
    std::unique_ptr<AppShell> shell;
    bool account = true;
    // Browser sign-ins begun.
    int signIns = 0;
};

} // namespace

TEST_F(WindowMenusTest, EveryEntryOfEveryMenuAnswersAsTheWindowPromisesInEachRoomAndState)
{
    AppShell &app = make(true);
    app.present();
    ASSERT_TRUE(app.isShowingShell());
    app.models().shell().go(Room::home);
    Tests::processPendingEvents();
    dropFocus();
    checkMenus({ "the home room" });

    ASSERT_TRUE(app.models().actions().trigger(u"goNotes:"_s));
    NotebookRoom *room = notesRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 2; }));
    room->model().setSelection(room->model().notes().first().id);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->pageView() != nullptr; }));
    NoteBodyTextView *page = room->pageView();
    shell->window()->activateWindow();
    page->setFocus();
    Tests::processPendingEvents();
    ASSERT_EQ(QApplication::focusWidget(), page);
    checkMenus({ "a note open, the caret on its page", true, true, true, false });

    page->selectAll();
    checkMenus({ "the page's text selected", true, true, true, true });

    ASSERT_TRUE(app.models().actions().trigger(u"togglePinnedNote:"_s));
    Tests::processEventsUntil([&] { return room->model().isIdle(); });
    Q_EMIT shell->window()->menuBar()->actions().at(1)->menu()->aboutToShow();
    EXPECT_EQ(menuText(u"togglePinnedNote:"_s), u"Unpin"_s);

    room->model().setSelection(std::nullopt);
    Tests::processPendingEvents();
    dropFocus();
    checkMenus({ "the notes room with no note open", true });

    room->model().setSelection(room->model().notes().first().id);
    Tests::processPendingEvents();
    app.models().shell().go(Room::history);
    Tests::processPendingEvents();
    dropFocus();
    checkMenus({ "the history room, a pinned note selected in the notes room" });
    EXPECT_EQ(menuText(u"togglePinnedNote:"_s), u"Pin"_s);
}

TEST_F(WindowMenusTest, SignedOutTheMenusPromiseTheSameAndOpeningTheWindowStartsNoSignIn)
{
    AppShell &app = make(false);
    for (int opening = 0; opening < 2; ++opening) {
        app.present();
        Tests::processPendingEvents();
        EXPECT_FALSE(app.isShowingShell());
        dropFocus();
        checkMenus({ "signed out, at the sign-in step" });
        app.window()->close();
        Tests::processPendingEvents();
    }
    EXPECT_EQ(signIns, 0);
    EXPECT_EQ(context->readiness().step(), OnboardingStep::signIn);
}
