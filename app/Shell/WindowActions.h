#pragma once

#include "Menus/MenuCommand.h"
#include "Shell/Room.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QMenu;

namespace Quillora {

namespace MenuText {
// A menu takes "&" as the mark of its key letter: a text shows each "&" as itself only doubled
// ("Emoji & Symbols" would read "Emoji _Symbols").
inline QString escaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}
} // namespace MenuText

// What the window's menu actions do in the current context. The menu table stays in core; each
// entry names its command. The window registers the commands it answers everywhere;
// a room registers those it answers while it is current, with an enabled state (and a title,
// for entries that are retitled) read each time a menu opens. So the menu bar follows the
// current room and focus without knowing any room.
class WindowActions final : public QObject {
    Q_OBJECT
public:
    struct Handler {
        std::function<void()> run;
        // Enabled when empty.
        std::function<bool()> isEnabled;
        // The entry keeps its table title when empty.
        std::function<QString()> title;
        // Ticked when this says so (a Format entry for the style at the caret); never when empty.
        std::function<bool()> isChecked = {};
    };

    // An entry's state in the current context.
    struct State {
        bool isEnabled = true;
        std::optional<QString> title;
        // Some handler answers it now.
        bool isHandled = false;
        bool isChecked = false;
        friend bool operator==(const State &, const State &) = default;
    };

    // How an entry was chosen: from its menu with the pointer, or by its key.
    enum class Via { menu, key };
    // The first link of the chain: the focused widget's answer to an entry (a text field
    // answers Copy and Paste), or none to pass it on to the room and the window.
    using Responder = std::function<std::optional<Handler>(MenuCommand action, Via via)>;

    explicit WindowActions(QObject *parent = nullptr);

    void setFocusResponder(Responder responder) { m_focus = std::move(responder); }

    // Answered in every room, unless the current room answers it itself.
    void addWindowAction(MenuCommand action, Handler handler);
    // Answered while `room` is current.
    void addRoomAction(Room room, MenuCommand action, Handler handler);
    void removeRoomActions(Room room);

    std::optional<Room> currentRoom() const { return m_room; }
    void setCurrentRoom(Room room);

    // The focused widget's handler, else the current room's, else the window's. An action that
    // only rooms answer is disabled in every other room (with the title of its first
    // registration, so a retitled entry reads the same everywhere); an action nobody answers is
    // disabled.
    State state(MenuCommand action, Via via = Via::menu) const;
    // Runs the action when it is answered and enabled (asked again now, whatever the menu
    // showed when it opened); says whether it ran.
    bool trigger(MenuCommand action, Via via = Via::menu);

    // Sets the enabled state and title of every entry of `menu` (and its submenus) whose
    // QAction is named after its command, as the menu builder names them.
    void updateMenu(QMenu &menu) const;

    // Every command some registration answers (the window's, or any room's), in the order of
    // the enumeration: what the menu must offer.
    QList<MenuCommand> registeredCommands() const;

Q_SIGNALS:
    // The current room or the registrations changed; enabled states may differ.
    void changed();

private:
    const Handler *handler(MenuCommand action) const;
    // The title of an entry disabled outside the room that answers it.
    std::optional<QString> restingTitle(MenuCommand action) const;

    static State stateOf(const Handler &handler);

    Responder m_focus;
    std::optional<Room> m_room;
    QHash<MenuCommand, Handler> m_window;
    QHash<Room, QHash<MenuCommand, Handler>> m_rooms;
};

// A widget that answers the window's actions itself while it has the focus, before the room and
// the window: the note page keeps its own undo and answers the Format entries. An action it does
// not answer (none) goes on to the room and the window, never to the stock text commands.
class ActionAnswering {
public:
    virtual ~ActionAnswering();
    virtual std::optional<WindowActions::Handler> answerAction(MenuCommand action,
                                                               WindowActions::Via via)
        = 0;
};

} // namespace Quillora
