/*
 * Binds a secret store's read and remove to one fixed service and account, as two callbacks.
 */
#include "LegacySecretStore.h"

namespace Quillora {

LegacyTokenItem legacySessionItem(std::shared_ptr<LegacySecretStore> store)
{
    const QString service = QString::fromUtf16(LegacyTokenItem::service);
    const QString account = QString::fromUtf16(LegacyTokenItem::account);
    LegacyTokenItem item;
    // Each callback shares ownership of the store, keeping it alive; `store` must not be null,
    // though it is first dereferenced when one runs.
    item.read = [store, service, account] { return store->read(service, account); };
    item.remove = [store, service, account] { store->remove(service, account); };
    return item;
}

} // namespace Quillora
