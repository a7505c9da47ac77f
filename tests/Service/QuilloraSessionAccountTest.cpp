/*
 * Runs a QuilloraSession against a local fake HTTP server to check account reads, account changes,
 * linking, sign-in and sign-out. A test scripts the reply for a method and path, runs the
 * session's task to its end, then inspects the recorded requests, the in-memory token store and
 * the session's signed-in state. The fake server lives for the whole test while makeSession
 * replaces the store and the session, so request counts add up across sessions but store counters
 * start again. The signed-in sessions start with an hour left on the access token, which keeps
 * token refreshes out of these tests.
 */
#include "InMemoryTokenStore.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Base/Clock.h"
#include "Base/Json.h"
#include "Interface/Strings.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QJsonArray>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Quillora;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::InMemoryTokenStore;
using Quillora::Tests::RecordedRequest;
using Quillora::Tests::ScriptedReply;

namespace {

const QString mePath = QStringLiteral("/v1/me");

// The service sends the expiry as ISO text, unlike the file store's format, where it is a number
// of seconds. Both arguments go in unescaped.
QByteArray tokensBody(const QByteArray &access, const QByteArray &refresh)
{
    return "{\"accessToken\":\"" + access + "\",\"refreshToken\":\"" + refresh
        + "\",\"accessTokenExpiresAt\":\"2030-01-01T00:00:00Z\"}";
}

QByteArray errorBody(const QByteArray &code)
{
    return "{\"error\":{\"code\":\"" + code + "\",\"message\":\"refused\",\"requestId\":\"r-9\"}}";
}

// Holds just the members the summary requires; the locale is the part the tests vary.
QByteArray meBody(const QByteArray &locale)
{
    return "{\"account\":{\"email\":\"sam@example.com\",\"emailVerified\":true,\"locale\":\""
        + locale + "\"}}";
}

// The server closes the connection without answering, so the session sees a transport failure and
// no HTTP status.
ScriptedReply dropped()
{
    ScriptedReply reply;
    reply.drop = true;
    return reply;
}

class QuilloraSessionAccountTest : public testing::Test {
protected:
    // The interface language is reached through static calls and so outlives a single test. It is
    // set here and again in TearDown, so that neither an earlier nor a later test is affected.
    void SetUp() override { Strings::use(InterfaceLocale::English); }
    void TearDown() override
    {
        // The session goes first because it uses the network manager. The pending events are then
        // handled while the manager and the server still exist, as both are destroyed only with
        // the fixture.
        session.reset();
        Tests::processPendingEvents();
        Strings::use(InterfaceLocale::English);
    }

    // Signed in means the tokens a1 and r1 with 3600 seconds left on the manual clock, far outside
    // the 30 seconds in which a request would refresh them first.
    void makeSession(bool signedIn)
    {
        std::optional<QuilloraTokens> tokens;
        if (signedIn)
            tokens = QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                      clock->now().addSecs(3600) };
        store = std::make_shared<InMemoryTokenStore>(tokens);
        session = std::make_unique<QuilloraSession>(server.baseURL(), store,
                                                    QStringLiteral("Test Box"), &network, clock);
    }

    // At least one request to the path must have arrived, as last() on an empty list is not
    // allowed. Check the count first where that is in doubt.
    QJsonObject lastBody(const QString &path) const
    {
        return Json::parseObject(server.requestsTo(path).last().body);
    }

    FakeHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
};

} // namespace

