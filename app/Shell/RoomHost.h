#pragma once

#include "Shell/Room.h"
#include "app/Shell/RoomView.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>

class QStackedLayout;

namespace Quillora {

class RoomView;

// Holds the window's rooms: makes each on its first visit through the maker it is given (the
// room registry), keeps it while the window lives, runs the change of room (deactivate the old,
// activate the new, hand the focus over) and forwards the room's title and close question.
class RoomHost final : public QWidget {
    Q_OBJECT
public:
    using Maker = std::function<RoomView *(Room room, QWidget *parent)>;

    explicit RoomHost(Maker maker, QWidget *parent = nullptr);

    // Makes `room` current. A maker that gives no view, or a view of another room, is a
    // programming error: it is logged and the current room stays.
    void showRoom(Room room);
    std::optional<Room> currentRoom() const { return m_current; }
    RoomView *currentView() const;
    // The room's view when it was made; none before its first visit.
    RoomView *view(Room room) const;

    QString titleForWindow() const;
    // Whether every room made so far lets the window close.
    bool allowsClose() const;
    // The trouble of the first room that holds the window open.
    std::optional<RoomView::CloseTrouble> closeTrouble();
    // Tells every room made so far that the window is closing.
    void windowWillClose();

Q_SIGNALS:
    void currentRoomChanged(Quillora::Room room);
    void titleForWindowChanged();
    // Some room's answer to allowsClose() may have changed.
    void allowsCloseChanged();
    // A room asked for another room; the window decides (usually through the shell model).
    void roomRequested(Quillora::Room room);

private:
    RoomView *make(Room room);

    Maker m_maker;
    QStackedLayout *m_stack;
    std::map<Room, RoomView *> m_views;
    std::optional<Room> m_current;
};

} // namespace Quillora
