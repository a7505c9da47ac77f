#pragma once

#include "Style/StyleCategory.h"
#include "Style/StyleRegister.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <optional>

namespace Quillora {

// The user's changes to writing styles, kept as differences from the shipped defaults: a register
// only where it differs from the category's default, a placement only where it differs from the
// application's shipped category, and never a placement in `notes`.
struct StyleSettings {
    std::map<StyleCategory, StyleRegister> registers;
    std::map<QString, StyleCategory> placements;

    static StyleSettings defaults() { return {}; }
    static QString filename() { return QStringLiteral("style.json"); }

    // The stored register, else the category's default.
    StyleRegister registerFor(StyleCategory category) const;
    std::optional<StyleCategory> placement(const QString &bundleID) const;
    bool isCustomised(StyleCategory category) const;
    // The identifiers placed in the category, in ascending order.
    QStringList placedApps(StyleCategory category) const;

    // A register equal to the category's default removes the entry.
    void setRegister(StyleRegister value, StyleCategory category);
    // Nothing for `notes`; moving an application back to its shipped category removes the entry.
    void place(const QString &bundleID, StyleCategory category);
    void clearPlacement(const QString &bundleID);

    bool operator==(const StyleSettings &other) const = default;
};

namespace StyleSettingsCodec {
// {"placements": {id: category}, "registers": {category: register}}, both always written,
// pretty-printed with sorted keys.
QByteArray encode(const StyleSettings &settings);
// Entry by entry: an entry whose name or value is not one of the system's names, or is not a
// string, is dropped alone; a member that is not an object costs only that member. Only bytes
// that are not a JSON object at all give nullopt (the caller then runs on the defaults).
std::optional<StyleSettings> decode(const QByteArray &bytes);
} // namespace StyleSettingsCodec

} // namespace Quillora
