// The pill joined into the application: its clicks start, lock, stop a dictation or lead to the
// repair of what blocks it; its context menu offers the settings and quitting; it shows itself
// blocked while a requirement of dictation is missing, and stays off screen when the user chose
// so.

#include "WiringFixture.h"

#include "support/FakeHttpServer.h"

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/DropZoneOverlay.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Pill/PillHostingView.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PillGeometry.h"
#include "Service/QuilloraSession.h"
#include "Service/QuilloraTokens.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Builds the wired application with its pill shown and drives it from the pill's end: mouse events
// or click signals go in, and the coordinator, the readiness store, the panel and the typed text
// show what came of them. The browser and quit callbacks only record into the fixture, so a test
// can trigger both without leaving the process. A test sets the probe or saves progress before
// building when the launch itself must see it, and changes them afterwards to check that the
// running pill follows. The pill can be reached only once the application is built.
class PillWiring : public WiringFixture {
protected:
    void buildWithPill()
    {
        build([this](AppContext::Options &options) {
            options.showsPill = true;
            options.readinessProbe = probe;
            // Answers true at once, so the caller goes on as if a browser had opened, while the
            // address is only kept for the test to count.
            options.openBrowser = [this](const QUrl &url, auto answer) {
                opened.append(url);
                answer(true);
            };
            options.quit = [this] { ++quits; };
        });
    }
    HUDPanelController &pill() { return *context->parts().pill; }

    // Shared with the application through the options, so a later `set` changes what its next
    // query finds without a rebuild.
    std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
    QList<QUrl> opened;
    int quits = 0;
};

} // namespace

