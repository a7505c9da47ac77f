#include "QuilloraAccountSummary.h"

#include "Base/Json.h"

namespace Quillora {

std::optional<QString> QuilloraAccountSummary::teamLine() const
{
    if (!account.organization)
        return std::nullopt;
    const Organization &organization = *account.organization;
    if (organization.active == false)
        return std::nullopt;
    if (organization.role == u"owner")
        return QString(organization.name + QStringLiteral(" — you own it"));
    if (organization.role == u"manager")
        return QString(organization.name + QStringLiteral(" — you manage it"));
    return QString(organization.name + QStringLiteral(" — managed by your team"));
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
