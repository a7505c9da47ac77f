#pragma once

// What the notebook room is given by whoever makes it: the owners it reads and writes, the
// desktop it asks, and the few answers only the application can give. Everything here is always
// there; the room never checks for a missing join.

#include "app/Shell/NoteCommands.h"

#include <QtCore/QString>

namespace Quillora {

class DesktopActions;
class DictationKeyLabel;
class NotesPreferences;
class Speller;
class WindowActions;
class WordsRoute;

// The answers the desktop does not give.
class NotebookNeeds {
public:
    virtual ~NotebookNeeds();
    // Whether dictation is fully ready (permissions and speech model).
    virtual bool isCaptureReady() const = 0;
    // Settings when onboarding is complete with an account, else onboarding.
    virtual void setUp() = 0;
};

struct NotebookJoins {
    // The notes folder and its state.
    NotesPreferences &preferences;
    // The key to hold, for the first-open view and the status line.
    DictationKeyLabel &dictationKey;
    // The window's menu actions: the room answers the note commands while it is current.
    WindowActions &actions;
    // The file manager, the application that last received a dictation, the running ones and
    // typing text into one of them.
    DesktopActions &desktop;
    // Where Add to Dictionary and Make a Snippet… take the page's selected text.
    WordsRoute &wordsRoute;
    NotebookNeeds &needs;
    // Checks the spelling of the page.
    Speller &speller;
    // The rename and export dialogs; a member left empty is the desktop's own dialog (a test
    // answers them instead).
    NoteCommands::Seams seams;
    // Where the words of a note that could not be saved are copied before the window may close
    // without them (a folder of its own beside the other per-user files). Optional: a run without
    // a per-user data folder has nowhere to copy them to, and the close question says so.
    QString rescueFolder;
};

} // namespace Quillora
