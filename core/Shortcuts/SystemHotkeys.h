#pragma once

#include "Shortcuts/ShortcutBinding.h"

#include <QtCore/QVariantMap>

#include <optional>

namespace Quillora {

// One system-wide shortcut as the desktop stores it.
struct SystemHotkeyRecord {
    SystemHotkeyRecord() = default;
    SystemHotkeyRecord(std::int64_t id, std::int64_t keycode, std::int64_t carbonModifiers,
                       bool enabled, QString title = {})
        : id(id)
        , keycode(keycode)
        , carbonModifiers(carbonModifiers)
        , enabled(enabled)
        , title(std::move(title))
    {
    }

    std::int64_t id = 0;
    std::int64_t keycode = 0;
    // Modifier bits: 0x100000 command, 0x20000 shift, 0x80000 option, 0x40000 control.
    std::int64_t carbonModifiers = 0;
    bool enabled = true;
    // The desktop's own name for the shortcut, as it reads in a sentence ("GNOME's “Switch input
    // source”"); empty for a shortcut known only by its catalogued id.
    QString title;

    // The desktop's own name when there is one, else the catalog's name for `id`, if it is
    // catalogued.
    std::optional<QString> name() const;
    // Either-side modifiers from the mask plus the key; nullopt when disabled or the code is
    // negative.
    std::optional<KeySet> keys() const;

    friend bool operator==(const SystemHotkeyRecord &, const SystemHotkeyRecord &) = default;
};

namespace SystemHotkeyCatalog {
const std::map<std::int64_t, QString> &names();
// The name of the first enabled, named system shortcut with exactly these keys (sides ignored);
// nullopt for a binding without keys and where the records know of no such shortcut: a desktop
// has no shortcuts beyond those it keeps.
std::optional<QString> collision(const ShortcutBinding &binding,
                                 const QList<SystemHotkeyRecord> &records);
KeySet sideAgnostic(const KeySet &keys);
} // namespace SystemHotkeyCatalog

namespace SymbolicHotkeyReader {
// Turns the persistent "com.apple.symbolichotkeys" preferences domain (or its absence) into
// records; malformed entries are skipped. Never fails.
QList<SystemHotkeyRecord> parse(const std::optional<QVariantMap> &domain);
inline const QString domainName = QStringLiteral("com.apple.symbolichotkeys");
} // namespace SymbolicHotkeyReader

} // namespace Quillora
