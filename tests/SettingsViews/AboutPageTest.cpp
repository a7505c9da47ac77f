/*
 * Drives the about page as a user would, by clicks and keys, and checks the widgets as well as the
 * models behind them. The fixture owns the readiness store, the theme store and the update
 * controller, while the update feed, the desktop and the dialogs are test doubles that each test
 * can steer. Pages come from makePage() and refer to the fixture's objects, so they must not
 * outlive it. Results of an update check arrive through the event loop, so such tests have to run
 * it before they look.
 */
#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Buttons.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/SettingsFactCard.h"
#include "app/Settings/SettingsSegment.h"
#include "Updates/UpdateController.h"
#include "support/FakeUpdateFeed.h"
#include "support/RecordingDesktopActions.h"
#include "support/RunTask.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

class About : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // progress file in a folder that does not exist.
        ASSERT_TRUE(folder.isValid());
        probe = FakeReadinessProbe::allGranted();
        store = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()), true,
                                                 Clock::system());
        // Run to its end here, so the statuses are known before any page is made.
        Tests::runTask(store->refreshAll());
        UpdateConfiguration configuration;
        // The address and the key both come from the fake feed, so the client asks that feed and
        // checks against the matching key.
        configuration.feed = feed.feedURL();
        configuration.publicKey = feed.publicKey();
        updates = std::make_unique<UpdateController>(
            preferences, u"1.0.0"_s,
            std::make_unique<UpdateFeedClient>(Clock::system(), configuration), Clock::system());
    }

    std::unique_ptr<AboutSettingsPage> makePage()
    {
        // The handler reads confirms when the question is asked, so a test can change the answer
        // after the page was made.
        dialogs.onConfirmReset = [this](QWidget *) { return confirms; };
        AboutSettingsPage::Models models { desktop, *store, themes, *updates, dialogs };
        models.version = u"1.0.0"_s;
        models.executablePath = u"/home/ada/.local/bin/quillora"_s;
        // This folder, not the real home of whoever runs the tests, is what the path row shortens
        // to "~".
        models.homeFolder = u"/home/ada"_s;
        models.system = u"Debian GNU/Linux 12 (bookworm)"_s;
        auto page = std::make_unique<AboutSettingsPage>(std::move(models));
        // Each start over saves the progress anew.
        QObject::connect(store.get(), &ReadinessStore::progressChanged, page.get(),
                         [this] { ++resets; });
        // The page is the context of the counting connection, so counting stops when the page is
        // destroyed. Two pages alive at once would count each change twice.
        return page;
    }

    // Looks the row up again at each call, so the checks do not depend on a row surviving a status
    // change. The version must stay the card's first row.
    SettingsFactRowView *versionRow(AboutSettingsPage &page)
    {
        return page.buildCard()->rows().first();
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    MemoryPreferenceStore preferences;
    // Initialised from preferences, which therefore has to be declared before it.
    ThemeStore themes { preferences };
    Tests::FakeUpdateFeed feed;
    std::unique_ptr<UpdateController> updates;
    Tests::RecordingDesktopActions desktop;
    Tests::ScriptedDialogs dialogs;
    bool confirms = false;
    int resets = 0;
};

} // namespace

