// The application's entry points as main() joins them: the tray's entries, the pill's notebook
// end, the coordinator's wish for the onboarding and a second start each bring the window the
// root made forward, where the entry says. A join left out anywhere between the tray or the pill
// and the window would leave the window where it was.

#include "Menus/MainMenuSpec.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/ShellModel.h"
#include "app/Shell/TrayMenu.h"
#include "app/Wiring/EntryPoints.h"
#include "fake/FakePlatform.h"
#include "support/RunTask.h"
#include "support/TrayEntries.h"
#include "support/WiredWindow.h"

#include <QtGui/QAction>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class EntriesReachTheWindow : public testing::Test {
protected:
    EntriesReachTheWindow()
        : app(fakes.platform(), [](AppContext::Options &options) {
            options.showsTray = true;
            options.showsPill = true;
            OnboardingProgress progress;
            progress.hasCompletedOnboarding = true;
            OnboardingProgressFile(options.dataFolder).save(progress);
            // The notes go to a folder of the test's, never the user's own.
            const QString notes = options.dataFolder + u"/Notes"_s;
            NotesSettings settings = NotesSettings::defaultSettings();
            settings.rootBookmark = notes.toUtf8();
            settings.rootPath = notes;
            NotesSettingsStore(options.dataFolder).save(settings);
        })
    {
        app.context->parts().readiness.setStep(OnboardingStep::allSet);
    }

    // The window is on screen showing `room` among the rooms.
    bool showsRoom(Room room)
    {
        MainWindow *window = app.shell->window();
        return window && window->isVisible() && app.shell->isShowingShell()
            && app.shell->models().shell().room() == room;
    }

    // Puts the window away in the home room, as a user leaves it before reaching for an entry.
    void putAway()
    {
        app.shell->models().shell().setRoom(Room::home);
        if (MainWindow *window = app.shell->window())
            window->hide();
        processPendingEvents();
    }

    FakePlatform fakes;
    WiredWindow app;
};

TEST_F(EntriesReachTheWindow, EachEntryOfTheTrayAndThePillBringsTheWindowWhereItSays)
{
    ASSERT_TRUE(app.context->parts().entries.hasWindow());
    TrayMenu *tray = app.context->parts().tray;
    HUDPanelController *pill = app.context->parts().pill;
    ASSERT_TRUE(tray && pill);

    QAction *newNote = trayEntry(*tray, MenuBarCopy::newNote.toString());
    ASSERT_NE(newNote, nullptr);
    newNote->trigger();
    EXPECT_TRUE(processEventsUntil([&] { return showsRoom(Room::notes); }));
    NotebookModel *notebook = app.shell->models().notebook();
    ASSERT_NE(notebook, nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return notebook->notes().size() == 1; }))
        << "New Note makes a note";

    putAway();
    Q_EMIT pill->notebookClicked();
    EXPECT_TRUE(processEventsUntil([&] { return showsRoom(Room::notes); }))
        << "the pill's notebook end opens the notes";
    EXPECT_EQ(notebook->notes().size(), 1) << "the notebook end makes no note";

    putAway();
    QAction *settings = trayEntry(*tray, u"Settings…"_s);
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    EXPECT_TRUE(processEventsUntil([&] { return showsRoom(Room::settings); }));

    putAway();
    QAction *open = trayEntry(*tray, MenuBarCopy::openApp.toString());
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_TRUE(processEventsUntil([&] { return showsRoom(Room::home); }));

    putAway();
    app.context->parts().entries.bringForward();
    EXPECT_TRUE(processEventsUntil([&] { return showsRoom(Room::home); }))
        << "a second start brings the window forward";
}

TEST_F(EntriesReachTheWindow, TheCoordinatorsWishForTheOnboardingShowsItInTheWindow)
{
    putAway();
    Q_EMIT app.context->parts().coordinator.onboardingWanted();
    EXPECT_TRUE(processEventsUntil([&] {
        MainWindow *window = app.shell->window();
        return window && window->isVisible() && !app.shell->isShowingShell();
    }));
}

// The window's side goes before the application's: from then on the entries lead where they did
// before the window came, and nothing reaches for the controller that went.
TEST_F(EntriesReachTheWindow, OnceTheWindowsSideGoesTheEntriesNoLongerLeadToIt)
{
    app.root.reset();
    EXPECT_FALSE(app.context->parts().entries.hasWindow());
    QAction *newNote = trayEntry(*app.context->parts().tray, MenuBarCopy::newNote.toString());
    ASSERT_NE(newNote, nullptr);
    newNote->trigger();
    Q_EMIT app.context->parts().pill->notebookClicked();
    processPendingEvents();
}

} // namespace
