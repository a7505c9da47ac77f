/*
 * Tests the token life cycle of a QuilloraSession: when it refreshes, who shares a refresh, and
 * which outcomes end the session. A fake server scripts and counts the refresh replies, a manual
 * clock fixes the expiry, and an in-memory store shows what was saved or cleared. Tests of
 * overlapping work use held replies: the tasks are started, the request is awaited at the server,
 * the state is changed or counted, and only then is the answer released. The plain tests at the
 * end need no server and cover the reply rule, date decoding and the URL defaults.
 */
#include "InMemoryTokenStore.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Base/Clock.h"
#include "Base/Json.h"
#include "Service/NetworkError.h"
#include "Service/QuilloraSession.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::InMemoryTokenStore;
using Quillora::Tests::ScriptedReply;

namespace {

const QString refreshPath = QStringLiteral("/v1/auth/refresh");

// The extra member is there so that each decoded reply also shows that unknown members are
// accepted. Passing another expiry makes the reply undecodable on purpose.
QByteArray tokenReply(const QByteArray &access, const QByteArray &refresh,
                      const QByteArray &expiry = "2030-01-01T00:00:00Z")
{
    return "{\"accessToken\":\"" + access + "\",\"refreshToken\":\"" + refresh
        + "\",\"accessTokenExpiresAt\":\"" + expiry + "\",\"extra\":1}";
}

// The shape of a service refusal. The request id is fixed, so a test can compare the whole error,
// id included.
QByteArray envelope(const QByteArray &code, const QByteArray &message = "refused")
{
    return "{\"error\":{\"code\":\"" + code + "\",\"message\":\"" + message
        + "\",\"requestId\":\"req-1\"}}";
}

class QuilloraSessionTest : public testing::Test {
protected:
    void TearDown() override
    {
        session.reset();
        // Replies are deleted later; let that happen while their manager still exists.
        Tests::processPendingEvents();
    }

    // Counts from the manual clock, in milliseconds so that fractions work. A negative value gives
    // a token that has already expired: -600 puts the expiry 600000 ms in the past.
    QuilloraTokens tokensExpiringIn(double seconds, const QString &refresh = QStringLiteral("r1"))
    {
        return { QStringLiteral("a1"), refresh, clock->now().addMSecs(qint64(seconds * 1000)) };
    }

    // Pass no tokens for a signed-out session. The server and its counts stay when this is called
    // again, so tests that loop compare a count with the one before.
    void makeSession(std::optional<QuilloraTokens> tokens)
    {
        store = std::make_shared<InMemoryTokenStore>(std::move(tokens));
        session = std::make_unique<QuilloraSession>(server.baseURL(), store,
                                                    QStringLiteral("Test Mac"), &network, clock);
    }

    // Returns the header the session puts on a request, refreshing first if that is due. The
    // request starts with a stale header, so the session has to replace the value and not keep or
    // extend it. A refusal comes out as an exception.
    QByteArray authorize()
    {
        QNetworkRequest request(server.url(QStringLiteral("/v1/me")));
        request.setRawHeader("authorization", "stale");
        return Tests::runTask(session->authorized(request)).rawHeader("authorization");
    }

    FakeHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
};

TEST_F(QuilloraSessionTest, RefreshesOnlyWithinThirtySecondsOfExpiry)
{
    // The limit belongs to the refresh side: exactly 30 seconds left refreshes, 31 does not, and a
    // long expired token is refreshed like one about to expire.
    const struct {
        double expiresIn;
        bool refreshes;
    } cases[] = { { 31.0, false }, { 30.0, true }, { 0.0, true }, { -600.0, true } };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.expiresIn);
        server.replace("POST", refreshPath, ScriptedReply::json(200, tokenReply("a2", "r2")));
        makeSession(tokensExpiringIn(row.expiresIn));
        const int before = server.count(refreshPath);
        const QByteArray header = authorize();
        EXPECT_EQ(server.count(refreshPath) - before, row.refreshes ? 1 : 0);
        // The refresh has to finish before the request is authorized, so the header already
        // carries the new token.
        EXPECT_EQ(header, row.refreshes ? QByteArray("Bearer a2") : QByteArray("Bearer a1"));
        if (row.refreshes) {
            ASSERT_TRUE(store->stored);
            EXPECT_EQ(store->stored->refreshToken, u"r2");
            // The stored expiry comes from the reply, not from the clock.
            EXPECT_EQ(store->stored->accessTokenExpiresAt,
                      QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
        }
    }
}

