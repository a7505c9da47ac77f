#pragma once

#include "Onboarding/Requirement.h"

#include <optional>

namespace Quillora {

// The main window's entries, where the application's entry points lead once its controller
// exists: the tray's and the pill's entries, a second start, the coordinator's wish for the
// onboarding. Every one of them is answered: a window that could leave one out would drop the
// user's click on the floor.
class WindowEntries {
public:
    // Shows the window and asks for it to be active.
    virtual void present() = 0;
    // "New Note": the notes room with a new note.
    virtual void newNote() = 0;
    // The settings room, landing on `focusing` when given.
    virtual void showSettings(std::optional<Requirement> focusing) = 0;
    // "Settings…" from a menu.
    virtual void openSettingsFromMenu() = 0;
    // The pill's notebook end: the notes room with the caret at the end of the open page.
    virtual void openLastNoteForWriting() = 0;
    // The onboarding at the step the gate asks for.
    virtual void showOnboarding() = 0;

protected:
    ~WindowEntries() = default;
};

} // namespace Quillora