TEST_F(QuilloraSessionAccountTest, AccountSummaryIsNoneOnEveryFailureWithoutRetrying)
{
    makeSession(false);
    // Without tokens the answer is empty and nothing is sent.
    EXPECT_FALSE(Tests::runTask(session->accountSummary()));
    EXPECT_EQ(server.count(mePath), 0);

    makeSession(true);
    const struct {
        const char *name;
        ScriptedReply reply;
        bool answered;
    } failures[] = {
        { "401", ScriptedReply::json(401, errorBody("unauthenticated")), true },
        { "500 without envelope", ScriptedReply::json(500, "oops"), true },
        { "unreadable body", ScriptedReply::json(200, "{\"account\":{\"email\":1}}"), true },
        { "dropped connection", dropped(), false },
    };
    for (const auto &row : failures) {
        SCOPED_TRACE(row.name);
        // Replaces the reply scripted by the row before; the recorded requests stay, which is why
        // the count is compared with an earlier one.
        server.replace("GET", mePath, row.reply);
        const int before = server.count(mePath);
        EXPECT_FALSE(Tests::runTask(session->accountSummary()));
        // An answer is taken as it is; a connection closed unanswered may be retried by the
        // network layer itself.
        if (row.answered) {
            EXPECT_EQ(server.count(mePath) - before, 1);
        }
        // Not even a 401 on this path signs the user out: a failed summary is only a missing
        // summary.
        EXPECT_TRUE(session->isSignedIn());
    }
    // The 401 row did not set off a refresh either.
    EXPECT_EQ(server.count(QStringLiteral("/v1/auth/refresh")), 0);

    // After all the failures the same session still works, with its first access token.
    server.replace("GET", mePath, ScriptedReply::json(200, meBody("de")));
    const auto summary = Tests::runTask(session->accountSummary());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->account.email, u"sam@example.com");
    EXPECT_EQ(server.requestsTo(mePath).last().header("authorization"), "Bearer a1");
}

// The client reads and stores the account's language; showing it is its owner's business, so
// the client sets no language of the application.
TEST_F(QuilloraSessionAccountTest, TheLocaleIsReadAndStoredButNeverApplied)
{
    makeSession(true);
    server.replace("GET", mePath, ScriptedReply::json(200, meBody("de-AT")));
    const std::optional<QuilloraAccountSummary> summary
        = Tests::runTask(session->readAccountAtLaunch());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->account.locale, QStringLiteral("de-AT"));
    EXPECT_EQ(Strings::current(), InterfaceLocale::English);

    server.replace("PATCH", mePath, dropped());
    // A failed change is reported to the caller by an exception, unlike a failed summary, which is
    // just empty.
    EXPECT_ANY_THROW(Tests::runTask(session->setLocale(InterfaceLocale::German)));
    EXPECT_EQ(Strings::current(), InterfaceLocale::English);

    // A 204 with an empty body is a success; the session must not try to decode it.
    server.replace("PATCH", mePath, ScriptedReply::json(204, ""));
    Tests::runTask(session->setLocale(InterfaceLocale::French));
    EXPECT_EQ(Strings::current(), InterfaceLocale::English);
    const RecordedRequest request = server.requestsTo(mePath).last();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("authorization"), "Bearer a1");
    // The whole body is compared, so the language code, fr for French, must be the only member
    // sent.
    EXPECT_EQ(lastBody(mePath),
              QJsonObject({ { QStringLiteral("locale"), QStringLiteral("fr") } }));
}

TEST_F(QuilloraSessionAccountTest, SetDisplayNameTrimsAndRefusesABlankName)
{
    makeSession(true);
    // A success is scripted up front, so the refusal of the blank name below can come only from
    // the client. The zero count then confirms that nothing was sent.
    server.replace("PATCH", mePath, ScriptedReply::json(200, "{}"));
    try {
        Tests::runTask(session->setDisplayName(QStringLiteral(" \n\t \r\n")));
        FAIL() << "a blank name was accepted";
    } catch (const QuilloraAPIError &error) {
        EXPECT_EQ(error, QuilloraAPIError::nameRequired());
    }
    EXPECT_EQ(server.count(mePath), 0);

    // Only the outer spaces go; the one between the two words stays.
    Tests::runTask(session->setDisplayName(QStringLiteral("  Sam Doe  ")));
    EXPECT_EQ(lastBody(mePath),
              QJsonObject({ { QStringLiteral("displayName"), QStringLiteral("Sam Doe") } }));
}

