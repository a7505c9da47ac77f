/*
 * Drives the settings room in a real X11 window with xdotool, so that clicks, wheel turns and keys
 * come in through the X server as a user's would. The fixture puts its own readiness, theme and
 * notes stores in place of the seeded ones, shows the window and asks for the focus before a test
 * body starts. Tests act through the fixture's helpers or the route, let the event loop run until
 * the expected state appears, and then compare the widgets with the stores, the clipboard or the
 * saved file.
 */
#include "support/DesktopDriving.h"
#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "app/Settings/SettingsPageFrame.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Settings/SettingsSegment.h"
#include "app/Shell/AppModels.h"
#include "support/SeededModels.h"
#include "support/SettingsWindow.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::shots;
using Tests::xdotool;

// Runs xdotool with `arguments` and waits for it.
class SettingsOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On another Qt platform there is no X window that xdotool could address, so the tests are
        // skipped there. With an X display present, a missing xdotool is a failure instead.
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        ASSERT_TRUE(folder.isValid());
        // Without animations, clicks and screenshots do not depend on how far a transition has
        // got.
        Look::setAnimationsEnabled(false);
        appearance = std::make_unique<Appearance>(desktop, themes);
        std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
        // The one denied requirement is what the tests look for later: the index counts it as "1
        // needs you" and the copied diagnostics name it.
        probe->set(Requirement::accessibility, RequirementStatus::denied());
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        // Refreshed before the window exists, so that the index shows the denied state from the
        // start.
        Tests::runTask(readiness->refreshAll());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
        Tests::SeededModels::Owners owners = seeded.owners();
        // The owners take raw pointers: the fixture keeps ownership, and these objects have to
        // outlive the window.
        owners.readiness = readiness.get();
        owners.themes = &themes;
        owners.notes = notes.get();
        const AppModels models = seeded.models(owners);

        settings.emplace(models);
        ASSERT_TRUE(settings->show());
        window = settings->window.get();
        room = settings->room;
        wid = settings->wid;
        xdotool({ u"windowfocus"_s, u"--sync"_s, wid });
        // The result is left unchecked: a window that has not become active within three seconds
        // does not fail the test here.
        Tests::processEventsUntil([&] { return window->isActiveWindow(); },
                                  std::chrono::seconds(3));
    }

    // Moves the pointer onto `widget`'s centre and clicks, as a user would.
    void click(QWidget *widget) { settings->click(widget); }
    void key(const QString &keys) { settings->key(keys); }
    void shoot(const QString &name) { settings->shoot(name); }

    // Declared first and so removed last, after the stores that keep their files in it.
    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    // Built from the preferences, which therefore have to be declared above it.
    ThemeStore themes { preferences };
    FakeDesktopSettings desktop;
    // Not read by the tests; held here so that it lives as long as the window.
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<ReadinessStore> readiness;
    std::unique_ptr<NotesPreferences> notes;
    // The rest of the application's models, for the settings room.
    Tests::SeededModels seeded;
    // Declared after the stores and the seeded models, so that the window is destroyed before the
    // objects its models point to.
    std::optional<Tests::SettingsWindow> settings;
    // Borrowed from the settings window, like the room below; null until SetUp has shown it.
    QWidget *window = nullptr;
    SettingsRoomView *room = nullptr;
    QString wid;
};

} // namespace

