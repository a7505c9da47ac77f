#pragma once

// A signed-in session against a fake service on 127.0.0.1, on a manual clock: the tokens in
// memory, the session over them, and the service's answers when an access token has expired.
// Clients that authorise through the session are made on the rig.
//
// The service's answer to a 401 is the same for every authorised request: refresh once, send the
// request again once, and report the service's error when that is not enough. Every such client
// checks that with checkRefreshRetry(), bringing its own successful reply.

#include "support/FakeHttpServer.h"
#include "Service/InMemoryTokenStore.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Base/Clock.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QList>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora::Tests {

class SessionRig {
public:
    static inline const QString refreshPath = QStringLiteral("/v1/auth/refresh");

    // Signed in with tokens "a1" and "r1", the access token good for an hour.
    SessionRig() { signIn(3600); }
    ~SessionRig()
    {
        session.reset();
        // Replies are deleted later; let that happen while their manager still exists.
        processPendingEvents();
    }
    SessionRig(const SessionRig &) = delete;
    SessionRig &operator=(const SessionRig &) = delete;

    // A fresh session whose stored access token expires `seconds` from now.
    void signIn(double seconds)
    {
        store->stored = QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                         clock->now().addMSecs(qint64(seconds * 1000)) };
        session = std::make_unique<QuilloraSession>(service.baseURL(), store,
                                                    QStringLiteral("Test"), &network, clock);
    }

    // The service's refusal of an expired access token.
    static ScriptedReply expiredToken()
    {
        return ScriptedReply::json(401,
                                   R"({"error":{"code":"token_expired","message":"Expired."}})");
    }
    static QuilloraAPIError expiredTokenError()
    {
        return QuilloraAPIError(QStringLiteral("token_expired"), QStringLiteral("Expired."), 401);
    }
    // A refresh that renews the tokens to "a2" and "r2".
    static ScriptedReply renewedTokens()
    {
        return ScriptedReply::json(
            200,
            R"({"accessToken":"a2","refreshToken":"r2","accessTokenExpiresAt":"2030-01-01T00:00:00Z"})");
    }

    FakeHttpServer service;
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryTokenStore> store = std::make_shared<InMemoryTokenStore>();
    std::unique_ptr<QuilloraSession> session;
};

// What one request sent through a client on the rig came to.
struct RequestOutcome {
    bool failed = false;
    std::optional<QuilloraAPIError> serviceError;

    // What a stream that has ended came to.
    template<typename T> static RequestOutcome of(const StreamCollector<T> &collector)
    {
        RequestOutcome outcome;
        outcome.failed = collector.failed();
        if (const auto *error = collector.template errorAs<QuilloraAPIError>())
            outcome.serviceError = *error;
        return outcome;
    }
};

struct RefreshRetryCase {
    const char *name;
    QList<ScriptedReply> attempts; // the replies to the request itself, in order
    ScriptedReply refresh; // the reply to the one refresh
    int expectedAttempts;
    std::optional<QuilloraAPIError> error; // none: the retry succeeded
};

inline QList<RefreshRetryCase> refreshRetryCases(const ScriptedReply &success)
{
    const ScriptedReply expired = SessionRig::expiredToken();
    return {
        { "retry succeeds", { expired, success }, SessionRig::renewedTokens(), 2, std::nullopt },
        { "second 401 is the service's error",
          { expired, expired },
          SessionRig::renewedTokens(),
          2,
          SessionRig::expiredTokenError() },
        { "failed refresh sends nothing more",
          { expired },
          ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"Reused."}})"),
          1,
          QuilloraAPIError(QStringLiteral("token_reused"), QStringLiteral("Reused."), 401) },
    };
}

// Every refresh-retry case against a POST to `path`, each on a rig of its own: `send` makes the
// client on the rig, sends the one request and answers what it came to once it has ended. A
// retry that succeeds carries the renewed token.
inline void checkRefreshRetry(const QString &path, const ScriptedReply &success,
                              const std::function<RequestOutcome(SessionRig &)> &send)
{
    for (const RefreshRetryCase &row : refreshRetryCases(success)) {
        SCOPED_TRACE(row.name);
        SessionRig rig;
        for (const auto &reply : row.attempts)
            rig.service.enqueue("POST", path, reply);
        rig.service.enqueue("POST", SessionRig::refreshPath, row.refresh);
        const RequestOutcome outcome = send(rig);
        EXPECT_EQ(rig.service.count(path), row.expectedAttempts);
        EXPECT_EQ(rig.service.count(SessionRig::refreshPath), 1);
        if (row.error) {
            EXPECT_TRUE(outcome.serviceError) << "no error from the service";
            if (outcome.serviceError) {
                EXPECT_EQ(*outcome.serviceError, *row.error);
            }
        } else {
            EXPECT_FALSE(outcome.failed);
            ASSERT_FALSE(rig.service.requestsTo(path).isEmpty());
            EXPECT_EQ(rig.service.requestsTo(path).last().header("authorization"), "Bearer a2");
        }
    }
}

} // namespace Quillora::Tests
