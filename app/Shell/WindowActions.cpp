/*
 * Keeps handlers for menu commands in two tables, one for the window and one for each room, and
 * decides which of them answers. state() and trigger() ask in the same order: the focus function
 * if one is set, then the current room, then the window. The first to have a handler decides, even
 * if that handler is disabled. updateMenu() carries the resulting states into the menu's entries.
 */
#include "app/Shell/WindowActions.h"
#include "Base/ChangeSetter.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace Quillora {

WindowActions::WindowActions(QObject *parent)
    : QObject(parent)
{
}

void WindowActions::addWindowAction(MenuCommand action, Handler handler)
{
    m_window.insert(action, std::move(handler));
    Q_EMIT changed();
}

void WindowActions::addRoomAction(Room room, MenuCommand action, Handler handler)
{
    m_rooms[room].insert(action, std::move(handler));
    Q_EMIT changed();
}

void WindowActions::removeRoomActions(Room room)
{
    if (m_rooms.remove(room) > 0)
        Q_EMIT changed();
}

void WindowActions::setCurrentRoom(Room room)
{
    assignIfChanged(m_room, room, this, &WindowActions::changed);
}

// The current room's handler hides the window's for the same command. The pointer leads into the
// tables, so it must not be used after they change.
const WindowActions::Handler *WindowActions::handler(MenuCommand action) const
{
    if (m_room) {
        const auto room = m_rooms.constFind(*m_room);
        if (room != m_rooms.constEnd()) {
            const auto found = room->constFind(action);
            if (found != room->constEnd())
                return &*found;
        }
    }
    const auto found = m_window.constFind(action);
    return found == m_window.constEnd() ? nullptr : &*found;
}

// The first room in allRooms order that handles the command decides: if its handler has no title
// function the result is empty, even when a later room has one. The title function is called
// although its room may not be the current one.
std::optional<QString> WindowActions::restingTitle(MenuCommand action) const
{
    for (const Room room : allRooms) {
        const auto handlers = m_rooms.constFind(room);
        if (handlers == m_rooms.constEnd())
            continue;
        const auto found = handlers->constFind(action);
        if (found != handlers->constEnd())
            return found->title ? std::optional<QString>(found->title()) : std::nullopt;
    }
    return std::nullopt;
}

ActionAnswering::~ActionAnswering() = default;

WindowActions::State WindowActions::stateOf(const Handler &handler)
{
    State state;
    state.isHandled = true;
    // A missing test means enabled here, while a missing isChecked means not ticked.
    state.isEnabled = !handler.isEnabled || handler.isEnabled();
    if (handler.title)
        state.title = handler.title();
    state.isChecked = handler.isChecked && handler.isChecked();
    return state;
}

WindowActions::State WindowActions::state(MenuCommand action, Via via) const
{
    if (m_focus) {
        if (const std::optional<Handler> focused = m_focus(action, via))
            return stateOf(*focused);
    }
    if (const Handler *h = handler(action))
        return stateOf(*h);
    // A command that only rooms other than the current one handle is disabled but keeps a title of
    // its own.
    for (const auto &handlers : m_rooms) {
        if (handlers.contains(action))
            return { false, restingTitle(action), false, false };
    }
    return { false, std::nullopt, false, false };
}

bool WindowActions::trigger(MenuCommand action, Via via)
{
    if (m_focus) {
        if (const std::optional<Handler> focused = m_focus(action, via)) {
            // A disabled command stops here and is not passed on to the room: Cut in a field with
            // no selection must not act on something outside the field.
            if (!focused->run || (focused->isEnabled && !focused->isEnabled()))
                return false;
            focused->run();
            return true;
        }
    }
    const Handler *h = handler(action);
    if (!h || !h->run || (h->isEnabled && !h->isEnabled()))
        return false;
    // Copied: the handler may register or remove actions while it runs.
    const std::function<void()> run = h->run;
    // `h` may be dangling once this has started, so nothing after it may use `h`.
    run();
    return true;
}

void WindowActions::updateMenu(QMenu &menu) const
{
    for (QAction *entry : menu.actions()) {
        if (QMenu *submenu = entry->menu()) {
            updateMenu(*submenu);
            continue;
        }
        // Entries are matched to commands by object name; one without a name, or with a name that
        // is no command, is left as it is.
        if (entry->isSeparator() || entry->objectName().isEmpty())
            continue;
        const std::optional<MenuCommand> command = MenuCommands::names.value(entry->objectName());
        if (!command)
            continue;
        const State s = state(*command);
        entry->setEnabled(s.isEnabled);
        if (s.title)
            entry->setText(MenuText::escaped(*s.title));
        // Only an entry that can be ticked shows a box, and only while it is ticked.
        entry->setCheckable(s.isChecked);
        entry->setChecked(s.isChecked);
    }
}

// The order is that of MenuCommands::names, and a command that several rooms handle is listed
// once. Answers from the focus function are not counted.
QList<MenuCommand> WindowActions::registeredCommands() const
{
    QList<MenuCommand> commands;
    for (const auto &entry : MenuCommands::names.entries()) {
        bool registered = m_window.contains(entry.value);
        for (const auto &handlers : m_rooms)
            registered = registered || handlers.contains(entry.value);
        if (registered)
            commands.append(entry.value);
    }
    return commands;
}

} // namespace Quillora

#include "moc_WindowActions.cpp"
