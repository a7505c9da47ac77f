#pragma once

#include "Shortcuts/SystemHotkeys.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace Quillora {

// Where the system's own keyboard shortcuts come from: the persistent preferences domain of a
// given name, as a dictionary, or nothing when there is none.
class SystemHotkeysSource {
public:
    virtual ~SystemHotkeysSource();
    virtual std::optional<QVariantMap> persistentDomain(const QString &name) = 0;

    // The system shortcuts, read once at start; never fails.
    QList<SystemHotkeyRecord> readSystemHotkeys();

    // The source for this machine (tests hand their fake to callers directly).
    static std::unique_ptr<SystemHotkeysSource> create();
};

} // namespace Quillora
