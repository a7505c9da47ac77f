#pragma once

#include "Results.h"
#include "Service/FileTokenStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace Quillora {

// The platform's secret store, as far as the legacy session item needs it: read one generic
// secret by service and account, and delete it. Failures of any kind read as "no item".
class LegacySecretStore {
public:
    virtual ~LegacySecretStore() = default;
    virtual Availability availability() const = 0;
    virtual std::optional<QByteArray> read(const QString &service, const QString &account) = 0;
    virtual void remove(const QString &service, const QString &account) = 0;
};

// The legacy session item over a secret store, for FileTokenStore.
LegacyTokenItem legacySessionItem(std::shared_ptr<LegacySecretStore> store);

} // namespace Quillora
