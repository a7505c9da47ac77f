/*
 * Keeps secrets in a hash keyed by service and account together, so a test can plant items, read
 * them back through the store interface and check what was removed. Refusal and availability are
 * separate switches: read() looks only at refusal, and neither switch affects hasItem() or
 * remove().
 */
#pragma once

#include "LegacySecretStore.h"

#include <QtCore/QHash>

namespace Quillora {

// In-memory secret store: items present, absent, or access refused, with a count of reads.
class FakeLegacySecretStore final : public LegacySecretStore {
public:
    Availability availability() const override { return m_availability; }
    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setItem(const QString &service, const QString &account, const QByteArray &data)
    {
        m_items.insert(key(service, account), data);
    }
    bool hasItem(const QString &service, const QString &account) const
    {
        return m_items.contains(key(service, account));
    }
    void setRefused(bool refused) { m_refused = refused; }
    int readCount() const { return m_reads; }

    std::optional<QByteArray> read(const QString &service, const QString &account) override
    {
        // Counted before the refusal check, so refused and missing reads count as well.
        ++m_reads;
        if (m_refused)
            return std::nullopt;
        const auto found = m_items.constFind(key(service, account));
        if (found == m_items.cend())
            return std::nullopt;
        return *found;
    }
    void remove(const QString &service, const QString &account) override
    {
        m_items.remove(key(service, account));
    }

private:
    Availability m_availability = Availability::yes();
    static QString key(const QString &service, const QString &account)
    {
        // The line break keeps pairs apart: "ab" with "c" and "a" with "bc" would both join to
        // "abc" without it. It relies on service names holding no line break.
        return service + QLatin1Char('\n') + account;
    }
    QHash<QString, QByteArray> m_items;
    bool m_refused = false;
    int m_reads = 0;
};

} // namespace Quillora
