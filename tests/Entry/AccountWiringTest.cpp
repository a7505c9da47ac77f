// The account joined into the application: a stored session counts from the first moment, a
// session the service refuses ends at once with the sign-in notice, a sign-in that cannot open
// the browser or that goes through says so, and the tray follows the signed-in state.

#include "WiringFixture.h"

#include "support/FakeHttpServer.h"

#include "Account/AccountStore.h"
#include "app/Wiring/AppDelegate.h"
#include "InstanceGate.h"
#include "Onboarding/Readiness.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"
#include "app/Shell/TrayMenu.h"

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QByteArray meReply
    = R"({"account":{"email":"sam@example.com","emailVerified":true,"locale":"en"}})";
const QByteArray tokenReply = R"({"accessToken":"a2","refreshToken":"r2",)"
                              R"("accessTokenExpiresAt":"2030-01-01T00:00:00Z"})";

class AccountWiring : public WiringFixture {
protected:
    void SetUp() override
    {
        WiringFixture::SetUp();
        service.replace("GET", u"/v1/me"_s, ScriptedReply::json(200, meReply));
        service.replace("POST", u"/v1/auth/link/complete"_s, ScriptedReply::json(200, tokenReply));
        environment.set(u"QUILLORA_ACCOUNT_URL"_s, u"https://accounts.example/account"_s);
    }
    void TearDown() override
    {
        delegate.reset();
        gate.reset();
        WiringFixture::TearDown();
    }

    // The application with the pill, the service on 127.0.0.1 and a browser that answers
    // `browserOpens` a moment later, as xdg-open does.
    void buildApplication()
    {
        build([this](AppContext::Options &options) {
            options.showsPill = true;
            options.readinessProbe = probe;
            options.serviceURL = service.baseURL();
            options.hasAccount = {};
            options.openBrowser = [this](const QUrl &url, std::function<void(bool)> answer) {
                opened.append(url);
                QTimer::singleShot(0, [answer, opens = browserOpens] { answer(opens); });
            };
            options.presentNotice = [this](const QString &text) { notices.append(text); };
        });
    }

    // Launches as the application does: the delegate reads the account at launch.
    void launch()
    {
        gate = std::make_unique<InstanceGate>(folder.path());
        delegate = std::make_unique<AppDelegate>(folder.path(), *gate);
        ASSERT_TRUE(delegate->finishLaunching({ u"quillora"_s }));
        delegate->start(context->parts().account, context->parts().session, environment);
    }

    void storeSession()
    {
        FileTokenStore(folder.path())
            .save(
                QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
    }

    bool waitFor(const std::function<bool()> &done)
    {
        return processEventsUntil(done, std::chrono::seconds(10));
    }

    FakeHttpServer service;
    std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
    QList<QUrl> opened;
    bool browserOpens = true;
    QStringList notices;
    std::unique_ptr<InstanceGate> gate;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

// After a relaunch with a valid session nothing offers the sign-in again: not the tray, not the
// pill's gear, not the repair click, not even before the launch read has answered.
TEST_F(AccountWiring, AStoredSessionIsSignedInEverywhereFromTheStart)
{
    storeSession();
    service.replace("GET", u"/v1/me"_s, [] {
        ScriptedReply reply = ScriptedReply::json(200, meReply);
        reply.held = true;
        return reply;
    }());
    buildApplication();
    TrayMenu tray;
    context->wireTray(tray);
    launch();

    EXPECT_TRUE(context->parts().account.isSignedIn());
    Q_EMIT context->parts().pill->settingsClicked();
    Q_EMIT context->parts().pill->pillClicked(PillClickAction::openPermissionRepair);
    Q_EMIT tray.settingsRequested(true);
    Q_EMIT tray.openAppRequested();
    settle();
    EXPECT_TRUE(opened.isEmpty()) << "a signed-in user was sent to the browser";

    ASSERT_TRUE(waitFor([&] { return service.heldCount() == 1; }));
    service.release();
    ASSERT_TRUE(waitFor([&] { return context->parts().account.summary().has_value(); }));
    EXPECT_EQ(context->parts().account.summary()->account.email, u"sam@example.com"_s);
    EXPECT_TRUE(opened.isEmpty());
}

// The service no longer takes the stored session (401 on "v1/me" at launch): one refresh, and
// when that is refused the user is signed out at once and told so.
TEST_F(AccountWiring, ARefusedSessionEndsAtLaunchWithTheSignInNotice)
{
    storeSession();
    service.replace(
        "GET", u"/v1/me"_s,
        ScriptedReply::json(401, R"({"error":{"code":"unauthenticated","message":"x"}})"));
    service.replace("POST", u"/v1/auth/refresh"_s,
                    ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"x"}})"));
    buildApplication();
    TrayMenu tray;
    context->wireTray(tray);
    launch();

