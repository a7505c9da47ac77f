// The end and the restart of onboarding in the wired application: the finish screen hands the
// window over to the rooms for the rest of the run, its switches act however they are toggled, and
// About's "Reset onboarding" takes the window back to the first step at once.

#include "support/WiredWindow.h"
#include "support/ScriptedWindowModels.h"

#include "app/Kit/Buttons.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Shell/WindowModels.h"
#include "Storage/PreferenceFile.h"
#include "fake/FakePlatform.h"
#include "fake/FakeLoginItem.h"
#include "support/RunTask.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

MainWindow::Face faceOf(const Tests::WiredWindow &app)
{
    return app.shell->window()->face();
}

} // namespace

TEST(FinishAndReset, AfterStartUsingQuilloraEveryOpeningShowsTheRooms)
{
    FakePlatform fakes;
    Tests::WiredWindow app(fakes.platform());
    ASSERT_FALSE(app.context->parts().readiness.progress().hasCompletedOnboarding);
    FinishScreen *finish = app.presentAt<FinishScreen>(OnboardingStep::allSet);
    ASSERT_NE(finish, nullptr);
    ASSERT_EQ(faceOf(app), MainWindow::Face::onboarding);

    finish->primaryButton()->click();
    Tests::processPendingEvents();
    EXPECT_TRUE(app.context->parts().readiness.progress().hasCompletedOnboarding);
    EXPECT_FALSE(app.shell->window()->isVisible()) << "Start using Quillora closes the window";

    // Opened again in the same run (the tray, a second start, "Settings…"): the rooms.
    for (int opening = 0; opening < 2; ++opening) {
        app.shell->present();
        Tests::processPendingEvents();
        EXPECT_EQ(faceOf(app), MainWindow::Face::shell) << "opening " << opening;
        app.shell->window()->close();
        Tests::processPendingEvents();
    }
}

// A screen reader toggles a check box without clicking it: the switch must act all the same.
TEST(FinishAndReset, TheFinishScreensSwitchesActWhenToggledWithoutAClick)
{
    FakePlatform fakes;
    auto loginItem = std::make_shared<FakeLoginItem>();
    Platform platform = fakes.platform();
    platform.loginItem = loginItem;
    Tests::WiredWindow app(platform);
    FinishScreen *finish = app.presentAt<FinishScreen>(OnboardingStep::allSet);
    ASSERT_NE(finish, nullptr);

    finish->loginSwitch()->setChecked(true);
    EXPECT_TRUE(loginItem->isEnabled());
    EXPECT_TRUE(app.context->parts().readiness.progress().launchAtLogin);
    finish->loginSwitch()->toggle();
    EXPECT_FALSE(loginItem->isEnabled());
    EXPECT_FALSE(finish->loginSwitch()->isChecked());

    ASSERT_TRUE(finish->pillSwitch()->isChecked());
    finish->pillSwitch()->setChecked(false);
    EXPECT_FALSE(app.context->parts().readiness.progress().showsDock);
    EXPECT_FALSE(OnboardingProgressFile(app.folder.path()).load().showsDock);
}

TEST(FinishAndReset, ResetOnboardingInAboutShowsTheWelcomeAtOnce)
{
    FakePlatform fakes;
    Tests::WiredWindow app(fakes.platform());
    ReadinessStore &store = app.context->parts().readiness;
    store.progress().hasCompletedOnboarding = true;
    store.progress().showsDock = false;
    store.progress().dictateKeyName = u"rightControl"_s;
    store.save();
    store.setStep(OnboardingStep::allSet);
    app.shell->present();
    Tests::processPendingEvents();
    ASSERT_EQ(faceOf(app), MainWindow::Face::shell);

    const std::optional<SettingsPageEntry> about = SettingsPages::entry(SettingsPage::about);
    ASSERT_TRUE(about);
    Tests::ScriptedWindowModels window(app.context->parts().preferences);
    std::unique_ptr<SettingsPageView> view(about->make(*app.models, window, nullptr));
    auto *page = dynamic_cast<AboutSettingsPage *>(view.get());
    ASSERT_NE(page, nullptr);
    // The confirmation is the real modal alert: its Reset button is pressed once it is up.
    bool confirmed = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // On the desktop's screen the question's sentence reads on two lines, not in a narrow
        // column of five.
        auto *sentence = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
        ASSERT_NE(sentence, nullptr);
        EXPECT_LE(sentence->heightForWidth(sentence->width()),
                  sentence->heightForWidth(QWIDGETSIZE_MAX / 2)
                      + sentence->fontMetrics().lineSpacing() + 1)
            << sentence->width() << " wide, " << sentence->height() << " high";
        box->defaultButton()->click();
        confirmed = true;
    });
    page->resetButton()->click();
    ASSERT_TRUE(confirmed);
    Tests::processPendingEvents();

    EXPECT_EQ(store.step(), OnboardingStep::welcome);
    EXPECT_FALSE(store.progress().hasCompletedOnboarding);
    EXPECT_TRUE(store.progress().showsDock);
    EXPECT_EQ(store.progress().dictateKeyName, u"rightControl"_s);
    EXPECT_EQ(faceOf(app), MainWindow::Face::onboarding)
        << "the welcome shows now, not next launch";
}
