#pragma once

// The service's answer to a 401 is the same for every authorised request: refresh once, send the
// request again once, and report the service's error when that is not enough. Clients that
// authorise through the session share these cases; each brings its own successful reply.

#include "support/FakeHttpServer.h"

#include "Service/QuilloraAPIError.h"

#include <QtCore/QList>

#include <optional>

namespace Quillora::Tests {

struct RefreshRetryCase {
    const char *name;
    QList<ScriptedReply> attempts; // the replies to the request itself, in order
    ScriptedReply refresh; // the reply to the one refresh
    int expectedAttempts;
    std::optional<QuilloraAPIError> error; // none: the retry succeeded
};

inline QList<RefreshRetryCase> refreshRetryCases(const ScriptedReply &success)
{
    const QByteArray renewed
        = R"({"accessToken":"a2","refreshToken":"r2","accessTokenExpiresAt":"2030-01-01T00:00:00Z"})";
    const auto expired
        = ScriptedReply::json(401, R"({"error":{"code":"token_expired","message":"Expired."}})");
    const QuilloraAPIError expiredError(QStringLiteral("token_expired"), QStringLiteral("Expired."),
                                        401);
    return {
        { "retry succeeds",
          { expired, success },
          ScriptedReply::json(200, renewed),
          2,
          std::nullopt },
        { "second 401 is the service's error",
          { expired, expired },
          ScriptedReply::json(200, renewed),
          2,
          expiredError },
        { "failed refresh sends nothing more",
          { expired },
          ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"Reused."}})"),
          1,
          QuilloraAPIError(QStringLiteral("token_reused"), QStringLiteral("Reused."), 401) },
    };
}

} // namespace Quillora::Tests
