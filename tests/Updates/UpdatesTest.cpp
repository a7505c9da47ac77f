/*
 * Covers the update check from comparing version strings up to a controller that fetches a signed
 * feed from a scripted server. Version order, remembered versions, wording and feed reading are
 * tested directly, mostly by table. The UpdateChecks fixture joins the server, an in-memory
 * preference store and a real client and controller: a test sets the reply, runs a check to its
 * end and reads the status or the failure. Controllers made within one test share the store, which
 * is how a restart is played.
 */
#include "Base/Clock.h"
#include "Base/Environment.h"
#include "Interface/PreferenceStore.h"
#include "Updates/UpdateController.h"
#include "Updates/UpdateCopy.h"
#include "Updates/UpdateFeed.h"
#include "Updates/UpdateMemoryFile.h"
#include "Updates/UpdateStatus.h"
#include "Updates/Version.h"
#include "support/EndlessBodyServer.h"
#include "support/FakeUpdateFeed.h"
#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QJsonValue>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(UpdateVersions, CompareByNumbersFromTheLeft)
{
    struct Case {
        QString a, b;
        bool newer;
    };
    // Empty parts are dropped and missing ones count as zero, so "1..2" equals "1.2" and "1.2"
    // equals "1.2.0". A part that is not purely digits counts as zero as a whole: "1.2.3-beta"
    // reads as 1.2.0, which is why 1.2.1 is newer, and "+2" reads as 0. A number too large to hold
    // also becomes zero rather than the newest version. ".1." reads as 1 and so beats 0.9.
    const Case cases[] = {
        { u"1.10"_s, u"1.9"_s, true },
        { u"2"_s, u"1.9.9"_s, true },
        { u"1.2"_s, u"1.2.0"_s, false },
        { u"1.2.0"_s, u"1.2"_s, false },
        { u"1..2"_s, u"1.2"_s, false },
        { u"1.2"_s, u"1..2"_s, false },
        { u"1.2.3-beta"_s, u"1.2.0"_s, false },
        { u"1.2.1"_s, u"1.2.3-beta"_s, true },
        { u""_s, u"0"_s, false },
        { u"0.0.1"_s, u""_s, true },
        { u"rc1"_s, u"0"_s, false },
        { u"garbage"_s, u"1.0.0"_s, false },
        { u"1.0.0"_s, u"garbage"_s, true },
        { u"-1"_s, u"0"_s, false },
        { u"+2"_s, u"1"_s, false },
        { u".1."_s, u"0.9"_s, true },
        { u"99999999999999999999"_s, u"1"_s, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.a + u" vs "_s + c.b).toStdString());
        EXPECT_EQ(UpdateVersions::isNewer(c.a, c.b), c.newer);
    }
}

TEST(RememberedUpdate, AStoredVersionCountsOnlyWhileItIsNewer)
{
    MemoryPreferenceStore preferences;
    RememberedUpdate memory(StoredVersion::standard(preferences, RememberedUpdate::key));
    EXPECT_EQ(memory.status(u"1.0.0"_s), UpdateStatus::current());
    memory.remember(u"1.1.0"_s);
    EXPECT_EQ(memory.status(u"1.0.0"_s), UpdateStatus::available(u"1.1.0"_s));
    // Asking for the status also tidies the store: a remembered version that the running one has
    // reached is removed by this call, so the check of version() has to come after it.
    EXPECT_EQ(memory.status(u"1.1.0"_s), UpdateStatus::current());
    EXPECT_EQ(memory.version(), std::nullopt) << "not newer than what runs: forgotten";

    // Garbage compares as zeros: never newer, and forgotten at once.
    preferences.setValue(RememberedUpdate::key, u"not a version"_s);
    EXPECT_EQ(memory.status(u"1.0.0"_s), UpdateStatus::current());
    preferences.setValue(RememberedUpdate::key, QJsonValue(3));
    EXPECT_EQ(memory.version(), std::nullopt) << "a number is not a stored version";
}