TEST_F(QuilloraSessionTest, RefreshRequestCarriesRefreshTokenAndDeviceWithoutBearer)
{
    server.replace("POST", refreshPath, ScriptedReply::json(200, tokenReply("a2", "r2")));
    makeSession(tokensExpiringIn(5));
    // Goes straight to a refresh, the path for a caller whose access token the service has
    // refused.
    Tests::runTask(session->refreshAfterRejection());
    ASSERT_EQ(server.count(refreshPath), 1);
    const auto request = server.requestsTo(refreshPath).first();
    EXPECT_EQ(request.header("content-type"), "application/json");
    // The refresh token in the body is the proof here; the old access token must not go along as a
    // bearer.
    EXPECT_TRUE(request.header("authorization").isEmpty());
    const QJsonObject body = Json::parseObject(request.body);
    EXPECT_EQ(body.value(u"refreshToken").toString(), u"r1");
    EXPECT_EQ(body.value(u"deviceName").toString(), u"Test Mac");
}

TEST_F(QuilloraSessionTest, ConcurrentCallersShareOneRefresh)
{
    auto reply = ScriptedReply::json(200, tokenReply("a2", "r2"));
    // Holding the answer keeps the first refresh open while the other callers arrive. With an
    // immediate reply they might come one after another and prove nothing about sharing.
    reply.held = true;
    server.replace("POST", refreshPath, reply);
    makeSession(tokensExpiringIn(10));

    QNetworkRequest request(server.url(QStringLiteral("/v1/me")));
    auto first = Tests::start(session->authorized(request));
    auto second = Tests::start(session->authorized(request));
    // A forced refresh joins the one under way too; it does not start another.
    auto third = Tests::start(session->refreshAfterRejection());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));
    // Gives a wrongly sent second request the chance to arrive. Counting right after the first one
    // could miss it.
    Tests::processPendingEvents();
    EXPECT_EQ(server.count(refreshPath), 1);
    server.release();

    EXPECT_EQ(first.result().rawHeader("authorization"), "Bearer a2");
    EXPECT_EQ(second.result().rawHeader("authorization"), "Bearer a2");
    EXPECT_NO_THROW(third.result());
    EXPECT_EQ(server.count(refreshPath), 1);
    // The shared result is saved once, not once for each caller.
    EXPECT_EQ(store->saves, 1);
}

