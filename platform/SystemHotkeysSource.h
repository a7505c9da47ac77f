#pragma once

#include "Results.h"
#include "Shortcuts/SystemHotkeys.h"

#include <QtCore/QVariantMap>

#include <optional>

namespace Quillora {

// Where the system's own keyboard shortcuts come from: the persistent preferences domain of a
// given name, as a dictionary, or nothing when there is none.
class SystemHotkeysSource {
public:
    virtual ~SystemHotkeysSource();
    virtual Availability availability() const = 0;
    virtual std::optional<QVariantMap> persistentDomain(const QString &name) = 0;

    // The system shortcuts, read once at start; never fails.
    QList<SystemHotkeyRecord> readSystemHotkeys();
};

} // namespace Quillora
