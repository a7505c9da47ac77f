#pragma once

#include "app/Shell/ShellModel.h"
#include "app/Shell/WindowActions.h"

#include <memory>

namespace Quillora {

class NotebookModel;
class PreferenceStore;

// The models of one main window, owned by its controller and handed to the rooms' constructors
// by the registry: the current room and the window's menu actions. The rooms' own window-wide
// models (notebook, history room, style, words route, settings route) join here as their rooms
// are built, each made on first use.
class WindowModels final {
public:
    explicit WindowModels(PreferenceStore &preferences);
    ~WindowModels();
    WindowModels(const WindowModels &) = delete;
    WindowModels &operator=(const WindowModels &) = delete;

    ShellModel &shell() { return m_shell; }
    WindowActions &actions() { return m_actions; }
    // The small user preferences the window's models keep (the room, the notebook's pins).
    PreferenceStore &preferences() { return m_preferences; }
    // The window's notebook: the notes room shows it, and other rooms (history's "Save as note")
    // and the notes settings page act on it. None until the registry first makes it.
    NotebookModel *notebook() const { return m_notebook.get(); }
    NotebookModel &setNotebook(std::unique_ptr<NotebookModel> notebook);

private:
    PreferenceStore &m_preferences;
    ShellModel m_shell;
    WindowActions m_actions;
    std::unique_ptr<NotebookModel> m_notebook;
};

} // namespace Quillora