TEST_F(About, TheVersionRowFollowsTheUpdateStatus)
{
    auto page = makePage();
    EXPECT_EQ(versionRow(*page)->detailLabel()->text(), u"Quillora 1.0.0 is the latest version."_s);
    ASSERT_NE(versionRow(*page)->actionButton(), nullptr);
    EXPECT_EQ(versionRow(*page)->actionButton()->text(), u"Check Now"_s);
    EXPECT_EQ(page->buildCard()->rows()[1]->accessibleName(), u"Path, ~/.local/bin/quillora"_s);

    // A failing check: the failure text and "Check Now" again; nothing to press meanwhile.
    feed.serveFeedReply(Tests::ScriptedReply::json(500, "{}"));
    // Made before the click so that no signal is missed. It keeps counting through both checks,
    // hence 1 first and 2 later.
    QSignalSpy finished(updates.get(), &UpdateController::userCheckFinished);
    QTest::mouseClick(versionRow(*page)->actionButton(), Qt::LeftButton);
    // The event loop has not run since the click, so the reply cannot have been handled yet and
    // the page still shows the running check.
    EXPECT_EQ(versionRow(*page)->detailLabel()->text(), u"Checking for a newer version…"_s);
    EXPECT_EQ(versionRow(*page)->actionButton(), nullptr);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(versionRow(*page)->detailLabel()->text(),
              u"Could not check for updates. It will try again later."_s);
    EXPECT_EQ(versionRow(*page)->actionButton()->text(), u"Check Now"_s);

    // 1.2.0 is newer than the 1.0.0 the controller was given, so the button now leads to the
    // download.
    feed.serve(u"1.2.0"_s);
    QTest::mouseClick(versionRow(*page)->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(versionRow(*page)->detailLabel()->text(), u"Version 1.2.0 is ready to install."_s);
    EXPECT_EQ(versionRow(*page)->actionButton()->text(), u"Open Download Page"_s);
}

TEST_F(About, ArrowKeysStepTheAppearanceWithoutWrappingAndTheWindowFollows)
{
    auto page = makePage();
    page->show();
    themes.setTheme(AppTheme::Dark);
    // The segments stand in the order System, Light, Dark, so index 2 is the right-hand end and
    // the Right key below has nowhere to go.
    EXPECT_TRUE(page->appearance()->segments()[2]->isCurrent());
    QTest::keyClick(page->appearance(), Qt::Key_Right);
    EXPECT_EQ(themes.theme(), AppTheme::Dark);
    QTest::keyClick(page->appearance(), Qt::Key_Left);
    EXPECT_EQ(themes.theme(), AppTheme::Light);
    EXPECT_TRUE(page->appearance()->segments()[1]->isCurrent());
    // Only the net result of the pair is checked: after Up and then Down the theme is Light as
    // before.
    QTest::keyClick(page->appearance(), Qt::Key_Up);
    QTest::keyClick(page->appearance(), Qt::Key_Down);
    EXPECT_EQ(themes.theme(), AppTheme::Light);
    // The first press goes from Light to System; the second must stay there instead of wrapping
    // round to Dark.
    QTest::keyClick(page->appearance(), Qt::Key_Left);
    QTest::keyClick(page->appearance(), Qt::Key_Left);
    EXPECT_EQ(themes.theme(), AppTheme::System);
    QTest::mouseClick(page->appearance()->segments()[2], Qt::LeftButton);
    EXPECT_EQ(themes.theme(), AppTheme::Dark);
}

TEST_F(About, TheLoginSwitchShowsAndStoresTheRealState)
{
    auto page = makePage();
    page->loginSwitch()->click();
    EXPECT_TRUE(desktop.loginItemOn);
    EXPECT_TRUE(store->progress().launchAtLogin);
    // Read by a new file object, so the flag must have reached the disk and not just the store's
    // memory.
    EXPECT_TRUE(OnboardingProgressFile(folder.path()).load().launchAtLogin) << "saved at once";

    // An autostart folder that cannot be written: the switch goes back, the flag stays true to
    // what the desktop has.
    desktop.loginItemTakes = false;
    // This click asks to turn the login item off. The desktop does not take it, so the switch must
    // end up checked again.
    page->loginSwitch()->click();
    EXPECT_TRUE(page->loginSwitch()->isChecked());
    EXPECT_TRUE(store->progress().launchAtLogin);
    // Changed behind the page's back while the saved flag is still true: an unchecked switch on
    // the new page proves that it asks the desktop, not the saved progress.
    desktop.loginItemOn = false;
    desktop.loginItemTakes = false;
    auto fresh = makePage();
    EXPECT_FALSE(fresh->loginSwitch()->isChecked()) << "read live each time";
}

// A desktop without a login item: the switch shows off and cannot be changed.
TEST_F(About, WithoutALoginItemTheSwitchIsOffAndStill)
{
    desktop.loginItemAvailable = false;
    desktop.loginItemOn = true;
    auto page = makePage();
    EXPECT_FALSE(page->loginSwitch()->isChecked());
    EXPECT_FALSE(page->loginSwitch()->isEnabled());
    // Showing the state must not itself ask the desktop for a change.
    EXPECT_TRUE(desktop.loginItemRequests.empty());
}

TEST_F(About, CopyDiagnosticsPutsFiveLinesOnTheClipboard)
{
    auto page = makePage();
    QTest::mouseClick(page->copyDiagnosticsButton(), Qt::LeftButton);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    // Fatal because fixed line numbers are read below; the text is printed to show what was copied
    // instead.
    ASSERT_EQ(lines.size(), 5) << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(lines[0], u"Quillora 1.0.0"_s);
    EXPECT_TRUE(lines[1].contains(u"(microphone)"_s)) << "with nothing unmet, the microphone";
    EXPECT_EQ(lines[3], u"Path: /home/ada/.local/bin/quillora"_s);

    // The page is not made again: the second copy has to pick up the refreshed store, and the
    // unmet requirement replaces the microphone.
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    Tests::runTask(store->refreshAll());
    QTest::mouseClick(page->copyDiagnosticsButton(), Qt::LeftButton);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"(accessibility)"_s));
}

TEST_F(About, ResetOnboardingOnlyAfterTheConfirmation)
{
    auto page = makePage();
    confirms = false;
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    EXPECT_EQ(resets, 0);
    confirms = true;
    // The same page and button as before; only the answer differs, so the one reset comes from the
    // confirmation.
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    EXPECT_EQ(resets, 1);
}

TEST_F(About, TheResetQuestionConfirmsByDefaultAndCancelsOnEscape)
{
    for (const bool escape : { false, true }) {
        SCOPED_TRACE(escape ? "escape" : "return");
        bool answered = false;
        // The question blocks until it is answered, so the key press is queued beforehand and
        // fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, escape ? Qt::Key_Escape : Qt::Key_Return);
            answered = true;
        });
        const bool confirmed = DesktopDialogs().confirmResetOnboarding(nullptr);
        // Shows that the dialog really opened and got the key; a plain false for Escape would not
        // prove it.
        EXPECT_TRUE(answered);
        EXPECT_EQ(confirmed, !escape);
    }
}