// Which refusals of a refresh end the session: only those that say it is gone.
TEST_F(QuilloraSessionTest, RefreshRefusalForgetsTokensOnlyWhenTheSessionIsGone)
{
    // The statuses 400, 401 and 403 end the session here. With 404 the code decides: token_expired
    // ends it, not_found does not. A timeout, a rate limit and an unavailable service pass with
    // time, so the tokens are kept even though 408 and 429 are also in the 4xx range.
    const struct {
        int status;
        QByteArray code;
        bool signsOut;
    } cases[] = {
        { 401, "token_reused", true }, { 400, "bad_request", true },
        { 403, "forbidden", true },    { 404, "token_expired", true },
        { 408, "timeout", false },     { 429, "rate_limited", false },
        { 404, "not_found", false },   { 503, "unavailable", false },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.status);
        SCOPED_TRACE(row.code.toStdString());
        server.replace("POST", refreshPath, ScriptedReply::json(row.status, envelope(row.code)));
        makeSession(tokensExpiringIn(5));
        // Attached after the session is built, so it counts only changes made from here on.
        QSignalSpy signedIn(session.get(), &QuilloraSession::signedInChanged);
        try {
            Tests::runTask(session->refreshAfterRejection());
            ADD_FAILURE() << "refresh passed";
        } catch (const QuilloraAPIError &error) {
            // The refusal reaches the caller whole, with code, message, status and request id,
            // whether or not the tokens were forgotten.
            EXPECT_EQ(error,
                      QuilloraAPIError(QString::fromUtf8(row.code), QStringLiteral("refused"),
                                       row.status, QStringLiteral("req-1")));
        }
        EXPECT_EQ(session->isSignedIn(), !row.signsOut);
        EXPECT_EQ(store->stored.has_value(), !row.signsOut);
        EXPECT_EQ(signedIn.count(), row.signsOut ? 1 : 0);
        // The service would now grant a refresh, so the failure expected after a sign-out can come
        // only from the missing tokens.
        server.replace("POST", refreshPath, ScriptedReply::json(200, tokenReply("a2", "r2")));
        if (row.signsOut) {
            EXPECT_THROW(authorize(), QuilloraAPIError);
        } else {
            // The next request tries again.
            EXPECT_EQ(authorize(), "Bearer a2");
        }
    }
}

TEST_F(QuilloraSessionTest, SignedInChangesOnlyWhenSigningInOrOut)
{
    server.replace("POST", refreshPath, ScriptedReply::json(200, tokenReply("a2", "r2")));
    makeSession(std::nullopt);
    QSignalSpy signedIn(session.get(), &QuilloraSession::signedInChanged);
    // Already signed out, so this must not signal anything.
    session->forgetTokens();
    // Five seconds left forces the authorize() below to renew the tokens.
    session->adoptTokens(tokensExpiringIn(5));
    // A renewal and a second sign-in keep the user signed in.
    EXPECT_EQ(authorize(), "Bearer a2");
    session->adoptTokens(tokensExpiringIn(600));
    session->forgetTokens();
    session->forgetTokens();
    // Six calls, but only two change the state: the first adoption and the first forget after it.
    // Stopping here on a wrong count keeps the at() calls below within the list.
    ASSERT_EQ(signedIn.count(), 2);
    EXPECT_EQ(signedIn.at(0).at(0).toBool(), true);
    EXPECT_EQ(signedIn.at(1).at(0).toBool(), false);
}

// Two requests wait on one refresh, and the refusal has to reach both; neither may hang or go out
// unauthorized.
TEST_F(QuilloraSessionTest, EveryWaitingCallerGetsTheRefusal)
{
    auto reply = ScriptedReply::json(401, envelope("token_reused"));
    reply.held = true;
    server.replace("POST", refreshPath, reply);
    makeSession(tokensExpiringIn(1));
    QNetworkRequest request(server.url(QStringLiteral("/v1/me")));
    auto first = Tests::start(session->authorized(request));
    auto second = Tests::start(session->authorized(request));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));
    server.release();
    for (auto *started : { &first, &second }) {
        try {
            // Asking a started task for its result throws the error it ended with, so each caller
            // is checked by itself.
            started->result();
            ADD_FAILURE() << "authorized passed";
        } catch (const QuilloraAPIError &error) {
            EXPECT_EQ(error.code(), u"token_reused");
            EXPECT_EQ(error.statusCode(), 401);
        }
    }
    // The refusal has removed the tokens. A later caller therefore gets the client's own error
    // without a status, not token_reused again, and the count below shows that no second refresh
    // was sent.
    try {
        authorize();
        ADD_FAILURE() << "authorized passed";
    } catch (const QuilloraAPIError &error) {
        EXPECT_EQ(error, QuilloraAPIError::unauthenticated());
    }
    EXPECT_EQ(server.count(refreshPath), 1);
}

