#pragma once

// What a test makes the notebook room with when it does not look at the joins itself: the test's
// notes preferences and dictation key, a recording desktop, a words route over an empty folder,
// dictation ready as the test says and "Settings…" counted.

#include "app/Notebook/NotebookJoins.h"
#include "app/Shell/WindowActions.h"

#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Notebook/NotebookModel.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/RecordingDesktopActions.h"
#include "support/TestSpeller.h"

#include <QtCore/QTemporaryDir>

namespace Quillora::Tests {

// The notebook a room's test shows: the notes folder `root` on `disk`, on the system clock, its
// small preferences kept in `defaults`, the folder not watched (the test changes it only through
// the model).
inline NotebookEnvironment roomNotebook(const QString &root, std::shared_ptr<NoteFileSystem> disk,
                                        PreferenceStore &defaults)
{
    NotebookEnvironment environment;
    environment.root = root;
    environment.fileSystem = std::move(disk);
    environment.clock = Clock::system();
    environment.defaults = &defaults;
    environment.watchFolder = false;
    return environment;
}

class TestNotebookJoins final : public NotebookNeeds {
public:
    TestNotebookJoins(NotesPreferences &preferences, DictationKeyLabel &key,
                      bool captureReady = true)
        : m_preferences(preferences)
        , m_key(key)
        , captureReady(captureReady)
    {
    }

    bool isCaptureReady() const override { return captureReady; }
    void setUp() override { ++setUps; }

    // The joins with the room's commands in `windowActions`, or in a window of their own.
    NotebookJoins joins(WindowActions &windowActions)
    {
        return NotebookJoins { m_preferences,    m_key, windowActions,
                               desktop,          route, *this,
                               spelling.speller, {},    {} };
    }
    NotebookJoins joins() { return joins(actions); }

private:
    NotesPreferences &m_preferences;
    DictationKeyLabel &m_key;

public:
    bool captureReady = true;
    int setUps = 0;
    WindowActions actions;
    RecordingDesktopActions desktop;
    QTemporaryDir wordsFolder;
    WordsModel words { wordsFolder.path(), Clock::system() };
    WordsRoute route { words };
    TestSpeller spelling;
};

} // namespace Quillora::Tests
