#pragma once

#include "Shell/ShellModel.h"
#include "Shell/WindowActions.h"

namespace Quillora {

class PreferenceStore;

// The models of one main window, owned by its controller and handed to the rooms' constructors
// by the registry: the current room and the window's menu actions. The rooms' own window-wide
// models (notebook, history room, style, words route, settings route) join here as their rooms
// are built, each made on first use.
class WindowModels final {
public:
    explicit WindowModels(PreferenceStore &preferences)
        : m_preferences(preferences)
        , m_shell(preferences)
    {
    }
    WindowModels(const WindowModels &) = delete;
    WindowModels &operator=(const WindowModels &) = delete;

    ShellModel &shell() { return m_shell; }
    WindowActions &actions() { return m_actions; }
    // The small user preferences the window's models keep (the room, the notebook's pins).
    PreferenceStore &preferences() { return m_preferences; }

private:
    PreferenceStore &m_preferences;
    ShellModel m_shell;
    WindowActions m_actions;
};

} // namespace Quillora
