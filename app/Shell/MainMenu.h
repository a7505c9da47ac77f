#pragma once

#include "Menus/MainMenuSpec.h"

#include <QtGui/QKeySequence>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Quillora {

class WindowActions;

// Turns the menu table into a menu bar. Each entry with a command becomes a QAction named after
// the command ("newNote:") that hands the command to `send` when triggered: the window decides
// what each one does and whether it is enabled. On this desktop the Command key of the table is
// Control, Control is Meta (the Super key) and Option is Alt.
namespace MainMenu {

using Sender = std::function<void(MenuCommand command)>;

// Fills `bar` with the six menus of the table, in order.
void install(QMenuBar &bar, const Sender &send);
// The same, dispatched through the window's chain of answers: each menu validates its entries
// when it opens, and an entry is asked again when it fires (by the pointer or by its key).
void install(QMenuBar &bar, WindowActions &actions);

// The menu of one table entry, with the standard entries of its system submenu after its own.
QMenu *build(const MenuItemSpec &spec, const Sender &send, QWidget *parent);

// Whether the entry is shown on this desktop: what only the system menus of another platform
// answer (hiding applications, the character palette) is left out.
bool isShown(const MenuItemSpec &spec);
// The name the entry's QAction carries: its command's name; empty without a command.
QString actionName(const MenuItemSpec &spec);

// The shortcut of a key equivalent; empty for a key with no modifiers, which stays unbound.
QKeySequence shortcut(const MenuKey &key);
// The shortcut an entry has on this desktop: the table's key for this desktop where it gives
// one, else its key equivalent.
QKeySequence shortcut(const MenuItemSpec &spec);

} // namespace MainMenu
} // namespace Quillora
