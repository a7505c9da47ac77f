/*
 * Converts the tokens to and from two JSON forms that differ in how the expiry is written: a
 * number when stored, text in a service reply. The readers also differ in failure: damaged stored
 * data yields nullopt, while a bad service reply throws to the caller.
 */
#include "QuilloraTokens.h"

#include "Base/Dates.h"
#include "Base/Json.h"

namespace Quillora {

// The expiry counts too, so the same two token strings with another expiry compare unequal.
bool QuilloraTokens::operator==(const QuilloraTokens &other) const
{
    return accessToken == other.accessToken && refreshToken == other.refreshToken
        && accessTokenExpiresAt == other.accessTokenExpiresAt;
}

QJsonObject QuilloraTokens::toStoredJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("accessToken"), accessToken);
    object.insert(QStringLiteral("refreshToken"), refreshToken);
    // An expiry of 2001-01-02 00:00:00 UTC is stored as 86400.
    object.insert(QStringLiteral("accessTokenExpiresAt"),
                  Dates::toReferenceSeconds(accessTokenExpiresAt));
    return object;
}

std::optional<QuilloraTokens> QuilloraTokens::fromStoredJson(const QByteArray &bytes)
{
    try {
        const QJsonObject object = Json::parseObject(bytes);
        QuilloraTokens tokens;
        // A missing or mistyped member throws here and becomes nullopt in the handler below, so no
        // half-filled value gets out.
        tokens.accessToken = Json::requireString(object, QStringLiteral("accessToken"));
        tokens.refreshToken = Json::requireString(object, QStringLiteral("refreshToken"));
        tokens.accessTokenExpiresAt = Dates::fromReferenceSeconds(
            Json::requireDouble(object, QStringLiteral("accessTokenExpiresAt")));
        // A number beyond the dates this system can represent is a damaged field, not a date:
        // kept as an invalid date it would be saved back as 1970.
        if (!tokens.accessTokenExpiresAt.isValid())
            throw Json::DecodeError(QStringLiteral("accessTokenExpiresAt is out of range"));
        return tokens;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

QDateTime decodeServiceDate(const QString &text)
{
    if (auto date = Dates::parseIso8601(text))
        return *date;
    throw Json::DecodeError(QStringLiteral("Not an ISO-8601 date: ") + text);
}

QuilloraTokens QuilloraTokens::fromServiceReply(const QByteArray &bytes)
{
    // Decode errors are left to the caller; in the session they arise before adoptTokens() is
    // reached.
    const QJsonObject object = Json::parseObject(bytes);
    QuilloraTokens tokens;
    tokens.accessToken = Json::requireString(object, QStringLiteral("accessToken"));
    tokens.refreshToken = Json::requireString(object, QStringLiteral("refreshToken"));
    tokens.accessTokenExpiresAt
        = decodeServiceDate(Json::requireString(object, QStringLiteral("accessTokenExpiresAt")));
    return tokens;
}

} // namespace Quillora
