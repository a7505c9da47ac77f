// The pill joined into the application: its clicks start, lock, stop a dictation or lead to the
// repair of what blocks it; its context menu offers the settings and quitting; it shows itself
// blocked while a requirement of dictation is missing, and stays off screen when the user chose
// so.

#include "WiringFixture.h"

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class PillWiring : public WiringFixture {
protected:
    void buildWithPill()
    {
        build([this](AppContext::Options &options) {
            options.showsPill = true;
            options.readinessProbe = probe;
            options.openBrowser = [this](const QUrl &url, auto answer) {
                opened.append(url);
                answer(true);
            };
            options.quit = [this] { ++quits; };
        });
    }
    HUDPanelController &pill() { return *context->pill(); }

    std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
    QList<QUrl> opened;
    int quits = 0;
};

} // namespace

TEST_F(PillWiring, TheContextMenuOffersSettingsAndQuit)
{
    buildWithPill();
    QMenu *menu = context->pillMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), u"Settings…"_s);
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), u"Quit Quillora"_s);
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Signed out, the settings begin with the browser sign-in.
    items[0]->trigger();
    settle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().isValid());
    EXPECT_EQ(quits, 0);
    items[2]->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(PillWiring, ClicksDriveTheDictation)
{
    buildWithPill();
    Q_EMIT pill().pillClicked(PillClickAction::startLocked);
    settle();
    EXPECT_TRUE(context->coordinator().isDictating());
    EXPECT_TRUE(pill().handsFree());
    Q_EMIT pill().pillClicked(PillClickAction::stopAndInsert);
    advance(1.0);
    EXPECT_FALSE(context->coordinator().isDictating());
    EXPECT_EQ(typed(), u"hello there"_s);
}

TEST_F(PillWiring, TheBlockedPillFollowsTheReadinessAndLeadsToTheRepair)
{
    probe->set(Requirement::microphone, RequirementStatus::denied());
    buildWithPill();
    EXPECT_EQ(context->readiness().readiness().mostUrgent(), Requirement::microphone);
    EXPECT_EQ(pill().model()->state.kind(), PillState::Kind::blocked);
    Q_EMIT pill().pillClicked(PillClickAction::openPermissionRepair);
    settle();
    EXPECT_EQ(opened.size(), 1) << "signed out, the repair starts with the sign-in";

    // A problem that only degrades dictation does not block it.
    probe->set(Requirement::microphone, RequirementStatus::granted());
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    runTask(context->readiness().refreshAll());
    settle();
    EXPECT_EQ(pill().model()->state.kind(), PillState::Kind::idle);
}

TEST_F(PillWiring, ThePillStaysOffScreenWhenTheUserTurnedItOff)
{
    OnboardingProgress progress;
    progress.showsDock = false;
    ASSERT_TRUE(OnboardingProgressFile(folder.path()).save(progress));
    buildWithPill();
    EXPECT_FALSE(pill().isAllowedOnScreen());
    EXPECT_FALSE(pill().panel()->isVisible());

    // Turned on again, the persistent pill comes back.
    context->readiness().progress().showsDock = true;
    context->readiness().save();
    settle();
    EXPECT_TRUE(pill().isAllowedOnScreen());
    EXPECT_TRUE(pill().panel()->isVisible());
}
