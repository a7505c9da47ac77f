/*
 * Keeps sets of key codes per keyboard name, tells which bound actions use a key not yet recorded,
 * and converts the sets to and from JSON. Codes enter through record() or decoding, and the
 * queries read the same map. Saving is left to the caller, for whom record() reports whether
 * anything changed.
 */
#include "Shortcuts/SeenKeyRegistry.h"

#include "Shortcuts/BindingLegality.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

KeyCodeSet SeenKeyRegistry::allKeycodes() const
{
    KeyCodeSet all;
    for (const auto &[name, codes] : m_byKeyboard)
        all.insert(codes.begin(), codes.end());
    return all;
}

KeyCodeSet SeenKeyRegistry::keycodes(const QString &keyboard) const
{
    const auto it = m_byKeyboard.find(keyboard);
    return it == m_byKeyboard.end() ? KeyCodeSet {} : it->second;
}

bool SeenKeyRegistry::hasSeen(KeyCode code) const
{
    for (const auto &[name, codes] : m_byKeyboard) {
        if (codes.count(code))
            return true;
    }
    return false;
}

bool SeenKeyRegistry::record(KeyCode code, const QString &keyboard)
{
    // Works on a copy and stores it only if the code was new, so a repeated key leaves the map
    // untouched.
    KeyCodeSet codes = keycodes(keyboard);
    if (!codes.insert(code).second)
        return false;
    m_byKeyboard[keyboard] = std::move(codes);
    return true;
}

bool SeenKeyRegistry::record(const std::vector<KeyCode> &codes, const QString &keyboard)
{
    bool anyNew = false;
    // record() must stand left of ||; the other way round, the first new code would stop the later
    // ones from being recorded.
    for (KeyCode code : codes)
        anyNew = record(code, keyboard) || anyNew;
    return anyNew;
}

std::vector<ShortcutAction> SeenKeyRegistry::unseenActions(const BindingSet &bindings) const
{
    const KeyCodeSet seen = allKeycodes();
    std::vector<ShortcutAction> out;
    // With nothing recorded yet, every bound key would count as unseen, so no action is reported.
    if (seen.empty())
        return out;
    for (ShortcutAction action : allShortcutActions) {
        if (!bindings.contains(action))
            continue;
        const ShortcutBinding binding = bindings[action];
        if (binding.isEmpty())
            continue;
        if (!BindingLegality::unseenKeys(binding, seen).empty())
            out.push_back(action);
    }
    return out;
}

SeenKeyRegistry SeenKeyRegistry::decoded(const std::optional<QByteArray> &data)
{
    if (!data || data->isEmpty())
        return {};
    return decodedStrictly(*data).value_or(SeenKeyRegistry {});
}

// One bad entry rejects the whole registry rather than being skipped, so a partly read one is
// never returned; decoded() turns that failure into an empty registry.
std::optional<SeenKeyRegistry> SeenKeyRegistry::decodedStrictly(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue byKeyboard = document.object().value(u"byKeyboard"_s);
    if (!byKeyboard.isObject())
        return std::nullopt;
    SeenKeyRegistry registry;
    const QJsonObject keyboards = byKeyboard.toObject();
    for (auto it = keyboards.begin(); it != keyboards.end(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        KeyCodeSet codes;
        for (const QJsonValue &value : it.value().toArray()) {
            const double number = value.toDouble();
            if (!value.isDouble() || number != std::floor(number) || std::abs(number) > 9.0e15)
                return std::nullopt;
            codes.insert(static_cast<KeyCode>(number));
        }
        registry.m_byKeyboard[it.key()] = std::move(codes);
    }
    return registry;
}

QByteArray SeenKeyRegistry::encoded() const
{
    QJsonObject keyboards;
    for (const auto &[name, codes] : m_byKeyboard) {
        QJsonArray array;
        for (KeyCode code : codes)
            array.append(static_cast<qint64>(code));
        keyboards.insert(name, array);
    }
    return QJsonDocument(QJsonObject { { u"byKeyboard"_s, keyboards } })
        .toJson(QJsonDocument::Compact);
}

} // namespace Quillora
