#include "Registry/RoomRegistry.h"

#include "Base/Clock.h"
#include "Base/LocalCalendar.h"
#include "History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "Home/HomeRoom.h"
#include "Registry/SettingsPages.h"
#include "Settings/SettingsRoomView.h"
#include "Shell/AppModels.h"
#include "Shell/RoomView.h"
#include "Shell/WindowModels.h"
#include "Style/StyleRoom.h"
#include "Usage/UsageLedger.h"
#include "Words/DictionaryRoom.h"
#include "Words/SnippetsRoom.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QPointer>

namespace Quillora::RoomRegistry {

RoomView *makeRoom(Room room, const AppModels &app, WindowModels &window, QWidget *parent)
{
    // One case per room and no default, so a new room without a view is a compiler warning.
    // A room whose models the root does not make (a test's bare set) is its placeholder.
    switch (room) {
    case Room::dictionary:
        if (app.words && app.wordsRoute) {
            return new DictionaryRoom(*app.words, *app.wordsRoute, app.readiness, parent);
        }
        break;
    case Room::snippets:
        if (app.words && app.wordsRoute) {
            return new SnippetsRoom(*app.words, *app.wordsRoute, parent);
        }
        break;
    case Room::history: {
        // The room model lives as long as the room: a window's history is this room's.
        auto *model = new HistoryRoomModel(app.history, Clock::system(), LocalCalendar::current());
        HistoryRoom::Actions actions;
        actions.reveal = app.revealInFileManager;
        if (app.history && app.history->path())
            actions.databasePath = *app.history->path();
        auto *view = new HistoryRoom(*model, app.notesPreferences, app.wordsRoute,
                                     std::move(actions), parent);
        model->setParent(view);
        QObject::connect(view, &RoomView::roomRequested, view,
                         [&window](Room requested) { window.shell().go(requested); });
        // The window's search command searches the history while this room is current; the
        // answer leaves with the room.
        QPointer<HistoryRoom> history = view;
        window.actions().addRoomAction(Room::history, QStringLiteral("searchAllNotes:"),
                                       { [history] {
                                            if (history)
                                                history->focusSearch();
                                        },
                                         {},
                                         {} });
        QObject::connect(view, &QObject::destroyed, &window.actions(),
                         [&window] { window.actions().removeRoomActions(Room::history); });
        return view;
    }
    case Room::style:
        if (app.style && app.stylePreviews)
            return new StyleRoom(*app.style, *app.stylePreviews, parent);
        break;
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
        return new PlaceholderRoom(room, parent);
    case Room::settings:
        return SettingsPages::makeRoom(app, parent);
    }
    return new PlaceholderRoom(room, parent);
}

} // namespace Quillora::RoomRegistry
