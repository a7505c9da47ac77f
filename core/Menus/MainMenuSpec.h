#pragma once

#include "Menus/MenuCommand.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <set>
#include <utility>

namespace Quillora {

// A modifier key of a key equivalent.
enum class MenuModifier { command, shift, option, control };

namespace MenuModifiers {
const QList<MenuModifier> &allCases();
QString rawValue(MenuModifier modifier);
// Exactly "command", "shift", "option" or "control".
std::optional<MenuModifier> fromRawValue(const QString &rawValue);
} // namespace MenuModifiers

// A key equivalent: a character as the menu expects it (a lower-case letter, a digit, a
// punctuation mark, a space, U+0008 for backspace, U+F700/U+F701 for the up and down arrows,
// U+F72C/U+F72D for page up and page down) and
// the modifiers that must be held. The modifiers form a set: order and repeats do not matter.
struct MenuKey {
    QString character;
    std::set<MenuModifier> modifiers;

    MenuKey(QString character, std::initializer_list<MenuModifier> modifiers)
        : character(std::move(character))
        , modifiers(modifiers)
    {
    }

    bool operator==(const MenuKey &) const = default;
    bool has(MenuModifier modifier) const { return modifiers.count(modifier) > 0; }

    // How the key is shown: Ctrl, Super, Alt, Shift for the modifiers present, always in that
    // order and each followed by "+", then the character upper-cased.
    QString display() const;
};

// One entry of a menu. `command` is what the entry asks for.
struct MenuItemSpec {
    QString title;
    std::optional<MenuCommand> command;
    std::optional<MenuKey> key;
    bool isSeparator = false;
    QList<MenuItemSpec> children;
    // The key this desktop gives the entry instead of `key`, where the desktop keeps that key
    // for itself (Ctrl+Alt+Up/Down switch workspaces).
    std::optional<MenuKey> desktopKey;

    MenuItemSpec(QString title, std::optional<MenuCommand> command = std::nullopt,
                 std::optional<MenuKey> key = std::nullopt, QList<MenuItemSpec> children = {});

    bool operator==(const MenuItemSpec &) const = default;

    // The action message the entry sends ("newNote:"); none without a command.
    std::optional<QString> selector() const;

    static const MenuItemSpec &separator();
};

// The menu bar, described once: six menus in order ("Quillora", "File", "Edit", "Format",
// "View", "Window").
namespace MainMenuSpec {
const QList<MenuItemSpec> &menus();
// Every entry, depth first: each entry, then its children, before its next sibling.
QList<MenuItemSpec> allItems();
// (title, key) of every entry of allItems() that has a key, in that order.
QList<std::pair<QString, MenuKey>> allKeys();
} // namespace MainMenuSpec

// The fixed titles of the status menu's first two entries.
namespace MenuBarCopy {
inline constexpr QStringView openApp = u"Open Quillora";
inline constexpr QStringView newNote = u"New Note";
} // namespace MenuBarCopy

} // namespace Quillora
