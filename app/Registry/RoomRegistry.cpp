#include "app/Registry/RoomRegistry.h"

#include "Base/Clock.h"
#include "Base/LocalCalendar.h"
#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "app/Home/HomeRoom.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/DesktopActions.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/WindowModels.h"
#include "app/Style/StyleRoom.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "WordsRoom/WordsRoute.h"

#include "Editor/PageScale.h"
#include "app/Shell/WindowActions.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace Quillora::RoomRegistry {

NotebookModel &notebook(const AppModels &app, WindowModels &window)
{
    if (NotebookModel *made = window.notebook())
        return *made;
    NotebookEnvironment environment;
    environment.root = app.notesPreferences.root();
    environment.fileSystem = std::make_shared<NoteDiskFileSystem>();
    if (!app.dataFolder.isEmpty())
        environment.indexPath = app.dataFolder + QStringLiteral("/notes.sqlite");
    environment.clock = app.clock;
    environment.defaults = &window.preferences();
    environment.home = app.notesPreferences.home();
    return window.setNotebook(std::make_unique<NotebookModel>(std::move(environment)));
}

namespace {

// What the notebook room asks of the application: readiness from the readiness store, and
// "Settings…", which decides between settings and onboarding the same way as the menu.
class NotebookAnswers final : public QObject, public NotebookNeeds {
public:
    NotebookAnswers(ReadinessStore &readiness, WindowActions &actions, QObject *parent)
        : QObject(parent)
        , m_readiness(readiness)
        , m_actions(actions)
    {
    }
    bool isCaptureReady() const override { return m_readiness.readiness().isFullyReady(); }
    void setUp() override { m_actions.trigger(MenuCommand::openSettingsFromMenu); }

private:
    ReadinessStore &m_readiness;
    WindowActions &m_actions;
};

// The notebook room with the window's notebook: the notes folder of the preferences, the index
// beside the other per-user files.
RoomView *makeNotebookRoom(const AppModels &app, WindowModels &window, QWidget *parent)
{
    NotebookModel &model = notebook(app, window);
    auto *answers = new NotebookAnswers(app.readiness, window.actions(), nullptr);
    NotebookJoins joins { app.notesPreferences,
                          app.dictationKey,
                          window.actions(),
                          app.desktop,
                          app.wordsRoute,
                          *answers,
                          app.speller,
                          {},
                          {} };
    if (!app.dataFolder.isEmpty())
        joins.rescueFolder = app.dataFolder + QStringLiteral("/Unsaved notes");
    auto *view = new NotebookRoom(model, joins, parent);
    // The answers live as long as the room that asks them.
    answers->setParent(view);
    QObject::connect(view, &RoomView::roomRequested, view,
                     [&window](Room requested) { window.shell().go(requested); });
    return view;
}

} // namespace

void addWindowCommands(const AppModels &app, WindowModels &window)
{
    WindowActions &actions = window.actions();
    const auto always = [](std::function<void()> run) {
        return WindowActions::Handler { std::move(run), {}, {} };
    };
    actions.addWindowAction(MenuCommand::showNotesFolder,
                            always([app] { app.desktop.reveal(app.notesPreferences.root()); }));
    const int last = int(DocumentScale::steps.size()) - 1;
    const auto step = [app, &window](std::function<int(int)> next) {
        return [app, &window, next = std::move(next)] {
            NotebookModel &notes = notebook(app, window);
            notes.setStepIndex(next(notes.stepIndex()));
        };
    };
    actions.addWindowAction(MenuCommand::increaseDocumentTextSize,
                            always(step([last](int index) { return std::min(index + 1, last); })));
    actions.addWindowAction(MenuCommand::decreaseDocumentTextSize,
                            always(step([](int index) { return std::max(index - 1, 0); })));
    actions.addWindowAction(MenuCommand::resetDocumentTextSize,
                            always(step([](int) { return int(DocumentScale::defaultIndex); })));
}

RoomView *makeRoom(Room room, const AppModels &app, WindowModels &window, QWidget *parent)
{
    // One case per room and no default, so a new room without a view is a compiler warning.
    switch (room) {
    case Room::dictionary:
        return new DictionaryRoom(app.words, app.wordsRoute, app.readiness, parent);
    case Room::snippets:
        return new SnippetsRoom(app.words, app.wordsRoute, parent);
    case Room::history: {
        // The room model lives as long as the room: a window's history is this room's.
        auto *model = new HistoryRoomModel(&app.history, app.clock, LocalCalendar::current());
        HistoryRoom::Actions actions { app.keptRecordings, app.keptRecordingsRetry, app.desktop };
        if (app.history.path())
            actions.databasePath = *app.history.path();
        auto *view = new HistoryRoom(*model, app.notesPreferences, app.wordsRoute,
                                     std::move(actions), parent);
        model->setParent(view);
        // "Save as note": the window's notebook makes the note (and selects it); the room then
        // asks for the notes room itself.
        QObject::connect(
            view, &HistoryRoom::noteRequested, view,
            [app, &window](const QString &body) { notebook(app, window).newNote(body); });
        QObject::connect(view, &RoomView::roomRequested, view,
                         [&window](Room requested) { window.shell().go(requested); });
        // The window's search command searches the history while this room is current; the
        // answer leaves with the room.
        QPointer<HistoryRoom> history = view;
        window.actions().addRoomAction(Room::history, MenuCommand::searchAllNotes,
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
        return new StyleRoom(app.style, app.stylePreviews, parent);
    case Room::home:
        return new HomeRoom(app.readiness, app.dictationKey, app.settingsWords, app.usage,
                            app.clock, window.shell(), window.actions(), parent);
    case Room::notes:
        return makeNotebookRoom(app, window, parent);
    case Room::settings: {
        // The notes page switches the window's notebook to a folder it records.
        return SettingsPages::makeRoom(app, window, parent);
    }
    }
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace Quillora::RoomRegistry
