/*
 * Answers lookups of named preference domains from a hash the test fills, and logs each name asked
 * for. Lookups do not consult the availability, so a test sets the two independently.
 */
#pragma once

#include "SystemHotkeysSource.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace Quillora {

// Serves domains set by the test and remembers which names were asked for.
class FakeSystemHotkeysSource final : public SystemHotkeysSource {
public:
    Availability availability() const override { return m_availability; }
    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setDomain(const QString &name, QVariantMap domain)
    {
        m_domains.insert(name, std::move(domain));
    }
    void removeDomain(const QString &name) { m_domains.remove(name); }
    const QStringList &requestedNames() const { return m_requested; }

    std::optional<QVariantMap> persistentDomain(const QString &name) override
    {
        // Logged before the lookup, so unknown names appear too, and repeated requests appear
        // repeatedly.
        m_requested.append(name);
        const auto it = m_domains.constFind(name);
        // A domain that was never set or was removed gives nullopt; one set to an empty map gives
        // that empty map.
        if (it == m_domains.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    Availability m_availability = Availability::yes();
    QHash<QString, QVariantMap> m_domains;
    QStringList m_requested;
};

} // namespace Quillora
