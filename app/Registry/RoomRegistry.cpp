#include "Registry/RoomRegistry.h"

#include "Registry/SettingsPages.h"
#include "Settings/SettingsRoomView.h"
#include "Base/LocalCalendar.h"
#include "Home/HomeRoom.h"
#include "Shell/AppModels.h"
#include "Shell/RoomView.h"
#include "Shell/WindowModels.h"
#include "Usage/UsageLedger.h"

namespace Quillora::RoomRegistry {

RoomView *makeRoom(Room room, const AppModels &app, WindowModels &window, QWidget *parent)
{
    // One case per room and no default, so a new room without a view is a compiler warning.
    switch (room) {
    case Room::home:
        if (app.readiness && app.dictationKey) {
            const QString usageFile = app.dataFolder + u'/' + UsageLedger::filename();
            return new HomeRoom(
                *app.readiness, *app.dictationKey, app.settingsWords,
                [usageFile] { return UsageLedger(usageFile, LocalCalendar::current()).load(); },
                window.shell(), window.actions(), parent);
        }
        return new PlaceholderRoom(room, parent);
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
