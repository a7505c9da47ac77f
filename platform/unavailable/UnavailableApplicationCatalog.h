#pragma once

#include "ApplicationCatalog.h"

namespace Quillora {

// Stands in where no installed application can be listed: nothing is found, nothing is listed.
class UnavailableApplicationCatalog final : public ApplicationCatalog {
public:
    explicit UnavailableApplicationCatalog(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    std::optional<InstalledApplication> find(const QString &) const override
    {
        return std::nullopt;
    }
    QList<InstalledApplication> installed() const override { return {}; }

private:
    QString m_reason;
};

} // namespace Quillora
