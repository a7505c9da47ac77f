/*
 * Decodes the account answer into plain values and words its team row. fromJson() fills a local
 * summary and returns it only when every read has succeeded, so a caller never sees a half-filled
 * one. teamLine() then works on the decoded values alone and can be called any number of times.
 */
#include "QuilloraAccountSummary.h"

#include "Base/Json.h"
#include "Interface/Strings.h"

namespace Quillora {

std::optional<QString> QuilloraAccountSummary::teamLine() const
{
    if (!account.organization)
        return std::nullopt;
    const Organization &organization = *account.organization;
    // Only an explicit false hides the row: an absent `active` does not compare equal to false, so
    // that organization is still shown.
    if (organization.active == false)
        return std::nullopt;
    if (organization.role == u"owner")
        return Strings::format(u"account.team_owner", { organization.name });
    if (organization.role == u"manager")
        return Strings::format(u"account.team_manager", { organization.name });
    // Any role other than the two above, including one this code does not know, is worded as a
    // member.
    return Strings::format(u"account.team_member", { organization.name });
}

QuilloraAccountSummary QuilloraAccountSummary::fromJson(const QByteArray &body)
{
    const QJsonObject root = Json::parseObject(body);
    const QJsonObject account = Json::requireObject(root, QStringLiteral("account"));

    QuilloraAccountSummary summary;
    summary.account.email = Json::requireString(account, QStringLiteral("email"));
    summary.account.emailVerified = Json::requireBool(account, QStringLiteral("emailVerified"));
    summary.account.locale = Json::requireString(account, QStringLiteral("locale"));
    summary.account.displayName = Json::optionalString(account, QStringLiteral("displayName"));
    summary.account.name = Json::optionalString(account, QStringLiteral("name"));
    // The organization may be absent, but once present its id, name and role are required: one
    // without a role fails the whole decoding.
    if (const auto organization = Json::optionalObject(account, QStringLiteral("organization"))) {
        Organization decoded;
        decoded.id = Json::requireString(*organization, QStringLiteral("id"));
        decoded.name = Json::requireString(*organization, QStringLiteral("name"));
        decoded.role = Json::requireString(*organization, QStringLiteral("role"));
        decoded.seats = Json::optionalInt64(*organization, QStringLiteral("seats"));
        decoded.active = Json::optionalBool(*organization, QStringLiteral("active"));
        summary.account.organization = decoded;
    }
    return summary;
}

} // namespace Quillora
