#pragma once

#include "app/Kit/WindowShell.h"
#include "app/Shell/RoomHost.h"
#include "app/Shell/RoomTransition.h"

#include <QtWidgets/QWidget>

namespace Quillora {

class FieldView;
class ShellModel;
class WindowShell;

// What the main window shows once onboarding is complete: the rail of rooms (Settings at its
// foot), the field behind the content at the current room's grade, and the current room, which
// follows the shell model. A change of room slides the rail's accent rule and brings the new
// room in with the room transition; a move without animation (opening settings, signing out)
// jumps.
class ShellView final : public QWidget {
    Q_OBJECT
public:
    ShellView(ShellModel &shell, RoomHost::Maker maker, QWidget *parent = nullptr);

    RoomHost &host() const { return *m_host; }
    WindowShell &chrome() const { return *m_chrome; }
    FieldView &field() const { return *m_field; }
    RoomTransition &transition() const { return *m_transition; }
    // The margins the current room's content mode gives it inside the page.
    QMargins roomMargins() const;
    // Where the current room stands inside the page: its margins less how far the room reaches
    // beyond them (RoomView::columnChrome()).
    QRect roomArea() const;

private:
    void showRoom(Room room, bool animated);
    QList<RailItem> railItems(bool footer) const;
    // The current room painted afresh into a picture of its own.
    RoomTransition::Layer roomLayer() const;
    // The current room as the window shows it now, read from the window's backing store; a
    // picture painted afresh where the store keeps no image of the window.
    RoomTransition::Layer shownRoomLayer() const;

    ShellModel &m_shell;
    QWidget *m_stage;
    FieldView *m_field;
    RoomHost *m_host;
    RoomTransition *m_transition;
    WindowShell *m_chrome;
};

} // namespace Quillora
