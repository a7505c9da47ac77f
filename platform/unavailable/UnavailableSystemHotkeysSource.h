#pragma once

#include "SystemHotkeysSource.h"

namespace Quillora {

// Stands in where the desktop's shortcuts cannot be read: with no records, no collision is named.
class UnavailableSystemHotkeysSource final : public SystemHotkeysSource {
public:
    explicit UnavailableSystemHotkeysSource(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    std::optional<QVariantMap> persistentDomain(const QString &) override { return std::nullopt; }

private:
    QString m_reason;
};

} // namespace Quillora