TEST(UpdateNoticePolicy, AnnouncesEachNewerVersionOnce)
{
    MemoryPreferenceStore preferences;
    UpdateNoticePolicy policy(StoredVersion::standard(preferences, UpdateNoticePolicy::key));
    EXPECT_FALSE(policy.shouldAnnounce(u"1.0.0"_s, u"1.0.0"_s))
        << "never a version that is not newer than what runs";
    EXPECT_TRUE(policy.shouldAnnounce(u"1.2.0"_s, u"1.0.0"_s));
    // The announced version is stored by this call, apart from the question whether to announce,
    // so the caller has to make it once the notice is out.
    policy.recordAnnounced(u"1.2.0"_s);
    EXPECT_FALSE(policy.shouldAnnounce(u"1.2.0"_s, u"1.0.0"_s));
    // 1.1.0 is newer than the running 1.0.0 but older than the announced 1.2.0; a version has to
    // beat both.
    EXPECT_FALSE(policy.shouldAnnounce(u"1.1.0"_s, u"1.0.0"_s));
    EXPECT_TRUE(policy.shouldAnnounce(u"1.3.0"_s, u"1.0.0"_s));
    preferences.setValue(UpdateNoticePolicy::key, u"junk"_s);
    // Junk in the store compares as zeros, so it cannot silence later notices.
    EXPECT_TRUE(policy.shouldAnnounce(u"1.0.1"_s, u"1.0.0"_s));
}

TEST(UpdateCheckNow, OnlyOneTrueOrYesInAnyCase)
{
    for (const char *on : { "1", "true", "TRUE", "Yes", "yes" })
        EXPECT_TRUE(updateCheckRequested(QString::fromLatin1(on))) << on;
    // The text is matched whole and untrimmed: a space on either side or one letter too many is a
    // refusal.
    for (const char *off : { " 1", "1 ", "on", "2", "", "y", "truee" })
        EXPECT_FALSE(updateCheckRequested(QString::fromLatin1(off))) << off;
    EXPECT_FALSE(updateCheckRequested(std::nullopt));
}

TEST(UpdateCopy, TextsOfEveryStatus)
{
    const QString running = u"1.0.0"_s;
    struct Case {
        UpdateStatus status;
        QString menu, summary;
        // None while a check is running, as there is nothing to press then.
        std::optional<QString> action;
        bool badge;
    };
    const Case cases[] = {
        { UpdateStatus::current(), u"Check for Updates…"_s,
          u"Quillora 1.0.0 is the latest version."_s, u"Check Now"_s, false },
        { UpdateStatus::checking(), u"Checking for Updates…"_s, u"Checking for a newer version…"_s,
          std::nullopt, false },
        { UpdateStatus::failed(), u"Check for Updates…"_s,
          u"Could not check for updates. It will try again later."_s, u"Check Now"_s, false },
        { UpdateStatus::available(u"1.4.0"_s), u"Update to 1.4.0…"_s,
          u"Version 1.4.0 is ready to install."_s, u"Open Download Page"_s, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menu.toStdString());
        EXPECT_EQ(UpdateCopy::menuTitle(c.status), c.menu);
        EXPECT_EQ(UpdateCopy::settingsSummary(c.status, running), c.summary);
        EXPECT_EQ(UpdateCopy::settingsAction(c.status), c.action);
        EXPECT_EQ(UpdateCopy::showsBadge(c.status), c.badge);
        // Badge, prominence and hasUpdate have to agree for each status, so one column of the
        // table serves all three.
        EXPECT_EQ(UpdateCopy::isProminent(c.status), c.badge);
        EXPECT_EQ(c.status.hasUpdate(), c.badge);
    }
    EXPECT_EQ(UpdateCopy::notificationTitle(u"1.4.0"_s), u"Quillora 1.4.0 is ready"_s);
    // The version is part of the identifier, so notices for two versions never share one.
    EXPECT_EQ(UpdateCopy::notificationIdentifier(u"1.4.0"_s), u"quillora.update.1.4.0"_s);
}

TEST(BuildIdentity, VersionWithItsBuildWhenItSaysSomethingElse)
{
    // The build appears in brackets only when it is neither empty nor the same as the version; an
    // empty version falls back to 1.0.0.
    EXPECT_EQ(BuildIdentity::version(u"2.3"_s, u"2.3"_s), u"2.3"_s);
    EXPECT_EQ(BuildIdentity::version(u"2.3"_s, u"118"_s), u"2.3 (118)"_s);
    EXPECT_EQ(BuildIdentity::version(u"2.3"_s, u""_s), u"2.3"_s);
    EXPECT_EQ(BuildIdentity::version(u""_s, u""_s), u"1.0.0"_s);
    EXPECT_FALSE(Version::current().isEmpty());
}

