#pragma once

#include "Shortcuts/ShortcutBinding.h"

#include <QtCore/QByteArray>

#include <optional>

namespace Quillora {

// Every key code this machine's keyboards have actually sent, kept in "seen-keys.json".
class SeenKeyRegistry {
public:
    static inline const QString fileName = QStringLiteral("seen-keys.json");
    // Every key is recorded under this one name.
    static QString globalKeyboard() { return {}; }

    const std::map<QString, KeyCodeSet> &byKeyboard() const { return m_byKeyboard; }
    KeyCodeSet allKeycodes() const;
    KeyCodeSet keycodes(const QString &keyboard) const;
    bool hasSeen(KeyCode code) const;

    // True when the code was new for that keyboard.
    bool record(KeyCode code, const QString &keyboard = globalKeyboard());
    bool record(const std::vector<KeyCode> &codes, const QString &keyboard = globalKeyboard());

    // Actions with keys one of which was never seen; nothing while nothing has been seen.
    std::vector<ShortcutAction> unseenActions(const BindingSet &bindings) const;

    // Missing, empty or malformed data gives the empty registry.
    static SeenKeyRegistry decoded(const std::optional<QByteArray> &data);
    // nullopt when the bytes are not a registry.
    static std::optional<SeenKeyRegistry> decodedStrictly(const QByteArray &data);
    // Compact JSON with sorted keys: {"byKeyboard":{"":[…]}}.
    QByteArray encoded() const;

    friend bool operator==(const SeenKeyRegistry &, const SeenKeyRegistry &) = default;

private:
    std::map<QString, KeyCodeSet> m_byKeyboard;
};

} // namespace Quillora
