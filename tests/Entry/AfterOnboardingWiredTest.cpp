// Onboarding run again from About and finished, in the wired application: the tray's entry says
// "Set up Quillora…" while onboarding runs and "Settings…" once it has ended, and that entry
// opens the settings room on its index, not on the About page the user had left for onboarding.

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Kit/Buttons.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/TrayMenu.h"
#include "fake/FakePlatform.h"
#include "support/TrayEntries.h"
#include "support/WiredWindow.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

TEST(AfterOnboarding, TheTraySaysSettingsAndTheSettingsRoomOpensOnItsIndex)
{
    FakePlatform fakes;
    WiredWindow app(fakes.platform(), [](AppContext::Options &options) {
        options.showsTray = true;
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = true;
        OnboardingProgressFile(options.dataFolder).save(progress);
    });
    TrayMenu *tray = app.context->parts().tray;
    ASSERT_NE(tray, nullptr);
    EXPECT_NE(trayEntry(*tray, u"Settings…"_s), nullptr);
    ReadinessStore &store = app.context->parts().readiness;
    store.setStep(OnboardingStep::allSet);
    app.shell->present();
    SettingsRoomView *room = app.showRoom<SettingsRoomView>(Room::settings);
    ASSERT_NE(room, nullptr);

    // About, from its row in the index; its "Reset onboarding", confirmed in the real alert.
    ASSERT_NE(room->index(), nullptr);
    SettingsRouteRow *aboutRow = room->index()->row(SettingsPage::about);
    ASSERT_NE(aboutRow, nullptr);
    QTest::mouseClick(aboutRow, Qt::LeftButton, {}, aboutRow->rect().center());
    processPendingEvents();
    auto *about = qobject_cast<AboutSettingsPage *>(room->pageView());
    ASSERT_NE(about, nullptr);
    bool confirmed = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->defaultButton()->click();
        confirmed = true;
    });
    about->resetButton()->click();
    ASSERT_TRUE(confirmed);
    processPendingEvents();
    ASSERT_EQ(app.shell->window()->face(), MainWindow::Face::onboarding);
    EXPECT_NE(trayEntry(*tray, u"Set up Quillora…"_s), nullptr) << "onboarding runs again";

    // The user walks to the end and starts using Quillora.
    FinishScreen *finish = app.presentAt<FinishScreen>(OnboardingStep::allSet);
    ASSERT_NE(finish, nullptr);
    finish->primaryButton()->click();
    processPendingEvents();
    ASSERT_TRUE(store.progress().hasCompletedOnboarding);
    QAction *settings = trayEntry(*tray, u"Settings…"_s);
    ASSERT_NE(settings, nullptr) << "the tray still offers to set Quillora up";
    EXPECT_EQ(trayEntry(*tray, u"Set up Quillora…"_s), nullptr);

    // "Settings…" from the tray: the settings room, on its index.
    settings->trigger();
    room = app.shownView<SettingsRoomView>();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(app.shell->window()->face(), MainWindow::Face::shell);
    EXPECT_EQ(room->route().page(), std::nullopt) << "the room shows the page it had left";
    EXPECT_NE(room->index(), nullptr);
}