    ASSERT_TRUE(waitFor([&] { return !context->parts().account.isSignedIn(); }));
    EXPECT_EQ(service.count(u"/v1/auth/refresh"_s), 1);
    EXPECT_EQ(service.count(u"/v1/me"_s), 1);
    EXPECT_EQ(notices, QStringList { AppContext::signInNotice.toString() });
    EXPECT_FALSE(context->parts().session.isSignedIn());
    // Signed out, the tray leads to the sign-in again.
    Q_EMIT tray.openAppRequested();
    settle();
    EXPECT_EQ(opened.size(), 1);

    // A refresh that is accepted reads the account again and stays signed in.
    service.replace("POST", u"/v1/auth/refresh"_s, ScriptedReply::json(200, tokenReply));
    service.replace("GET", u"/v1/me"_s, ScriptedReply::json(200, meReply));
    storeSession();
    context.reset();
    delegate.reset();
    gate.reset();
    notices.clear();
    service.replace(
        "GET", u"/v1/me"_s,
        ScriptedReply::json(401, R"({"error":{"code":"unauthenticated","message":"x"}})"));
    service.enqueue("GET", u"/v1/me"_s, ScriptedReply::json(200, meReply));
    buildApplication();
    launch();
    ASSERT_TRUE(waitFor([&] { return context->parts().account.summary().has_value(); }));
    EXPECT_TRUE(context->parts().account.isSignedIn());
    EXPECT_EQ(service.count(u"/v1/auth/refresh"_s), 2);
    EXPECT_TRUE(notices.isEmpty());
}

// No browser: the sign-in says so and can be started again; a browser that opens and a callback
// that comes back end in the notice that the user is signed in, and the tray follows.
TEST_F(AccountWiring, TheSignInSaysHowItWentAndTheTrayFollows)
{
    buildApplication();
    TrayMenu tray;
    context->wireTray(tray);
    launch();

    browserOpens = false;
    Q_EMIT tray.openAppRequested();
    ASSERT_TRUE(waitFor([&] { return !context->parts().account.isWorking(); }));
    EXPECT_EQ(notices,
              QStringList { u"Could not open your browser. Visit accounts.example to sign in."_s });
    EXPECT_EQ(opened.size(), 1);

    browserOpens = true;
    Q_EMIT context->parts().pill->settingsClicked();
    settle();
    ASSERT_EQ(opened.size(), 2) << "the sign-in could not be started again";
    EXPECT_TRUE(context->parts().account.isWorking());
    const QString state = QUrlQuery(opened.last()).queryItemValue(u"state"_s);
    delegate->openURLs({ QUrl(u"quillora://auth?code=c0de&state="_s + state) });
    ASSERT_TRUE(waitFor([&] { return context->parts().account.isSignedIn(); }));
    ASSERT_TRUE(waitFor([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.last(), AppContext::signedInNotice.toString());
    // Signed in, the tray's entries no longer lead to the browser.
    Q_EMIT tray.settingsRequested(false);
    Q_EMIT tray.repairRequested();
    settle();
    EXPECT_EQ(opened.size(), 2);
}

// Starting the application again while it runs brings it forward: signed out it leads to the
// sign-in, signed in it says that it runs.
TEST_F(AccountWiring, ASecondStartBringsTheRunningCopyForward)
{
    buildApplication();
    context->parts().entries.bringForward();
    settle();
    EXPECT_EQ(opened.size(), 1);

    storeSession();
    context.reset();
    opened.clear();
    buildApplication();
    context->parts().entries.bringForward();
    settle();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(notices.last(), AppContext::runningNotice.toString());
    EXPECT_TRUE(context->parts().pill->panel()->isVisible());
}
