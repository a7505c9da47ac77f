#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The session of the signed-in user: the bearer token, the token that buys a new pair, and when
// the bearer token stops being accepted.
struct QuilloraTokens {
    QString accessToken;
    QString refreshToken;
    QDateTime accessTokenExpiresAt;

    bool operator==(const QuilloraTokens &other) const;

    // The stored form ("session.json" and the legacy secret item): the expiry is a number of
    // seconds since 2001-01-01 00:00:00 UTC.
    QJsonObject toStoredJson() const;
    // nullopt unless all three members are present with the right types.
    static std::optional<QuilloraTokens> fromStoredJson(const QByteArray &bytes);

    // The service's token reply: the expiry is an ISO 8601 date-time text. Throws
    // Json::DecodeError (for a bad date: "Not an ISO-8601 date: " and the text).
    static QuilloraTokens fromServiceReply(const QByteArray &bytes);
};

// The date rule of the service's replies: ISO 8601 internet date-time, with or without fraction.
// Throws Json::DecodeError "Not an ISO-8601 date: <text>".
QDateTime decodeServiceDate(const QString &text);

} // namespace Quillora
