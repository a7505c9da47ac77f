#pragma once

#include "Interface/PreferenceStore.h"
#include "Shell/Room.h"

#include <QtCore/QObject>

namespace Quillora {

// The window's current room, kept across launches in the preferences. One per window.
class ShellModel final : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView key = u"dev.brackwater.quillora.room";

    // Starts in the stored room; home when nothing, or anything but a room's exact raw value,
    // is stored.
    explicit ShellModel(PreferenceStore &preferences, QObject *parent = nullptr);

    Room room() const { return m_room; }
    // Moves at once, without animation (opening settings, signing out). An equal room changes,
    // stores and announces nothing.
    void setRoom(Room room);
    // Moves with the room animation (the rail, the room commands); nothing for the current room.
    void go(Room room);

Q_SIGNALS:
    // `animated`: the view moves with the room animation.
    void roomChanged(Quillora::Room room, bool animated);

private:
    void move(Room room, bool animated);

    PreferenceStore &m_preferences;
    Room m_room = Room::home;
};

} // namespace Quillora
