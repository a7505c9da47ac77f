#include "support/DesktopDriving.h"
#include "support/SettingsWindow.h"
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
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        ASSERT_TRUE(folder.isValid());
        Look::setAnimationsEnabled(false);
        appearance = std::make_unique<Appearance>(desktop, &themes);
        std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
        probe->set(Requirement::accessibility, RequirementStatus::denied());
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        Tests::runTask(readiness->refreshAll());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
        models.readiness = readiness.get();
        models.themes = &themes;
        models.notesPreferences = notes.get();

        settings.emplace(models);
        ASSERT_TRUE(settings->present());
    }

    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    ThemeStore themes { preferences };
    FakeDesktopSettings desktop;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<ReadinessStore> readiness;
    std::unique_ptr<NotesPreferences> notes;
    AppModels models;
    std::optional<Tests::SettingsWindow> settings;
};

} // namespace

TEST_F(SettingsOnTheDesktop, AUserOpensPagesAndComesBackByLinkAndKeys)
{
    ASSERT_NE(settings->room->index(), nullptr);
    settings->shoot(u"index"_s);
    SettingsRouteRow *permissions = settings->room->index()->row(SettingsPage::permissions);
    EXPECT_EQ(permissions->value()->text, u"1 needs you"_s);
    EXPECT_TRUE(permissions->value()->isFault);

    // The About row sits below the fold of a 760-high window at first: scroll to it as a user
    // would, with the wheel.
    SettingsRouteRow *about = settings->room->index()->row(SettingsPage::about);
    for (int turn = 0;
         turn < 10 && !about->visibleRegion().boundingRect().contains(about->rect().center());
         ++turn) {
        ASSERT_TRUE(xdotool({ u"mousemove"_s, u"--window"_s, settings->wid, u"300"_s, u"400"_s,
                              u"click"_s, u"5"_s }));
        Tests::processPendingEvents();
    }
    settings->click(about);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return settings->room->frame() != nullptr; },
                                          std::chrono::seconds(3)));
    EXPECT_EQ(settings->room->frame()->page(), SettingsPage::about);
    settings->shoot(u"about"_s);

    settings->key(u"ctrl+bracketleft"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return settings->room->index() != nullptr; },
                                          std::chrono::seconds(3)));

    settings->room->route().open(SettingsPage::privacy);
    settings->shoot(u"placeholder"_s);
    settings->key(u"alt+Left"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return settings->room->index() != nullptr; },
                                          std::chrono::seconds(3)));

    settings->room->route().open(SettingsPage::keys);
    ASSERT_NE(settings->room->frame(), nullptr);
    settings->click(settings->room->frame()->header()->backLink());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return settings->room->index() != nullptr; },
                                          std::chrono::seconds(3)));
    settings->key(u"ctrl+bracketleft"_s);
    Tests::processPendingEvents();
    EXPECT_NE(settings->room->index(), nullptr) << "at the index the back key does nothing";
}

TEST_F(SettingsOnTheDesktop, AppearanceFollowsAtOnceAndDiagnosticsReachTheClipboard)
{
    settings->room->route().open(SettingsPage::about);
    auto *page = qobject_cast<AboutSettingsPage *>(settings->room->pageView());
    ASSERT_NE(page, nullptr);
    settings->click(page->appearance()->segments()[2]);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return themes.theme() == AppTheme::Dark; },
                                          std::chrono::seconds(3)));
    EXPECT_FALSE(Look::isPaper()) << "the window follows at once";
    EXPECT_EQ(settings->room->index(), nullptr);
    settings->shoot(u"about-dark"_s);

    // Arrow keys on the focused track step without wrapping.
    page->appearance()->setFocus();
    settings->key(u"Right"_s);
    Tests::processPendingEvents();
    EXPECT_EQ(themes.theme(), AppTheme::Dark);
    settings->key(u"Left"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return themes.theme() == AppTheme::Light; },
                                          std::chrono::seconds(3)));

    settings->click(page->copyDiagnosticsButton());
    ASSERT_TRUE(Tests::processEventsUntil(
        [] { return !QGuiApplication::clipboard()->text().isEmpty(); }, std::chrono::seconds(3)));
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].contains(u"(accessibility)"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"Path: "_s));
}

// The notes page from its index row: the folder it names is the one the preferences hold, and
// the format switch, clicked, is saved at once.
TEST_F(SettingsOnTheDesktop, TheNotesPageNamesTheFolderAndSavesTheSwitch)
{
    SettingsRouteRow *row = settings->room->index()->row(SettingsPage::notes);
    for (int turn = 0;
         turn < 10 && !row->visibleRegion().boundingRect().contains(row->rect().center()); ++turn) {
        ASSERT_TRUE(xdotool({ u"mousemove"_s, u"--window"_s, settings->wid, u"300"_s, u"400"_s,
                              u"click"_s, u"5"_s }));
        Tests::processPendingEvents();
    }
    settings->click(row);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return settings->room->frame() != nullptr; },
                                          std::chrono::seconds(3)));
    auto *page = qobject_cast<NotesSettingsPage *>(settings->room->pageView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->folderName()->accessibleName(), u"Quillora Notes"_s);
    settings->shoot(u"notes"_s);
    ASSERT_TRUE(page->formatSwitch()->isChecked());
    settings->click(page->formatSwitch());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !notes->settings().formatsAsYouType; },
                                          std::chrono::seconds(3)));
    EXPECT_FALSE(NotesSettingsStore(folder.path()).load().formatsAsYouType);
}
