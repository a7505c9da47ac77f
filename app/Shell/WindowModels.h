#pragma once

#include "app/Shell/ShellModel.h"
#include "app/Shell/WindowActions.h"
#include "app/Shell/WindowDialogs.h"

#include <memory>

namespace Quillora {

class NotebookModel;
class PreferenceStore;

// The models of one main window, owned by its controller and handed to the rooms' constructors
// by the registry: the current room, the window's menu actions and the small preferences they
// keep. The notebook joins here the first time something needs it (the notes room, history's
// "Save as note", a dictation into the window); the settings route belongs to the settings room,
// and the words route and style are the process's (AppModels).
class WindowModels {
public:
    // `dialogs` asks the window's questions: the shell's one instance, which every page's model
    // is handed, so what scripts the window's dialogs scripts its pages' too.
    WindowModels(PreferenceStore &preferences, WindowDialogs &dialogs);
    ~WindowModels();
    WindowModels(const WindowModels &) = delete;
    WindowModels &operator=(const WindowModels &) = delete;

    ShellModel &shell() { return m_shell; }
    WindowActions &actions() { return m_actions; }
    // The small user preferences the window's models keep (the room, the notebook's pins).
    PreferenceStore &preferences() { return m_preferences; }
    // The window's dialogs, for the questions its pages ask.
    WindowDialogs &dialogs() { return m_dialogs; }
    // The window's notebook: the notes room shows it, and other rooms (history's "Save as note")
    // and the notes settings page act on it. None until the registry first makes it.
    NotebookModel *notebook() const { return m_notebook.get(); }
    NotebookModel &setNotebook(std::unique_ptr<NotebookModel> notebook);

private:
    PreferenceStore &m_preferences;
    ShellModel m_shell;
    WindowActions m_actions;
    WindowDialogs &m_dialogs;
    std::unique_ptr<NotebookModel> m_notebook;
};

} // namespace Quillora