TEST(UpdateFeeds, ReadsOnlyASignedWellFormedDocument)
{
    Tests::FeedSigningKey key;
    // Makes genuine signatures, but the reader is given only the public half of the first key.
    Tests::FeedSigningKey other;
    const QByteArray good
        = Tests::FakeUpdateFeed::document(u"1.4.0"_s, u"https://quillora.example/get"_s);
    // Always reads with the first key, so the cases differ only in body and signature.
    const auto read = [&](const QByteArray &body, const QByteArray &signature) {
        return UpdateFeeds::read(body, signature, key.publicKey());
    };
    const auto feed = read(good, key.signatureFile(good));
    ASSERT_TRUE(std::holds_alternative<UpdateFeed>(feed));
    EXPECT_EQ(std::get<UpdateFeed>(feed).version, u"1.4.0"_s);
    EXPECT_EQ(std::get<UpdateFeed>(feed).page, QUrl(u"https://quillora.example/get"_s));

    using K = UpdateCheckFailure::Kind;
    struct Case {
        const char *name;
        QByteArray body;
        std::optional<QByteArray> signature; // none: signed with the right key
        K kind;
    };
    // The signature cases reuse the good body, so only the signature can be at fault; the later
    // ones are correctly signed, so they get past that check and fail on their content. One added
    // space is enough to spoil a signature, since it covers the exact bytes. "AAAA" is valid
    // base64 but yields only three bytes. A wrong type for the notes counts as notJson, while
    // version and page have kinds of their own.
    const Case cases[] = {
        { "signed by another key", good, other.signatureFile(good), K::badSignature },
        { "signature of other bytes", good, key.signatureFile(good + ' '), K::badSignature },
        { "signature not base64", good, QByteArray("%%%"), K::badSignature },
        { "signature too short", good, QByteArray("AAAA"), K::badSignature },
        { "no signature", good, QByteArray(), K::badSignature },
        { "not JSON", "<html>down</html>", std::nullopt, K::notJson },
        { "an array", "[1,2]", std::nullopt, K::notJson },
        { "version missing", R"({"page":"https://q.example/"})", std::nullopt, K::badVersion },
        { "version a number", R"({"version":1.4,"page":"https://q.example/"})", std::nullopt,
          K::badVersion },
        { "version empty", R"({"version":" ","page":"https://q.example/"})", std::nullopt,
          K::badVersion },
        { "page over plain http", R"({"version":"2","page":"http://q.example/"})", std::nullopt,
          K::badPage },
        { "page a file", R"({"version":"2","page":"file:///etc/passwd"})", std::nullopt,
          K::badPage },
        { "page relative", R"({"version":"2","page":"/download"})", std::nullopt, K::badPage },
        { "notes a number", R"({"version":"2","page":"https://q.example/","notes":3})",
          std::nullopt, K::notJson },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty QByteArray is still a value, so "no signature" really passes an empty one; only
        // nullopt is replaced by a signature made for this body.
        const auto outcome = read(c.body, c.signature.value_or(key.signatureFile(c.body)));
        ASSERT_TRUE(std::holds_alternative<UpdateCheckFailure>(outcome));
        EXPECT_EQ(std::get<UpdateCheckFailure>(outcome).kind, c.kind);
        EXPECT_FALSE(std::get<UpdateCheckFailure>(outcome).sentence().isEmpty());
    }
}

namespace {

// Holds the store and the feed server for one test. Controllers are locals of the test body, so
// they are destroyed before both.
class UpdateChecks : public ::testing::Test {
protected:
    // Builds a controller that believes 1.0.0 is running and trusts the fake feed's key. Each call
    // gives a new one on the same store; the deadline is in seconds and is shortened only where a
    // test waits for it to pass.
    std::unique_ptr<UpdateController> makeController(double deadline = 10)
    {
        UpdateConfiguration configuration;
        configuration.feed = feed.feedURL();
        configuration.publicKey = feed.publicKey();
        configuration.deadlineSeconds = deadline;
        auto client = std::make_unique<UpdateFeedClient>(Clock::system(), configuration);
        return std::make_unique<UpdateController>(preferences, u"1.0.0"_s, std::move(client),
                                                  Clock::system());
    }

    MemoryPreferenceStore preferences;
    Tests::FakeUpdateFeed feed;
};

} // namespace

TEST_F(UpdateChecks, AFoundVersionIsRememberedAcrossRestartsAndAnnouncedOnce)
{
    feed.serve(u"1.4.0"_s);
    auto controller = makeController();
    // Both spies are attached before start, so no signal can slip by before counting begins.
    QSignalSpy announced(controller.get(), &UpdateController::announce);
    QSignalSpy finished(controller.get(), &UpdateController::userCheckFinished);
    controller->start();
    EXPECT_EQ(controller->status(), UpdateStatus::current());

    controller->checkForUpdates();
    // The status changes within the call, before the event loop has run, and canCheck already
    // refuses a second check while this one is under way.
    EXPECT_EQ(controller->status(), UpdateStatus::checking());
    EXPECT_FALSE(controller->canCheck());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(controller->status(), UpdateStatus::available(u"1.4.0"_s));
    ASSERT_TRUE(controller->foundFeed());
    // serve was given no page, so this is the address the fake feed fills in by itself.
    EXPECT_EQ(controller->foundFeed()->page, QUrl(u"https://quillora.example/download"_s));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), u"1.4.0"_s);

    // The same version found again is not announced again.
    Tests::runTask(controller->check(false));
    EXPECT_EQ(announced.count(), 1);

    // A restart knows the version before any check.
    auto restarted = makeController();
    restarted->start();
    EXPECT_EQ(restarted->status(), UpdateStatus::available(u"1.4.0"_s));

    // Until a check finds nothing newer.
    feed.serve(u"1.0.0"_s);
    Tests::runTask(restarted->check(false));
    EXPECT_EQ(restarted->status(), UpdateStatus::current());
    // A third start shows that the stored version went as well, not just the status held by the
    // second controller.
    auto third = makeController();
    third->start();
    EXPECT_EQ(third->status(), UpdateStatus::current());
}

