#pragma once

// The notes room in a window of its own, as the notebook benchmarks show it.

#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "Base/Clock.h"
#include "DiskNotebook.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NotesPreferences.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/QuietDesktop.h"
#include "support/TestSpeller.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace Quillora::Bench {

// Dictation is ready and nothing is set up: the room's answers cost nothing.
class ReadyNotebook final : public NotebookNeeds {
public:
    bool isCaptureReady() const override { return true; }
    void setUp() override { }
};

// The room in a window of `size` over `model`, whose notes folder is `root`, shown as the
// window's Ctrl+2 shows it: its activation starts the notebook. The room's joins and the actions
// outlive the window: the room takes its commands back when it goes.
struct RoomWindow {
    QTemporaryDir settings;
    NotesPreferences preferences {
        NotesSettingsStore(settings.filePath(QStringLiteral("settings"))), settings.path()
    };
    DictationKeyLabel key;
    QuietDesktop desktop;
    WordsModel words { settings.filePath(QStringLiteral("Words")), Clock::system() };
    WordsRoute route { words };
    ReadyNotebook needs;
    WindowActions actions;
    Tests::TestSpeller spelling;
    QWidget window;
    NotebookRoom *room;

    RoomWindow(NotebookModel &model, const QString &root, QSize size)
    {
        preferences.setRoot(root);
        room = new NotebookRoom(
            model, { preferences, key, actions, desktop, route, needs, spelling.speller, {}, {} });
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(room);
        window.resize(size);
        window.show();
        actions.setCurrentRoom(Room::notes);
        room->activate();
    }

    // The room's search field with the keyboard focus; none, and the benchmark skipped, when the
    // room has no field.
    QLineEdit *focusedSearchField(benchmark::State &state) const
    {
        QLineEdit *field = room->searchField()->findChild<QLineEdit *>();
        if (!field) {
            state.SkipWithError("no search field");
            return nullptr;
        }
        field->setFocus();
        return field;
    }
};

} // namespace Quillora::Bench
