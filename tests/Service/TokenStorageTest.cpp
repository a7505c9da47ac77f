// The session over the token file when the disk is full: the service has already spent the old
// refresh token, so the new pair must not be lost with the write that failed. It is used for every
// later request and refresh, the user is told once, and it reaches the file as soon as there is
// room again, so the next launch still signs in.

#include "support/FakeHttpServer.h"
#include "support/FullDisk.h"
#include "support/RotatingTokenService.h"
#include "support/RunTask.h"

#include "Base/Clock.h"
#include "Base/Json.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class TokenStorageTest : public testing::Test {
public:
    void SetUp() override { startOver(); }
    void TearDown() override
    {
        session.reset();
        processPendingEvents();
    }

    // A new folder whose file holds a session the service takes ("r1"), and a launch over it.
    void startOver()
    {
        session.reset();
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        server = std::make_unique<FakeHttpServer>();
        service = std::make_unique<RotatingTokenService>(*server);
        FileTokenStore(folder->path()).save({ u"a1"_s, u"r1"_s, clock->now().addSecs(3600) });
        launch();
    }

    // The session as a launch makes it, over the file in the folder.
    void launch()
    {
        session.reset();
        store = std::make_shared<FileTokenStore>(folder->path());
        session = std::make_unique<QuilloraSession>(server->baseURL(), store, u"Test"_s, &network,
                                                    clock);
        unsaved = std::make_unique<QSignalSpy>(session.get(), &QuilloraSession::tokensUnsaved);
    }

    // The refresh token in the file, as the next launch would read it.
    QString refreshTokenOnDisk() const
    {
        QFile file(sessionFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return Json::parseObject(file.readAll()).value(u"refreshToken").toString();
    }

    QString sessionFile() const { return folder->filePath(u"session.json"_s); }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<RotatingTokenService> service;
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FileTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
    std::unique_ptr<QSignalSpy> unsaved;
};

} // namespace

// A refresh whose new pair the full disk would not take: the next refresh presents the new token,
// the user hears of it once, and the pair reaches the file by whichever chance comes first once
// there is room: the session's own retry, the next save, the account check, or quitting. The
// next launch then refreshes without being told the token was reused.
TEST_F(TokenStorageTest, ARotatedPairTheDiskCouldNotTakeIsKeptAndWrittenWhenThereIsRoom)
{
    const struct {
        const char *chance;
        std::function<void(TokenStorageTest &)> take;
        QString written;
    } cases[] = {
        { "the retry",
          [](TokenStorageTest &t) { t.clock->advance(QuilloraSession::unsavedRetryLongest); },
          u"r3"_s },
        { "the next refresh",
          [](TokenStorageTest &t) { runTask(t.session->refreshAfterRejection()); }, u"r4"_s },
        { "the account check", [](TokenStorageTest &t) { t.store->load(); }, u"r3"_s },
        { "quitting", [](TokenStorageTest &t) { t.session.reset(); }, u"r3"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.chance);
        startOver();
        {
            FullDisk full;
            ASSERT_TRUE(full.isFull());
            runTask(session->refreshAfterRejection());
            EXPECT_EQ(refreshTokenOnDisk(), u"r1"_s) << "the write went through a full disk";
            EXPECT_EQ(unsaved->count(), 1);
            // Whoever asks the store (the window's account check) gets the pair in use.
            ASSERT_TRUE(store->load());
            EXPECT_EQ(store->load()->refreshToken, u"r2"_s);

            // Still full: the next refresh presents the new token, and nothing is said again,
            // not by the refresh and not by a retry that fails.
            runTask(session->refreshAfterRejection());
            clock->advance(QuilloraSession::unsavedRetryDelay);
            EXPECT_EQ(service->received, (QStringList { u"r1"_s, u"r2"_s }));
            EXPECT_TRUE(session->isSignedIn());
            EXPECT_EQ(unsaved->count(), 1);
            EXPECT_EQ(refreshTokenOnDisk(), u"r1"_s);
        }
        row.take(*this);
        EXPECT_EQ(refreshTokenOnDisk(), row.written);

        // The next launch signs in with what the file holds.
        launch();
        service->received.clear();
        EXPECT_NO_THROW(runTask(session->refreshAfterRejection()));
        EXPECT_EQ(service->received, QStringList { row.written });
        EXPECT_TRUE(session->isSignedIn());
    }
}

// Signing out while a pair waits for room: nothing brings the session back, not the retry and not
// quitting.
TEST_F(TokenStorageTest, ASignOutDropsAPairThatWaitsForRoom)
{
    {
        FullDisk full;
        ASSERT_TRUE(full.isFull());
        runTask(session->refreshAfterRejection());
        EXPECT_EQ(unsaved->count(), 1);
        session->forgetTokens();
    }
    clock->advance(QuilloraSession::unsavedRetryLongest);
    session.reset();
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_FALSE(FileTokenStore(folder->path()).load());
}
