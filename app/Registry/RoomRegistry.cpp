#include "Registry/RoomRegistry.h"

#include "Registry/SettingsPages.h"
#include "Settings/SettingsRoomView.h"

#include "Shell/AppModels.h"
#include "Shell/RoomView.h"
#include "Shell/WindowModels.h"

namespace Quillora::RoomRegistry {

RoomView *makeRoom(Room room, const AppModels &app, WindowModels &window, QWidget *parent)
{
    Q_UNUSED(window)
    // One case per room and no default, so a new room without a view is a compiler warning.
    switch (room) {
    case Room::home:
    case Room::notes:
    case Room::history:
    case Room::dictionary:
    case Room::snippets:
    case Room::style:
        return new PlaceholderRoom(room, parent);
    case Room::settings:
        return SettingsPages::makeRoom(app, parent);
    }
    return new PlaceholderRoom(room, parent);
}

} // namespace Quillora::RoomRegistry
