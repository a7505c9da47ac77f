// The application on a full data folder: the token pair of a refresh at launch that could not be
// written is still the one in use and reaches the file once there is room, so the next launch stays
// signed in; a dictation's History row that could not be written is said to the user, in words, and
// so is the sign-in that could not be saved.

#include "WiringFixture.h"

#include "support/FakeHttpServer.h"
#include "support/FullDisk.h"
#include "support/RotatingTokenService.h"

#include "Account/AccountStore.h"
#include "InstanceGate.h"
#include "Interface/Strings.h"
#include "Onboarding/Readiness.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"
#include "app/Wiring/AppDelegate.h"

#include <QtCore/QJsonObject>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QByteArray fullDiskMe
    = R"({"account":{"email":"sam@example.com","emailVerified":true,"locale":"en"}})";

class FullDataFolder : public WiringFixture {
protected:
    void TearDown() override
    {
        delegate.reset();
        gate.reset();
        WiringFixture::TearDown();
    }

    void buildApplication()
    {
        // The stored session's access token is refused at launch, once: the launch refreshes.
        service.replace(
            "GET", u"/v1/me"_s,
            ScriptedReply::json(401, R"({"error":{"code":"unauthenticated","message":"x"}})"));
        service.enqueue("GET", u"/v1/me"_s, ScriptedReply::json(200, fullDiskMe));
        build([this](AppContext::Options &options) {
            options.readinessProbe = FakeReadinessProbe::allGranted();
            options.serviceURL = service.baseURL();
            options.hasAccount = {};
            options.presentNotice = [this](const QString &text) { notices.append(text); };
        });
    }

    // The launch up to the moment the account is read (the single-copy gate is set up).
    void prepareLaunch()
    {
        gate = std::make_unique<InstanceGate>(folder.path());
        delegate = std::make_unique<AppDelegate>(folder.path(), *gate);
        ASSERT_TRUE(delegate->finishLaunching({ u"quillora"_s }));
    }
    // Reads the account at launch, as the application does, and waits for its answer.
    void readAccountAtLaunch()
    {
        delegate->start(context->parts().account, context->parts().session, environment);
        ASSERT_TRUE(
            processEventsUntil([&] { return context->parts().account.summary().has_value(); }));
    }

    QString refreshTokenOnDisk() const
    {
        QFile file(folder.filePath(u"session.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return Json::parseObject(file.readAll()).value(u"refreshToken").toString();
    }

    FakeHttpServer service;
    RotatingTokenService tokens { service };
    QStringList notices;
    std::unique_ptr<InstanceGate> gate;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

// The refresh at launch meets a full disk: the new pair stays in use (a dictation goes on with
// it), the user is told once that the sign-in could not be saved, and once there is room the pair
// is written, so the next launch presents the new refresh token and is not signed out.
TEST_F(FullDataFolder, ARefreshAtLaunchSurvivesTheFullDiskAndReachesTheFileLater)
{
    FileTokenStore(folder.path()).save({ u"a1"_s, u"r1"_s, clock->now().addSecs(3600) });
    buildApplication();
    prepareLaunch();
    {
        FullDisk full;
        ASSERT_TRUE(full.isFull());
        readAccountAtLaunch();
        EXPECT_EQ(tokens.received, QStringList { u"r1"_s });
        EXPECT_EQ(refreshTokenOnDisk(), u"r1"_s);
        EXPECT_TRUE(context->parts().session.isSignedIn());
        EXPECT_TRUE(context->hasStoredAccount());
        EXPECT_EQ(notices, QStringList { Strings::get(Strings::Key::noticeSignInUnsaved) });
        EXPECT_EQ(notices.value(0),
                  u"Couldn't save your sign-in: the disk may be full. Free some space, or you'll "
                  u"have to sign in again next time."_s);

        // Still full: the account is refused again and refreshed with the pair in memory; it is
        // not said a second time.
        service.replace(
            "GET", u"/v1/me"_s,
            ScriptedReply::json(401, R"({"error":{"code":"unauthenticated","message":"x"}})"));
        service.enqueue("GET", u"/v1/me"_s, ScriptedReply::json(200, fullDiskMe));
        ASSERT_TRUE(runTask(context->parts().session.readAccountAtLaunch()).has_value());
        EXPECT_EQ(tokens.received, (QStringList { u"r1"_s, u"r2"_s }));
        EXPECT_EQ(notices.size(), 1) << notices.join(u'\n').toStdString();
    }
    // Room again: the session's next try writes the pair.
    advance(QuilloraSession::unsavedRetryLongest);
    EXPECT_EQ(refreshTokenOnDisk(), u"r3"_s);

    // The next launch refreshes with it and stays signed in.
    context.reset();
    delegate.reset();
    gate.reset();
    notices.clear();
    tokens.received.clear();
    buildApplication();
    prepareLaunch();
    readAccountAtLaunch();
    EXPECT_EQ(tokens.received, QStringList { u"r3"_s });
    EXPECT_TRUE(context->parts().account.isSignedIn());
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

// A good dictation on a full disk: the words go where they were going, but the History row cannot
// be written, and the user is told so in words, once, instead of finding it missing later. Typed
// words are in the application; words that could not be typed are on the clipboard, and the
// notice no longer claims they are in History.
TEST_F(FullDataFolder, ADictationWhoseHistoryRowIsLostSaysSo)
{
    const struct {
        const char *name;
        bool typing;
        QString notice;
    } cases[] = {
        { "typed", true, u"Couldn't keep that in History: the disk may be full."_s },
        { "on the clipboard", false,
          u"Couldn't type that. It's on your clipboard, but not in History: the disk may be "
          u"full."_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        context.reset();
        notices.clear();
        fake.focusedElement->setAcceptsText(row.typing);
        fake.keystrokes->setAvailability(row.typing ? Availability::yes()
                                                    : Availability::no(u"no display"_s));
        buildApplication();
        {
            FullDisk full;
            ASSERT_TRUE(full.isFull());
            dictate();
            ASSERT_TRUE(processEventsUntil([&] { return !notices.isEmpty(); }));
            settle();
        }
        EXPECT_EQ(row.typing ? typed() : fake.pasteboard->plainText(), phrase);
        EXPECT_EQ(notices, QStringList { row.notice });
        EXPECT_TRUE(runTask(runTask(context->parts().history.store())->recent(10)).rows.isEmpty());
    }
}
