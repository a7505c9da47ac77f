#pragma once

#include "Results.h"
#include "Shortcuts/SystemHotkeys.h"

#include <QtCore/QVariantMap>

#include <optional>

namespace Quillora {

// Where the desktop's own keyboard shortcuts come from. A source that keeps them as a persistent
// preferences domain of symbolic hotkeys answers persistentDomain(); a desktop that keeps them its
// own way reads them in readSystemHotkeys().
class SystemHotkeysSource {
public:
    virtual ~SystemHotkeysSource();
    virtual Availability availability() const = 0;
    virtual std::optional<QVariantMap> persistentDomain(const QString &name) = 0;

    // The desktop's shortcuts, read once at start; never fails, and is empty where nothing is
    // known.
    virtual QList<SystemHotkeyRecord> readSystemHotkeys();
};

} // namespace Quillora