TEST_F(QuilloraSessionAccountTest, VocabularyTravelsWholeAndRefusalsAreNotRetried)
{
    makeSession(true);
    const QString syncPath = QStringLiteral("/v1/me/vocabulary/sync");
    const QByteArray wire = R"({"hints":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "phrase":"Quillora","isEnabled":true,"addedAt":"2025-03-01T09:30:00.000Z",
        "updatedAt":"2025-03-01T09:30:00.000Z"}],"corrections":[],"snippets":[]})";
    server.replace("POST", syncPath, ScriptedReply::json(200, wire));
    const QJsonObject changes = Json::parseObject(wire);
    const QJsonObject reply = Tests::runTask(session->syncVocabulary(changes));
    // The reply comes back member for member, with the empty lists kept.
    EXPECT_EQ(reply, changes);
    // On the way out the vocabulary is wrapped in a changes member, while the reply is the bare
    // object.
    EXPECT_EQ(lastBody(syncPath).value(u"changes").toObject(), changes);

    server.replace("POST", syncPath, ScriptedReply::json(401, errorBody("unauthenticated")));
    try {
        Tests::runTask(session->syncVocabulary(changes));
        FAIL() << "a refusal passed";
    } catch (const QuilloraAPIError &error) {
        EXPECT_EQ(error.code(), u"unauthenticated");
        EXPECT_EQ(error.statusCode(), 401);
    }
    // One request for the success and one for the refusal. A retry after the 401 would make it
    // three.
    EXPECT_EQ(server.count(syncPath), 2);

    server.replace("GET", QStringLiteral("/v1/me/vocabulary"), ScriptedReply::json(200, wire));
    EXPECT_EQ(Tests::runTask(session->readVocabulary()), changes);
}

TEST_F(QuilloraSessionAccountTest, CompleteLinkAdoptsTokensOnlyOnSuccess)
{
    const QString linkPath = QStringLiteral("/v1/auth/link/complete");
    makeSession(false);
    // The refusal comes first, so that the checks below see a session that has never held tokens.
    server.replace("POST", linkPath, ScriptedReply::json(400, errorBody("invalid_code")));
    try {
        Tests::runTask(session->completeLink(QStringLiteral("c"), QStringLiteral("v")));
        FAIL() << "a refusal passed";
    } catch (const QuilloraAPIError &error) {
        EXPECT_EQ(error.code(), u"invalid_code");
        EXPECT_EQ(error.statusCode(), 400);
    }
    EXPECT_FALSE(session->isSignedIn());
    // A refused code must leave the store untouched, or a later start could find tokens that were
    // never granted.
    EXPECT_EQ(store->saves, 0);

    server.replace("POST", linkPath, ScriptedReply::json(200, tokensBody("a2", "r2")));
    Tests::runTask(session->completeLink(QStringLiteral("c"), QStringLiteral("v")));
    EXPECT_TRUE(session->isSignedIn());
    ASSERT_TRUE(store->stored);
    EXPECT_EQ(store->stored->accessToken, u"a2");
    const RecordedRequest request = server.requestsTo(linkPath).last();
    // Linking happens before there is a session, so the request carries no bearer token.
    EXPECT_TRUE(request.header("authorization").isEmpty());
    EXPECT_EQ(Json::parseObject(request.body),
              QJsonObject({ { QStringLiteral("code"), QStringLiteral("c") },
                            { QStringLiteral("verifier"), QStringLiteral("v") } }));
}

TEST_F(QuilloraSessionAccountTest, SignInBodyCarriesDeviceAndPreferredInterfaceLanguage)
{
    // The first preferred language the interface supports wins, reduced to its language part:
    // ca-ES is passed over and pt-BR gives pt. When none fits, as with ja-JP and ko, the answer is
    // en.
    const struct {
        QStringList preferred;
        const char *locale;
    } cases[] = {
        { { QStringLiteral("ca-ES"), QStringLiteral("pt-BR") }, "pt" },
        { { QStringLiteral("ja-JP"), QStringLiteral("ko") }, "en" },
    };
    const QString loginPath = QStringLiteral("/v1/auth/login");
    server.replace("POST", loginPath, ScriptedReply::json(200, tokensBody("a2", "r2")));
    for (const auto &row : cases) {
        SCOPED_TRACE(row.locale);
        makeSession(false);
        const QStringList preferred = row.preferred;
        // The function keeps its own copy of the list. The last session lives on into TearDown,
        // when the table in this test is already gone.
        session->setPreferredLanguagesSource([preferred] { return preferred; });
        // The spaces around the password are deliberate: it has to reach the service unchanged,
        // unlike a display name, which is trimmed.
        Tests::runTask(session->signIn(QStringLiteral("sam@example.com"), QStringLiteral(" pw ")));
        EXPECT_TRUE(session->isSignedIn());
        EXPECT_EQ(lastBody(loginPath),
                  QJsonObject({ { QStringLiteral("email"), QStringLiteral("sam@example.com") },
                                { QStringLiteral("password"), QStringLiteral(" pw ") },
                                { QStringLiteral("deviceName"), QStringLiteral("Test Box") },
                                { QStringLiteral("locale"), QString::fromUtf8(row.locale) } }));
    }
}

