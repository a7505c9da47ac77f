#pragma once

#include "Shell/Room.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace Quillora {

// The one interface through which the shell knows a room. A room is made on its first visit and
// kept while the window lives; it is activated each time it becomes current and deactivated when
// another room takes its place. Its title, icon and content mode are core data (Rooms::…), so
// the rail never needs the widget. A room asks for another room with roomRequested(); it never
// includes another room.
class RoomView : public QWidget {
    Q_OBJECT
public:
    explicit RoomView(Room room, QWidget *parent = nullptr);

    Room room() const { return m_room; }
    bool isActive() const { return m_active; }
    // How many times the room became current; the first activation is where it starts loading.
    int activations() const { return m_activations; }

    // Called by the host; a repeated call changes nothing.
    void activate();
    void deactivate();

    // What takes the keyboard focus when the room becomes current; none leaves it to the window.
    virtual QWidget *initialFocus() const { return nullptr; }
    // The window's title while the room is current.
    virtual QString titleForWindow() const { return Rooms::title(m_room); }
    // Whether the window may close now (a room with work in flight may say no).
    virtual bool allowsClose() const { return true; }
    // Why a room that says no holds the window open, and what the user may do about it.
    struct CloseTrouble {
        QString message;
        QString detail;
        // Tries the room's work again; the room says allowsCloseChanged() once it may close.
        std::function<void()> retry;
        // Lets this one close go ahead without the room's work.
        std::function<void()> closeAnyway;
        // What the room could not keep is safe elsewhere (the words copied aside): when the
        // session ends nobody need be asked before the application goes.
        bool keptAside = false;
    };
    // Asked when allowsClose() said no; none refuses the close with no question to ask.
    virtual std::optional<CloseTrouble> closeTrouble() { return std::nullopt; }
    // How far a column room reaches beyond the padded column the window gives it, on each side
    // (never more than the column's padding): a room whose own header and rule run to the
    // page's edges and which scrolls itself.
    virtual QMargins columnChrome() const { return {}; }
    // The window is closing (it is only hidden): a room saves what it holds (the open page's
    // draft) now.
    virtual void windowWillClose() { }

Q_SIGNALS:
    void titleForWindowChanged();
    void roomRequested(Quillora::Room room);
    void allowsCloseChanged();

protected:
    // `first` is true on the first activation only.
    virtual void didActivate(bool first) { Q_UNUSED(first) }
    virtual void didDeactivate() { }

private:
    Room m_room;
    bool m_active = false;
    int m_activations = 0;
};

} // namespace Quillora