TEST_F(PillWiring, TheContextMenuOffersSettingsAndQuit)
{
    buildWithPill();
    QMenu *menu = context->parts().pillMenu;
    ASSERT_NE(menu, nullptr);
    // A right click on the pill's body opens it where the pointer is.
    PillHostingView &hosting = *pill().panel()->hosting();
    const QRectF body = PillGeometry::pillRect(pill().model()->state, pill().model()->edge);
    // The body rectangle is in the panel's coordinates, but the event goes to the hosting view
    // inside it, so the point has to be mapped first.
    const QPointF at = hosting.mapFrom(pill().panel(), body.center().toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, hosting.mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // `sendEvent` delivers before it returns, so the menu can be checked without settling.
    QApplication::sendEvent(&hosting, &press);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    const QList<QAction *> items = menu->actions();
    // Asserted rather than expected, because the lines below index up to item 2.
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
    // Emits the controller's signal directly, so this covers what each action does to the
    // dictation, not how a mouse click is turned into an action.
    Q_EMIT pill().pillClicked(PillClickAction::startLocked);
    settle();
    EXPECT_TRUE(context->parts().coordinator.isDictating());
    EXPECT_TRUE(pill().handsFree());
    Q_EMIT pill().pillClicked(PillClickAction::stopAndInsert);
    advance(1.0);
    EXPECT_FALSE(context->parts().coordinator.isDictating());
    EXPECT_EQ(typed(), u"hello there"_s);
}

TEST_F(PillWiring, TheBlockedPillFollowsTheReadinessAndLeadsToTheRepair)
{
    // Denied before the build, so the pill is already blocked at launch with no refresh in
    // between.
    probe->set(Requirement::microphone, RequirementStatus::denied());
    buildWithPill();
    EXPECT_EQ(context->parts().readiness.readiness().mostUrgent(), Requirement::microphone);
    EXPECT_EQ(pill().model()->state.kind(), PillState::Kind::blocked);
    Q_EMIT pill().pillClicked(PillClickAction::openPermissionRepair);
    settle();
    EXPECT_EQ(opened.size(), 1) << "signed out, the repair starts with the sign-in";

    // A problem that only degrades dictation does not block it.
    probe->set(Requirement::microphone, RequirementStatus::granted());
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    // Runs a full refresh to its end instead of waiting for a poll; settling then lets the pill
    // take up the result.
    runTask(context->parts().readiness.refreshAll());
    settle();
    EXPECT_EQ(pill().model()->state.kind(), PillState::Kind::idle);
}

TEST_F(PillWiring, ThePillStaysOffScreenWhenTheUserTurnedItOff)
{
    OnboardingProgress progress;
    progress.showsDock = false;
    // Saved to the fixture's folder before the build, so the launch finds the pill turned off.
    ASSERT_TRUE(OnboardingProgressFile(folder.path()).save(progress));
    buildWithPill();
    EXPECT_FALSE(pill().isAllowedOnScreen());
    EXPECT_FALSE(pill().panel()->isVisible());

    // Turned on again, the persistent pill comes back.
    context->parts().readiness.progress().showsDock = true;
    // The flag is changed in the running store this time, not in a file read at launch, so the
    // pill has to follow without a rebuild.
    context->parts().readiness.save();
    settle();
    EXPECT_TRUE(pill().isAllowedOnScreen());
    EXPECT_TRUE(pill().panel()->isVisible());
}

// The pill's notices and its drop field follow the platform's one compositor as it stops and
// starts: without one they show and go at once, with one they fade.
TEST_F(PillWiring, NoticesAndTheDropFieldFollowTheDesktopsCompositor)
{
    buildWithPill();
    ASSERT_TRUE(pill().panel()->isVisible());
    NoticeSlab &slab = *pill().noticeSlab();
    const QString saved = u"Saved."_s;

    fake.compositing->setActive(false);
    context->parts().entries.presentNotice(saved);
    EXPECT_TRUE(slab.isVisible());
    EXPECT_EQ(slab.opacity(), 1) << "no fade through black";
    advance(NoticeSlab::holdSeconds);
    EXPECT_FALSE(slab.isVisible()) << "gone at once";

    fake.compositing->setActive(true);
    context->parts().entries.presentNotice(saved);
    // No time has passed since the notice was presented, so an opacity below 1 means that the fade
    // has only begun. Without a compositor the same moment gave exactly 1.
    EXPECT_LT(slab.opacity(), 1) << "a compositor runs: the notice fades in";
    // The same hold after which the slab was gone without a compositor; here it must still be
    // visible, caught partway through its fade out.
    advance(NoticeSlab::holdSeconds);
    ASSERT_TRUE(slab.isVisible()) << "and fades out";
    fake.compositing->setActive(false);
    EXPECT_FALSE(slab.isVisible()) << "the compositor stops: the fade ends at once";

    // The pointer takes the pill and drags it up the screen: the drop field comes up.
    PillHostingView &hosting = *pill().panel()->hosting();
    const QRectF body = PillGeometry::pillRect(pill().model()->state, pill().model()->edge);
    const QPointF grab = hosting.mapFrom(pill().panel(), body.center().toPoint());
    const auto mouse = [&](QEvent::Type type, QPointF at) {
        // Qt reports the buttons still held after the event, so a release carries none.
        QMouseEvent event(type, at, hosting.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&hosting, &event);
    };
    mouse(QEvent::MouseButtonPress, grab);
    mouse(QEvent::MouseMove, grab - QPointF(0, 40));
    // Both moves are measured from the grab point and y grows downwards, so the pointer ends 200
    // above it, not 240.
    mouse(QEvent::MouseMove, grab - QPointF(0, 200));
    advance(0.1);
    DropZoneOverlayController &field = pill().drag()->overlay();
    ASSERT_TRUE(field.isRaised());
    ASSERT_FALSE(field.panels().isEmpty());
    // The compositor has been off since the notice check above, so the field comes up masked.
    // Switching it on below must clear the masks of panels that are already raised.
    for (DropFieldPanel *panel : field.panels())
        EXPECT_FALSE(panel->mask().isEmpty()) << "shaped to its seams, without a compositor";
    fake.compositing->setActive(true);
    for (DropFieldPanel *panel : field.panels())
        EXPECT_TRUE(panel->mask().isEmpty()) << "whole and translucent with one";
    mouse(QEvent::MouseButtonRelease, grab - QPointF(0, 200));
    advance(1);
}

// The pill follows how a dictation's words went in: the polish's words reach it as they come, and
// words that went in raw (the polish failed) drain from it for 1.3 s instead of 0.44 s.
TEST_F(PillWiring, ThePillDrainsLongerAfterRawWords)
{
    FakeHttpServer service;
    build([&](AppContext::Options &options) {
        options.showsPill = true;
        options.readinessProbe = probe;
        options.serviceURL = service.baseURL();
        options.polishWithService = true;
    });
    // Signs the session in after the build, with an access token that has an hour left, so the
    // polish request has an account to go out under.
    context->parts().session.adoptTokens(QuilloraTokens {
        u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
    const QByteArray delta = QJsonDocument(QJsonObject { { u"text"_s, u"Hello there."_s } })
                                 .toJson(QJsonDocument::Compact);
    // Both rows dictate the same words; the capital and the full stop in "Hello there." tell
    // polished text from raw.
    const struct {
        const char *name;
        ScriptedReply polish;
        QString typed;
        bool raw;
    } cases[] = {
        { "polished",
          ScriptedReply::chunked(200, { sseEvent("delta", delta), sseEvent("done", "{}") },
                                 "text/event-stream"),
          u"Hello there."_s, false },
        { "polish outage",
          ScriptedReply::json(500, R"({"error":{"code":"internal","message":"Boom."}})"),
          u"hello there"_s, true },
    };
    PillViewModel &model = *pill().model();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        service.replace("POST", u"/v1/polish"_s, row.polish);
        // One application serves both rows, so the field and the preview words are emptied, or the
        // first row's text would still be there in the second.
        fake.focusedElement->setText(QString(), 0);
        model.previewTokens.clear();

        context->parts().coordinator.beginDictation(false);
        settle();
        fake.audioInput->feed(QByteArray(640, '\0'), 0.1F, 1.0);
        settle();
        context->parts().coordinator.endDictation();
        ASSERT_TRUE(processEventsUntil([&] {
            // The reply comes over a real socket while the clock is the test's own. Advancing by 0
            // runs what is due without using up any drain time, which keeps the timings below
            // exact.
            clock->advance(0);
            return model.drainStart.has_value();
        })) << "the pill never drained";
        EXPECT_EQ(typed(), row.typed);
        EXPECT_EQ(model.rawFallback, row.raw);
        if (!row.raw) {
            ASSERT_FALSE(model.previewTokens.isEmpty()) << "the polish's words never reached it";
            EXPECT_EQ(model.previewTokens.first().text, u"Hello"_s);
        }

        advance(1.0);
        // One second lies between the two drain times: past 0.44 s, so polished words are done,
        // but short of 1.3 s, so raw ones are still draining. The next 0.31 s makes 1.31 s, just
        // past the longer drain.
        EXPECT_EQ(model.drainStart.has_value(), row.raw) << "a second after the words went in";
        advance(0.31);
        EXPECT_FALSE(model.drainStart.has_value()) << "1.31 s after the words went in";
        // The raw mark must go with the drain, so that it does not carry over into the next
        // dictation.
        EXPECT_FALSE(model.rawFallback);
    }
}
