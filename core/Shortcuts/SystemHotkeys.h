#pragma once

#include "Shortcuts/ShortcutBinding.h"

#include <QtCore/QVariantMap>

#include <optional>

namespace Quillora {

// One system-wide shortcut as the operating system stores it.
struct SystemHotkeyRecord {
    std::int64_t id = 0;
    std::int64_t keycode = 0;
    // Modifier bits: 0x100000 command, 0x20000 shift, 0x80000 option, 0x40000 control.
    std::int64_t carbonModifiers = 0;
    bool enabled = true;

    // The catalog's name for `id`, if it is catalogued.
    std::optional<QString> name() const;
    // Either-side modifiers from the mask plus the key; nullopt when disabled or the code is
    // negative.
    std::optional<KeySet> keys() const;

    friend bool operator==(const SystemHotkeyRecord &, const SystemHotkeyRecord &) = default;
};

namespace SystemHotkeyCatalog {
const std::map<std::int64_t, QString> &names();
// The name of the enabled, catalogued system shortcut with exactly these keys (sides ignored),
// else the built-in fallback; nullopt for a binding without keys.
std::optional<QString> collision(const ShortcutBinding &binding,
                                 const QList<SystemHotkeyRecord> &records);
// Command with Space is "Siri and Spotlight"; anything with fn is "the emoji picker".
std::optional<QString> fallbackCollision(const ShortcutBinding &binding);
KeySet sideAgnostic(const KeySet &keys);
} // namespace SystemHotkeyCatalog

namespace SymbolicHotkeyReader {
// Turns the persistent "com.apple.symbolichotkeys" preferences domain (or its absence) into
// records; malformed entries are skipped. Never fails.
QList<SystemHotkeyRecord> parse(const std::optional<QVariantMap> &domain);
inline const QString domainName = QStringLiteral("com.apple.symbolichotkeys");
} // namespace SymbolicHotkeyReader

} // namespace Quillora