TEST_F(UpdateChecks, EveryBadFeedEndsFailedWithItsReason)
{
    using K = UpdateCheckFailure::Kind;
    struct Case {
        const char *name;
        // Sets up the reply when called, not when the table is built, since all cases share one
        // server and each must be served just before its own check.
        std::function<void()> serve;
        K kind;
    };
    const Case cases[] = {
        { "wrong signature",
          [&] {
              const QByteArray body
                  = Tests::FakeUpdateFeed::document(u"2"_s, u"https://x.example/"_s);
              // The body is well formed and the signature genuine, but made with a throwaway key,
              // so only the key can be the reason for the failure.
              feed.serveSigned(body, Tests::FeedSigningKey().signatureFile(body));
          },
          K::badSignature },
        { "not JSON", [&] { feed.serveBody("not json"); }, K::notJson },
        { "version a number",
          [&] { feed.serveBody(R"({"version":2,"page":"https://x.example/"})"); }, K::badVersion },
        { "body over 64 KiB",
          [&] {
              // 70 * 1024 is 71,680 characters, past the cap of 65,536 bytes before the rest of
              // the document is counted.
              feed.serveBody(Tests::FakeUpdateFeed::document(u"2"_s, u"https://x.example/"_s,
                                                             QString(70 * 1024, u'x')));
          },
          K::tooLarge },
        { "HTTP 404", [&] { feed.serveFeedReply(Tests::ScriptedReply::json(404, "{}")); },
          K::httpStatus },
        { "HTTP 500", [&] { feed.serveFeedReply(Tests::ScriptedReply::json(500, "{}")); },
          K::httpStatus },
        { "redirect to plain http",
          [&] {
              Tests::ScriptedReply redirect;
              redirect.status = 302;
              // The target is plain http, so the check ends here with a kind of its own instead of
              // httpStatus.
              redirect.headers.append(std::pair<QByteArray, QByteArray>(
                  "location", "http://updates.example/feed.json"));
              feed.serveFeedReply(redirect);
          },
          K::insecureRedirect },
        { "closed without an answer",
          [&] {
              Tests::ScriptedReply drop;
              // The connection closes before any status line, so there is no HTTP status to report
              // and the kind is network.
              drop.drop = true;
              feed.serveFeedReply(drop);
          },
          K::network },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        auto controller = makeController();
        QSignalSpy finished(controller.get(), &UpdateController::userCheckFinished);
        controller->checkForUpdates();
        // userCheckFinished comes for a failed check too, so the wait ends on either outcome.
        ASSERT_TRUE(Tests::processEventsUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(controller->status(), UpdateStatus::failed());
        ASSERT_TRUE(controller->lastFailure());
        EXPECT_EQ(controller->lastFailure()->kind, c.kind)
            << controller->lastFailure()->reason().toStdString();
        EXPECT_EQ(UpdateCopy::menuTitle(controller->status()), u"Check for Updates…"_s);
        EXPECT_EQ(UpdateCopy::settingsAction(controller->status()), u"Check Now"_s);
        // The store is shared by all the cases, so this also shows that none of the earlier
        // failures left a version behind.
        EXPECT_EQ(preferences.value(RememberedUpdate::key), std::nullopt)
            << "a failure remembers nothing";
    }
}

// A redirect that names no address (a 304 among them) is an answer, not a road: asked once, it
// ends the check as the error it is.
TEST_F(UpdateChecks, ARedirectWithoutAnAddressIsAskedOnceAndFails)
{
    struct Case {
        int status;
        std::optional<QByteArray> location;
    };
    // A Location header that is present but empty, as in the 301 case, is treated like a missing
    // one.
    const Case cases[] = { { 302, std::nullopt }, { 301, QByteArray() }, { 304, std::nullopt } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        Tests::ScriptedReply reply;
        reply.status = c.status;
        if (c.location)
            reply.headers.append(std::pair<QByteArray, QByteArray>("location", *c.location));
        feed.serveFeedReply(reply);
        // The server goes on counting across the cases, so each one compares with the count before
        // its own check.
        const int before = feed.server.count(Tests::FakeUpdateFeed::feedPath);
        auto controller = makeController();
        Tests::runTask(controller->check(false));
        EXPECT_EQ(feed.server.count(Tests::FakeUpdateFeed::feedPath) - before, 1);
        EXPECT_EQ(controller->status(), UpdateStatus::failed());
        ASSERT_TRUE(controller->lastFailure());
        // The detail is compared as well as the kind: it has to be the status as text, "302" for
        // the first case.
        EXPECT_EQ(*controller->lastFailure(),
                  (UpdateCheckFailure { UpdateCheckFailure::Kind::httpStatus,
                                        QString::number(c.status) }));
    }
}

// A feed server that sends an endless chunked body as fast as it can: the check stops at the
// cap instead of taking in everything until the deadline.
TEST_F(UpdateChecks, AnEndlessBodyStopsAtTheCap)
{
    Tests::EndlessBodyServer endless;
    UpdateConfiguration configuration;
    configuration.feed = endless.url(Tests::FakeUpdateFeed::feedPath);
    configuration.publicKey = feed.publicKey();
    // Only the fallback: if the cap did not stop the read, the check would end here with deadline
    // instead of tooLarge.
    configuration.deadlineSeconds = 8;
    auto client = std::make_unique<UpdateFeedClient>(Clock::system(), configuration);
    UpdateController controller(preferences, u"1.0.0"_s, std::move(client), Clock::system());
    Tests::runTask(controller.check(false));
    ASSERT_TRUE(controller.lastFailure());
    EXPECT_EQ(controller.lastFailure()->kind, UpdateCheckFailure::Kind::tooLarge)
        << controller.lastFailure()->reason().toStdString();
    // What the server got out before the connection went: the cap and what the socket buffers
    // hold, far from the hundreds of megabytes an unbounded reader takes in.
    EXPECT_LT(endless.stopAndCountSent(), qint64(64) * 1024 * 1024);
}

TEST_F(UpdateChecks, AFeedThatStaysSilentEndsAtTheDeadline)
{
    Tests::ScriptedReply held;
    // The server takes the request but keeps its reply back, so only the deadline of 0.3 seconds
    // can end the check.
    held.held = true;
    feed.serveFeedReply(held);
    auto controller = makeController(0.3);
    Tests::runTask(controller->check(false));
    EXPECT_EQ(controller->status(), UpdateStatus::failed());
    ASSERT_TRUE(controller->lastFailure());
    EXPECT_EQ(controller->lastFailure()->kind, UpdateCheckFailure::Kind::deadline);
    // Comes after the checks, as a reply let go earlier could reach the client before the
    // deadline.
    feed.server.release();
}

TEST_F(UpdateChecks, CheckNowAtLaunchOnlyForTheExactWords)
{
    feed.serve(u"1.4.0"_s);
    // The refused words go first: their count is compared with plain 0, which holds only while no
    // check has been made on this server.
    for (const char *off : { " 1", "on", "2" }) {
        auto controller = makeController();
        controller->checkNowIfAsked(
            Environment({ { u"QUILLORA_UPDATE_CHECK_NOW"_s, QString::fromLatin1(off) } }));
        // Gives a check started by mistake the chance to send its request before the count is
        // read.
        Tests::processPendingEvents();
        EXPECT_EQ(feed.server.count(Tests::FakeUpdateFeed::feedPath), 0) << off;
    }
    auto controller = makeController();
    QSignalSpy changes(controller.get(), &UpdateController::statusChanged);
    controller->checkNowIfAsked(Environment({ { u"QUILLORA_UPDATE_CHECK_NOW"_s, u"Yes"_s } }));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return controller->status().hasUpdate(); }));
    // The status goes straight from current to available, one change; a step through checking
    // would make it two.
    ASSERT_EQ(changes.count(), 1) << "a background check never shows checking";
}

TEST(UpdateController, WithoutAFeedItRefusesAndNeverSticksAtChecking)
{
    MemoryPreferenceStore preferences;
    // A null client stands for a build without a feed; the controller has to accept it and report
    // itself unavailable.
    UpdateController controller(preferences, u"1.0.0"_s, nullptr, Clock::system());
    QSignalSpy finished(&controller, &UpdateController::userCheckFinished);
    controller.start();
    EXPECT_FALSE(controller.isAvailable());
    EXPECT_FALSE(controller.canCheck());
    controller.checkForUpdates();
    EXPECT_EQ(controller.status(), UpdateStatus::current());
    // The signal comes within the call, with no event loop run, so whoever waits for the end of a
    // user's check gets an answer even when it is refused.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(controller.lastFailure()->kind, UpdateCheckFailure::Kind::unavailable);
    EXPECT_FALSE(UpdateConfiguration {}.isAvailable());
}

TEST(UpdateMemoryFile, KeepsTheVersionsAcrossRunsAndForgetsByRemoving)
{
    QTemporaryDir folder;
    {
        // The block ends the first run: this object is gone before the folder is opened again, so
        // the version must have reached the disk by then.
        UpdateMemoryFile memory(folder.path());
        RememberedUpdate remembered(StoredVersion::standard(memory, RememberedUpdate::key));
        remembered.remember(u"1.4.0"_s);
    }
    UpdateMemoryFile again(folder.path());
    RememberedUpdate remembered(StoredVersion::standard(again, RememberedUpdate::key));
    EXPECT_EQ(remembered.status(u"1.0.0"_s), UpdateStatus::available(u"1.4.0"_s));
    remembered.forget();
    QFile file(folder.filePath(UpdateMemoryFile::fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The key is spelled out, so it has to follow RememberedUpdate::key if that changes; with an
    // outdated name the search would find nothing and prove nothing.
    EXPECT_FALSE(file.readAll().contains("QuilloraKnownUpdateVersion"))
        << "forgetting removes the key, it does not store null";

    // A file that is not ours to read is kept aside, not overwritten.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An array that is never closed, so the file cannot be parsed at all.
    file.write("[not an object");
    file.close();
    UpdateMemoryFile damaged(folder.path());
    // A damaged file reads as an empty store instead of failing.
    EXPECT_EQ(damaged.value(RememberedUpdate::key), std::nullopt);
    damaged.setValue(UpdateNoticePolicy::key, u"1.4.0"_s);
    // Looked for only after a write, the moment at which the damaged content would be lost if it
    // had not been moved to the other name.
    EXPECT_TRUE(QFile::exists(folder.filePath(UpdateMemoryFile::fileName + u".unreadable"_s)));
}