TEST_F(QuilloraSessionTest, TransportFailureKeepsTheTokens)
{
    ScriptedReply drop;
    drop.drop = true;
    server.replace("POST", refreshPath, drop);
    makeSession(tokensExpiringIn(5));
    // No answer says nothing about the session, so the error is a NetworkError and not a service
    // refusal, and the store is not cleared.
    EXPECT_THROW(Tests::runTask(session->refreshAfterRejection()), NetworkError);
    EXPECT_TRUE(session->isSignedIn());
    EXPECT_EQ(store->clears, 0);
}

TEST_F(QuilloraSessionTest, UndecodableTokenReplyKeepsTheTokens)
{
    // The status is 200, but the expiry is a date without a time, which does not decode. The reply
    // must be refused as a whole: adopting a2 and r2 without a valid expiry would leave half-made
    // tokens.
    server.replace("POST", refreshPath,
                   ScriptedReply::json(200, tokenReply("a2", "r2", "2030-01-01")));
    makeSession(tokensExpiringIn(5));
    try {
        Tests::runTask(session->refreshAfterRejection());
        ADD_FAILURE() << "refresh passed";
    } catch (const Json::DecodeError &error) {
        EXPECT_EQ(error.description(), u"Not an ISO-8601 date: 2030-01-01");
    }
    ASSERT_TRUE(session->tokens());
    // The old refresh token is still in place, so another try is possible.
    EXPECT_EQ(session->tokens()->refreshToken, u"r1");
}

// A sign-out or a new sign-in while a refresh is out: its outcome belongs to a session that no
// longer exists and must not overwrite (or clear) the current one.
TEST_F(QuilloraSessionTest, RefreshOutcomeIsDroppedWhenTokensChangedMeanwhile)
{
    // Differs from both the first tokens and the ones in the refresh reply, so the final
    // comparison tells which of the three was kept.
    const QuilloraTokens newSignIn { QStringLiteral("n1"), QStringLiteral("nr1"),
                                     clock->now().addSecs(3600) };
    // Covers both ways a late answer could do harm: a success that would bring back or overwrite
    // tokens, and a rejection that would sign out the new session.
    const struct {
        const char *name;
        int status;
        bool signInAgain;
    } cases[] = { { "success after sign-out", 200, false },
                  { "success after new sign-in", 200, true },
                  { "rejection after new sign-in", 401, true } };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        auto reply = row.status == 200 ? ScriptedReply::json(200, tokenReply("a2", "r2"))
                                       : ScriptedReply::json(401, envelope("token_reused"));
        reply.held = true;
        server.replace("POST", refreshPath, reply);
        makeSession(tokensExpiringIn(5));
        auto refresh = Tests::start(session->refreshAfterRejection());
        ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));
        // The order matters: the refresh request has already reached the server, and its answer is
        // still held while the tokens change.
        session->forgetTokens();
        if (row.signInAgain)
            session->adoptTokens(newSignIn);
        server.release();
        // Waits for the end without asking for the result, as the rows may end in a value or in an
        // error and only the state left behind is checked.
        ASSERT_TRUE(Tests::processEventsUntil([&] { return refresh.isDone(); }));
        if (row.signInAgain) {
            EXPECT_EQ(session->tokens(), newSignIn);
            // The store has to agree with the session, or the next start would load the wrong
            // tokens.
            EXPECT_EQ(store->stored, newSignIn);
        } else {
            EXPECT_FALSE(session->isSignedIn());
            EXPECT_FALSE(store->stored);
        }
    }
}

