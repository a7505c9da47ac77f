#pragma once

#include "LegacySecretStore.h"

namespace Quillora {

// Stands in where there is no store holding the legacy item: it finds nothing.
class UnavailableLegacySecretStore final : public LegacySecretStore {
public:
    explicit UnavailableLegacySecretStore(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    std::optional<QByteArray> read(const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void remove(const QString &, const QString &) override { }

private:
    QString m_reason;
};

} // namespace Quillora
