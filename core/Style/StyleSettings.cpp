/*
 * Reads and edits the user's differences from the shipped defaults and converts them to and from
 * JSON bytes. Lookups go to two ordered maps: a missing register means the category's default, and
 * a missing placement means the user has made no choice. The editing methods remove entries that
 * would only repeat a default, so those categories and applications follow the defaults if these
 * change. The codec stores enumerators by name, so reordering them does not alter the meaning of a
 * saved file.
 */
#include "Style/StyleSettings.h"

#include "Base/Json.h"

#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace Quillora {

StyleRegister StyleSettings::registerFor(StyleCategory category) const
{
    const auto it = registers.find(category);
    return it == registers.end() ? defaultRegister(category) : it->second;
}

std::optional<StyleCategory> StyleSettings::placement(const QString &bundleID) const
{
    const auto it = placements.find(bundleID);
    if (it == placements.end())
        return std::nullopt;
    return it->second;
}

bool StyleSettings::isCustomised(StyleCategory category) const
{
    // Tests only whether an entry exists and does not compare its value; setRegister erases an
    // entry when the default is chosen.
    return registers.contains(category);
}

QStringList StyleSettings::placedApps(StyleCategory category) const
{
    QStringList result;
    for (const auto &[id, placed] : placements) {
        if (placed == category)
            result.append(id);
    }
    // std::map keeps its keys in ascending order already.
    return result;
}

void StyleSettings::setRegister(StyleRegister value, StyleCategory category)
{
    if (value == defaultRegister(category))
        registers.erase(category);
    else
        registers[category] = value;
}

void StyleSettings::place(const QString &bundleID, StyleCategory category)
{
    // The request is dropped whole, so an earlier placement of the application stays as it was.
    if (category == StyleCategory::notes)
        return;
    // An application outside the shipped table gives nullopt, which equals no category. Placing it
    // in `everythingElse` is therefore stored, and it then counts as pinned and no longer as
    // unknown.
    if (StyleCategories::shipped(bundleID) == category) {
        placements.erase(bundleID);
        return;
    }
    placements[bundleID] = category;
}

void StyleSettings::clearPlacement(const QString &bundleID)
{
    // Erasing an identifier that has no entry does nothing.
    placements.erase(bundleID);
}

namespace StyleSettingsCodec {

QByteArray encode(const StyleSettings &settings)
{
    QJsonObject placements;
    for (const auto &[id, category] : settings.placements)
        placements.insert(id, toString(category));
    QJsonObject registers;
    for (const auto &[category, value] : settings.registers)
        registers.insert(toString(category), toString(value));
    return Json::serialize(QJsonObject {
        { u"placements"_s, placements },
        { u"registers"_s, registers },
    });
}

std::optional<StyleSettings> decode(const QByteArray &bytes)
{
    QJsonObject root;
    try {
        root = Json::parseObject(bytes);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    StyleSettings settings;
    const QJsonValue registers = root.value(u"registers"_s);
    // A missing member reads as undefined, which is not an object, so it leaves this map empty in
    // the same way as a member of the wrong type.
    if (registers.isObject()) {
        const QJsonObject object = registers.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                continue;
            const auto category = styleCategoryFromString(it.key());
            const auto value = styleRegisterFromString(it.value().toString());
            // Both names must be known. {"code": "loud"} is skipped because "loud" is no register,
            // and the entries after it are still read.
            if (category && value)
                settings.registers[*category] = *value;
        }
    }
    const QJsonValue placements = root.value(u"placements"_s);
    if (placements.isObject()) {
        const QJsonObject object = placements.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                continue;
            const auto category = styleCategoryFromString(it.value().toString());
            // Keeps the rule of place() for files edited by hand: no application may sit in
            // `notes`. The identifier itself is not checked, so placements of applications unknown
            // to the shipped table survive.
            if (category && *category != StyleCategory::notes)
                settings.placements[it.key()] = *category;
        }
    }
    return settings;
}

} // namespace StyleSettingsCodec

} // namespace Quillora