TEST_F(QuilloraSessionAccountTest, SignOutForgetsFirstAndIgnoresTheService)
{
    const QString logoutPath = QStringLiteral("/v1/auth/logout");
    makeSession(true);
    auto held = ScriptedReply::json(500, "");
    // The server records the request but keeps the answer back until release(), which lets the
    // test look at the session in between.
    held.held = true;
    server.replace("POST", logoutPath, held);
    auto signingOut = Tests::start(session->signOut());
    // Signed out before the service has even answered.
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_FALSE(store->stored);
    // Waits until the logout request has really arrived; only then does the check that the task is
    // still running mean anything.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));
    EXPECT_FALSE(signingOut.isDone());
    server.release();
    // A 500 from the service must not surface here: the user is signed out in either case.
    signingOut.result();
    // The refresh token still reaches the service although the store was emptied before the
    // answer, so the session has to take it out before forgetting it.
    EXPECT_EQ(lastBody(logoutPath),
              QJsonObject({ { QStringLiteral("refreshToken"), QStringLiteral("r1") } }));

    makeSession(true);
    server.replace("POST", logoutPath, dropped());
    Tests::runTask(session->signOut());
    EXPECT_FALSE(session->isSignedIn());

    // When already signed out there is no token to revoke, so no request goes out, but the store
    // is still cleared once.
    makeSession(false);
    const int before = server.count(logoutPath);
    Tests::runTask(session->signOut());
    EXPECT_EQ(server.count(logoutPath), before);
    EXPECT_EQ(store->clears, 1);
}

TEST_F(QuilloraSessionAccountTest, SignInFromEnvironmentRegistersThenSignsIn)
{
    const QString registerPath = QStringLiteral("/v1/auth/register");
    const QString loginPath = QStringLiteral("/v1/auth/login");
    Environment full;
    // The value only has to be present. Requests go to the address the session was built with, so
    // this text is never used as one here.
    full.set(QStringLiteral("QUILLORA_API_URL"), QStringLiteral("not even a url"));
    full.set(QStringLiteral("QUILLORA_EMAIL"), QStringLiteral("sam@example.com"));
    full.set(QStringLiteral("QUILLORA_PASSWORD"), QStringLiteral("secret"));

    makeSession(true);
    // Already signed in counts as success, and the environment leads to no request at all.
    EXPECT_TRUE(Tests::runTask(session->signInFromEnvironmentIfNeeded(full)));
    EXPECT_EQ(server.requests().size(), 0);

    // A removed variable and an empty one are both tested, and each is enough to give up before
    // anything is sent.
    Environment noURL = full;
    noURL.remove(QStringLiteral("QUILLORA_API_URL"));
    Environment emptyPassword = full;
    emptyPassword.set(QStringLiteral("QUILLORA_PASSWORD"), QString());
    for (const Environment &environment : { noURL, emptyPassword }) {
        makeSession(false);
        EXPECT_FALSE(Tests::runTask(session->signInFromEnvironmentIfNeeded(environment)));
    }
    EXPECT_EQ(server.requests().size(), 0);

    // A taken address is the normal case from the second run on, so the 409 must not stop the
    // sign-in that follows.
    server.replace("POST", registerPath, ScriptedReply::json(409, errorBody("email_taken")));
    server.replace("POST", loginPath, ScriptedReply::json(200, tokensBody("a2", "r2")));
    makeSession(false);
    EXPECT_TRUE(Tests::runTask(session->signInFromEnvironmentIfNeeded(full)));
    EXPECT_TRUE(session->isSignedIn());
    // No request was made earlier in this test, so these counts belong to this run alone: one try
    // to register, then one login.
    EXPECT_EQ(server.count(registerPath), 1);
    EXPECT_EQ(server.count(loginPath), 1);

    server.replace("POST", loginPath, ScriptedReply::json(401, errorBody("invalid_credentials")));
    makeSession(false);
    // A refused login gives false and no exception, and leaves the session signed out.
    EXPECT_FALSE(Tests::runTask(session->signInFromEnvironmentIfNeeded(full)));
    EXPECT_FALSE(session->isSignedIn());
}
