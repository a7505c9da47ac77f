#pragma once

// The service's token refresh as it really behaves, on the tests' own HTTP server: every refresh
// token is good once. The current one ("r<generation>") is answered with the next pair; a spent
// one is refused with "token_reused", as a stolen or stale token would be.

#include "support/FakeHttpServer.h"

#include "Base/Json.h"

#include <QtCore/QStringList>

namespace Quillora::Tests {

class RotatingTokenService {
public:
    static inline const QString refreshPath = QStringLiteral("/v1/auth/refresh");

    explicit RotatingTokenService(FakeHttpServer &server)
    {
        server.respond("POST", refreshPath, [this](const RecordedRequest &request) {
            const QString token
                = Json::parseObject(request.body).value(QStringLiteral("refreshToken")).toString();
            received.append(token);
            if (token != current())
                return ScriptedReply::json(
                    401, R"({"error":{"code":"token_reused","message":"Sign in again."}})");
            ++generation;
            const QByteArray n = QByteArray::number(generation);
            return ScriptedReply::json(200,
                                       R"({"accessToken":"a)" + n + R"(","refreshToken":"r)" + n
                                           + R"(","accessTokenExpiresAt":"2030-01-01T00:00:00Z"})");
        });
    }

    // The refresh token the service takes now.
    QString current() const { return QStringLiteral("r") + QString::number(generation); }

    int generation = 1;
    // Every refresh token presented, in order.
    QStringList received;
};

} // namespace Quillora::Tests
