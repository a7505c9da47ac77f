/*
 * Turns the desktop's stored shortcut preferences into records and tells whether a binding uses
 * the same keys as one of them. The parser walks a loosely typed map and drops each entry it
 * cannot read, without giving up on the rest. The collision check then rebuilds a key set from
 * each record's key code and modifier mask and compares it with the binding. The mask does not
 * tell left from right, so both sides are reduced to side-neutral modifiers first.
 */
#include "Shortcuts/SystemHotkeys.h"

#include "Base/Text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

const std::array<std::pair<std::int64_t, Modifier>, 4> &maskTable()
{
    static const std::array<std::pair<std::int64_t, Modifier>, 4> table = { {
        { 0x100000, Modifier::command },
        { 0x20000, Modifier::shift },
        { 0x80000, Modifier::option },
        { 0x40000, Modifier::control },
    } };
    return table;
}

// A mask of 0x120000 holds 0x100000 and 0x20000, so the result is command, shift and the key
// itself. Bits outside the table are ignored.
KeySet keysOf(std::int64_t keycode, std::int64_t mask)
{
    KeySet keys;
    for (const auto &[bit, modifier] : maskTable()) {
        if ((mask & bit) == bit)
            keys.insert(KeyRef::modifier(modifier, KeySide::either));
    }
    keys.insert(KeyRef::fromKeycode(keycode));
    return keys;
}

// Bool counts as a number so that an enabled flag is accepted both as true or false and as 1 or 0.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text is refused even if it spells a number, since only numeric variant types pass.
std::optional<std::int64_t> integerValue(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Casting a double outside the 64-bit range is undefined behaviour. The bound lies just
        // under 2^63, about 9.22e18, and infinities and NaN are turned away before the cast.
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(d); // truncates toward zero, as an integer value does
    }
    return value.toLongLong();
}

bool isDictionary(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// A string list passes here, but its items then fail integerValue(), so such an entry is still
// skipped.
bool isArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

} // namespace

std::optional<QString> SystemHotkeyRecord::name() const
{
    if (!title.isEmpty())
        return title;
    const auto &table = SystemHotkeyCatalog::names();
    if (const auto it = table.find(id); it != table.end())
        return it->second;
    return std::nullopt;
}

// A disabled shortcut has no keys and therefore can never collide, although its record stays in
// the list.
std::optional<KeySet> SystemHotkeyRecord::keys() const
{
    if (!enabled || keycode < 0)
        return std::nullopt;
    return keysOf(keycode, carbonModifiers);
}

namespace SystemHotkeyCatalog {

const std::map<std::int64_t, QString> &names()
{
    static const std::map<std::int64_t, QString> table = {
        { 7, u"Move focus to the panel"_s },
        { 27, u"Move focus to the window drawer"_s },
        { 28, u"Screenshot to file"_s },
        { 29, u"Screenshot to clipboard"_s },
        { 30, u"Screenshot an area to file"_s },
        { 31, u"Screenshot an area to clipboard"_s },
        { 32, u"Mission Control"_s },
        { 33, u"Application windows"_s },
        { 36, u"Show Desktop"_s },
        { 52, u"Zoom"_s },
        { 60, u"Select the previous input source"_s },
        { 61, u"Select the next input source"_s },
        { 64, u"Spotlight"_s },
        { 65, u"File manager search"_s },
        { 79, u"Move one space left"_s },
        { 81, u"Move one space right"_s },
        { 118, u"Switch to Desktop 1"_s },
        { 160, u"Launchpad"_s },
        { 162, u"Notification Centre"_s },
        { 164, u"Do Not Disturb"_s },
        { 175, u"Screenshot and recording options"_s },
        { 184, u"Quick Note"_s },
    };
    return table;
}

KeySet sideAgnostic(const KeySet &keys)
{
    KeySet out;
    for (const KeyRef &key : keys)
        out.insert(key.isModifier() ? KeyRef::modifier(key.modifierKind(), KeySide::either) : key);
    return out;
}

// The whole sets must be equal: right command with a key matches a stored command with that key,
// but adding shift to the binding ends the match. When several records match, the earliest in the
// list gives the name.
std::optional<QString> collision(const ShortcutBinding &binding,
                                 const QList<SystemHotkeyRecord> &records)
{
    if (binding.isEmpty())
        return std::nullopt;
    const KeySet wanted = sideAgnostic(binding.keys());
    for (const SystemHotkeyRecord &record : records) {
        // A record with neither a title nor a catalogued id is passed over, as there would be no
        // name to report.
        const auto name = record.name();
        if (!name)
            continue;
        const auto keys = record.keys();
        if (keys && sideAgnostic(*keys) == wanted)
            return name;
    }
    return std::nullopt;
}

} // namespace SystemHotkeyCatalog

namespace SymbolicHotkeyReader {

QList<SystemHotkeyRecord> parse(const std::optional<QVariantMap> &domain)
{
    QList<SystemHotkeyRecord> records;
    if (!domain)
        return records;
    const QVariant hotkeys = domain->value(u"AppleSymbolicHotKeys"_s);
    if (!isDictionary(hotkeys))
        return records;
    const QVariantMap entries = hotkeys.toMap();
    // The map is sorted by its text keys, so "118" comes before "28" and the records follow that
    // order, not the numeric one.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const auto id = Text::parseInt64(it.key());
        if (!id || !isDictionary(it.value()))
            continue;
        const QVariantMap entry = it.value().toMap();
        const QVariant value = entry.value(u"value"_s);
        if (!isDictionary(value))
            continue;
        const QVariant parameters = value.toMap().value(u"parameters"_s);
        if (!isArray(parameters))
            continue;
        const QVariantList list = parameters.toList();
        // The key code is at index 1 and the modifier mask at index 2, so a shorter list cannot be
        // read.
        if (list.size() < 3)
            continue;
        const auto keycode = integerValue(list.at(1));
        const auto mask = integerValue(list.at(2));
        if (!keycode || !mask)
            continue;
        const QVariant enabled = entry.value(u"enabled"_s);
        // An entry counts as enabled unless it says otherwise: a missing or non-numeric flag
        // leaves this true.
        SystemHotkeyRecord record { *id, *keycode, *mask, true };
        if (isNumber(enabled))
            record.enabled = enabled.typeId() == QMetaType::Bool ? enabled.toBool()
                                                                 : enabled.toDouble() != 0.0;
        records.append(record);
    }
    return records;
}

} // namespace SymbolicHotkeyReader

} // namespace Quillora