// Visits three pages and leaves each in its own way: Ctrl+[, Alt+Left and the link in the page
// header.
TEST_F(SettingsOnTheDesktop, AUserOpensPagesAndComesBackByLinkAndKeys)
{
    // The two accessors tell where the room is: index() is non-null on the index, frame() on a
    // page. The waits below rely on that.
    ASSERT_NE(room->index(), nullptr);
    shoot(u"index"_s);
    SettingsRouteRow *permissions = room->index()->row(SettingsPage::permissions);
    EXPECT_EQ(permissions->value()->text, u"1 needs you"_s);
    EXPECT_TRUE(permissions->value()->isFault);

    // The About row sits below the fold of a 760-high window at first: scroll to it as a user
    // would, with the wheel.
    SettingsRouteRow *about = room->index()->row(SettingsPage::about);
    // X button 5 is one wheel step down, sent at 300,400 in the window. The loop ends once the
    // row's centre is in its visible part, since that is where the click lands; ten turns bound it
    // should the row never appear.
    for (int turn = 0;
         turn < 10 && !about->visibleRegion().boundingRect().contains(about->rect().center());
         ++turn) {
        ASSERT_TRUE(xdotool(
            { u"mousemove"_s, u"--window"_s, wid, u"300"_s, u"400"_s, u"click"_s, u"5"_s }));
        // Lets the scroll take effect before the condition looks at the visible region again.
        Tests::processPendingEvents();
    }
    click(about);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->frame() != nullptr; },
                                          std::chrono::seconds(30)));
    EXPECT_EQ(room->frame()->page(), SettingsPage::about);
    shoot(u"about"_s);

    key(u"ctrl+bracketleft"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->index() != nullptr; },
                                          std::chrono::seconds(30)));

    // Opened through the route because only the way back is under test; the page is there as soon
    // as the call returns, without a wait.
    room->route().open(SettingsPage::privacy);
    shoot(u"privacy"_s);
    key(u"alt+Left"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->index() != nullptr; },
                                          std::chrono::seconds(30)));

    room->route().open(SettingsPage::keys);
    ASSERT_NE(room->frame(), nullptr);
    click(room->frame()->header()->backLink());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->index() != nullptr; },
                                          std::chrono::seconds(30)));
    key(u"ctrl+bracketleft"_s);
    // No change is expected that could be waited for, so the pending events are handled and the
    // index must still be there.
    Tests::processPendingEvents();
    EXPECT_NE(room->index(), nullptr) << "at the index the back key does nothing";
}

TEST_F(SettingsOnTheDesktop, AppearanceFollowsAtOnceAndDiagnosticsReachTheClipboard)
{
    room->route().open(SettingsPage::about);
    auto *page = qobject_cast<AboutSettingsPage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    // The segments follow the order System, Light, Dark, so index 2 is Dark.
    click(page->appearance()->segments()[2]);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return themes.theme() == AppTheme::Dark; },
                                          std::chrono::seconds(30)));
    EXPECT_FALSE(Look::isPaper()) << "the window follows at once";
    // The theme change must not throw the room back from the page to the index.
    EXPECT_EQ(room->index(), nullptr);
    shoot(u"about-dark"_s);

    // Arrow keys on the focused track step without wrapping.
    page->appearance()->setFocus();
    // From Dark, Right has nowhere to go and stays; Left then gives Light. Had Right wrapped round
    // to the first theme, the check after it would fail.
    key(u"Right"_s);
    Tests::processPendingEvents();
    EXPECT_EQ(themes.theme(), AppTheme::Dark);
    key(u"Left"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return themes.theme() == AppTheme::Light; },
                                          std::chrono::seconds(30)));

    click(page->copyDiagnosticsButton());
    ASSERT_TRUE(Tests::processEventsUntil(
        [] { return !QGuiApplication::clipboard()->text().isEmpty(); }, std::chrono::seconds(30)));
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    // Five lines are expected: the second names the denied requirement and the fourth the path.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].contains(u"(accessibility)"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"Path: "_s));
}

// The notes page from its index row: the folder it names is the one the preferences hold, and
// the format switch, clicked, is saved at once.
TEST_F(SettingsOnTheDesktop, TheNotesPageNamesTheFolderAndSavesTheSwitch)
{
    SettingsRouteRow *row = room->index()->row(SettingsPage::notes);
    for (int turn = 0;
         turn < 10 && !row->visibleRegion().boundingRect().contains(row->rect().center()); ++turn) {
        ASSERT_TRUE(xdotool(
            { u"mousemove"_s, u"--window"_s, wid, u"300"_s, u"400"_s, u"click"_s, u"5"_s }));
        Tests::processPendingEvents();
    }
    click(row);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->frame() != nullptr; },
                                          std::chrono::seconds(30)));
    auto *page = qobject_cast<NotesSettingsPage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->folderName()->accessibleName(), u"Quillora Notes"_s);
    shoot(u"notes"_s);
    // The switch has to start on, otherwise the click would turn it on and the wait below would
    // prove nothing.
    ASSERT_TRUE(page->formatSwitch()->isChecked());
    click(page->formatSwitch());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !notes->settings().formatsAsYouType; },
                                          std::chrono::seconds(30)));
    // A new store reads the same folder, so the value must have reached the file and not just the
    // preferences in memory.
    EXPECT_FALSE(NotesSettingsStore(folder.path()).load().formatsAsYouType);
}
