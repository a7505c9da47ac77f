#pragma once

#include "LegacySecretStore.h"

namespace Quillora {

// Earlier versions never ran on Linux, so there is no legacy item to find here.
class NoLegacySecretStore final : public LegacySecretStore {
public:
    std::optional<QByteArray> read(const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void remove(const QString &, const QString &) override { }
};

} // namespace Quillora