TEST_F(QuilloraSessionTest, AuthorizedWithoutTokensSendsNothing)
{
    makeSession(std::nullopt);
    EXPECT_FALSE(session->isSignedIn());
    try {
        authorize();
        ADD_FAILURE() << "authorized passed";
    } catch (const QuilloraAPIError &error) {
        EXPECT_EQ(error, QuilloraAPIError::unauthenticated());
        // No status, because the error was made before any request existed.
        EXPECT_FALSE(error.statusCode());
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(QuilloraSessionReplyRule, TurnsRefusalsIntoServiceErrors)
{
    // An empty expected error means the reply has to pass. A refusal is read from its envelope
    // only if that has a code and a message; the request id may be missing. Otherwise the status
    // alone makes the error, so the 409 without a message becomes http_409. Without a status the
    // reply was not HTTP at all.
    const struct {
        const char *name;
        std::optional<int> status;
        QByteArray body;
        std::optional<QuilloraAPIError> expected;
    } cases[] = {
        { "204 passes", 204, "", std::nullopt },
        { "200 passes", 200, "{}", std::nullopt },
        { "HTML 502", 502, "<html>bad gateway</html>", QuilloraAPIError::httpStatus(502) },
        { "envelope", 503,
          "{\"error\":{\"code\":\"busy\",\"message\":\"Later.\",\"requestId\":\"q\"}}",
          QuilloraAPIError(QStringLiteral("busy"), QStringLiteral("Later."), 503,
                           QStringLiteral("q")) },
        { "no request id", 409, "{\"error\":{\"code\":\"c\",\"message\":\"m\"}}",
          QuilloraAPIError(QStringLiteral("c"), QStringLiteral("m"), 409) },
        { "no message", 409, "{\"error\":{\"code\":\"c\"}}", QuilloraAPIError::httpStatus(409) },
        { "not HTTP", std::nullopt, "", QuilloraAPIError::notHTTPResponse() },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        try {
            QuilloraSession::throwIfFailed(row.body, row.status);
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            EXPECT_FALSE(row.expected);
        } catch (const QuilloraAPIError &error) {
            // Has to stop the test when no error was expected, as the next line reads the
            // optional's value.
            ASSERT_TRUE(row.expected);
            EXPECT_EQ(error, *row.expected);
        }
    }
    try {
        QuilloraSession::throwIfFailed("oops", 502);
    } catch (const QuilloraAPIError &error) {
        EXPECT_EQ(error.code(), u"http_502");
        EXPECT_EQ(error.message(), u"Quillora answered 502.");
    }
}

TEST(QuilloraSessionDates, DecodesInternetDateTimesOnly)
{
    EXPECT_EQ(decodeServiceDate(QStringLiteral("2025-03-01T10:00:00Z")),
              QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    // The offset is applied and the fraction kept: 10:00:00.250 at +01:00 is 09:00:00.250 in UTC.
    EXPECT_EQ(decodeServiceDate(QStringLiteral("2025-03-01T10:00:00.250+01:00")),
              QDateTime(QDate(2025, 3, 1), QTime(9, 0, 0, 250), Qt::UTC));
    // A date without a time names no instant, so it is refused and not taken as midnight. The
    // message repeats the text it could not read.
    try {
        decodeServiceDate(QStringLiteral("2025-03-01"));
        ADD_FAILURE() << "a date alone decoded";
    } catch (const Json::DecodeError &error) {
        EXPECT_EQ(error.description(), u"Not an ISO-8601 date: 2025-03-01");
    }
}

TEST(QuilloraSessionURLs, EnvironmentOverridesOnlyWhenItParses)
{
    // An empty environment gives the built-in address, which serves as the yardstick for the next
    // check.
    const QUrl production = QuilloraSession::defaultBaseURL(Environment());
    EXPECT_EQ(production.scheme(), u"https");
    EXPECT_TRUE(production.path().isEmpty());
    // A variable that is set but empty counts as not set; otherwise the base URL would be empty
    // too.
    EXPECT_EQ(QuilloraSession::defaultBaseURL(
                  Environment({ { QStringLiteral("QUILLORA_API_URL"), QString() } })),
              production);
    // A usable value is taken as it stands, with its http scheme, port and path.
    EXPECT_EQ(
        QuilloraSession::defaultBaseURL(Environment(
            { { QStringLiteral("QUILLORA_API_URL"), QStringLiteral("http://127.0.0.1:9/api") } })),
        QUrl(QStringLiteral("http://127.0.0.1:9/api")));
    EXPECT_EQ(QuilloraSession::defaultAccountURL(Environment()).path(), u"/account");
}

} // namespace
