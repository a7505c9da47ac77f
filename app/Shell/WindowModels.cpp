/*
 * Wires one window's models together and takes ownership of its notebook, whose destruction needs
 * the complete type included here.
 */
#include "app/Shell/WindowModels.h"

#include "Notebook/NotebookModel.h"

namespace Quillora {

WindowModels::WindowModels(PreferenceStore &preferences, WindowDialogs &dialogs)
    : m_preferences(preferences)
    , m_shell(preferences)
    , m_dialogs(dialogs)
{
}

WindowModels::~WindowModels() = default;

NotebookModel &WindowModels::setNotebook(std::unique_ptr<NotebookModel> notebook)
{
    // The reference returned holds until another notebook replaces this one.
    m_notebook = std::move(notebook);
    return *m_notebook;
}

} // namespace Quillora
