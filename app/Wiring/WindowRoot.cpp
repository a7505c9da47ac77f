#include "app/Wiring/WindowRoot.h"

#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Shell/MainMenu.h"
#include "app/Wiring/OwnFocusedField.h"
#include "Notebook/NotebookModel.h"
#include "app/Wiring/Onboarding.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomHost.h"
#include "app/Shell/ShellView.h"
#include "app/Shell/WindowModels.h"
#include "app/Wiring/EntryPoints.h"
#include "app/Wiring/Window.h"

#include "Interface/ThemeStore.h"
#include "Onboarding/ReadinessStore.h"
#include "Service/QuilloraTokenStore.h"
#include "Storage/PreferenceFile.h"

#include <QtWidgets/QMenuBar>

namespace Quillora::Wiring {

WindowNotebookEnd::WindowNotebookEnd(const AppModels &models, AppShell &shell)
    : m_models(models)
    , m_shell(shell)
{
}

NotebookModel &WindowNotebookEnd::notebook()
{
    return RoomRegistry::notebook(m_models, m_shell.models());
}

bool WindowNotebookEnd::editorHasFocus() const
{
    // The page tells its notebook whether it has the keyboard; without a notebook there is no
    // page.
    const NotebookModel *model = m_shell.models().notebook();
    return model && model->pageHasFocus();
}

SecureFieldProbe::Answer WindowNotebookEnd::ownFocusedField() const
{
    return OwnFocusedField::answer();
}

bool WindowNotebookEnd::beginStreamingCapture(const QDateTime &)
{
    // Only a page on screen takes live words; without one the notebook is not made for it.
    NotebookModel *model = m_shell.models().notebook();
    return model && model->beginStreamingCapture();
}

void WindowNotebookEnd::updateStreamingCapture(const PolishPreview &preview)
{
    if (NotebookModel *model = m_shell.models().notebook())
        model->updateStreamingCapture(preview);
}

void WindowNotebookEnd::settleStreamingCapture(const QString &text)
{
    if (NotebookModel *model = m_shell.models().notebook())
        model->settleStreamingCapture(text);
}

void WindowNotebookEnd::cancelStreamingCapture()
{
    if (NotebookModel *model = m_shell.models().notebook())
        model->cancelStreamingCapture();
}

void WindowNotebookEnd::writeDictation(const QString &text, bool openNote)
{
    notebook().writeDictation(text, openNote ? NoteTarget::openNote : NoteTarget::newNote);
}

namespace {

AppShell::Parts windowParts(const WindowOwners &owners, WindowHints *hints)
{
    const AppModels &models = owners.models;
    AppShell::Parts window;
    window.readiness = &models.readiness;
    window.preferences = &owners.preferences;
    window.hasAccount = [tokens = &owners.tokens] { return tokens->load().has_value(); };
    window.makeRoom = [&models](Room room, WindowModels &windowModels, QWidget *parent) {
        return RoomRegistry::makeRoom(room, models, windowModels, parent);
    };
    window.installMenu
        = [](QMenuBar &bar, AppShell &shell) { MainMenu::install(bar, shell.models().actions()); };
    window.hints = hints;
    window.themes = &models.themes;
    window.wordsRoute = &models.wordsRoute;
    window.shortcuts = &models.shortcuts;
    return window;
}

} // namespace

WindowRoot::WindowRoot(WindowOwners owners, WindowHints *hints)
    : m_owners(std::move(owners))
{
    m_onboarding = std::make_unique<OnboardingWiring>(m_owners.models, m_owners.practice,
                                                      m_owners.providers);
    m_shell = std::make_unique<AppShell>(windowParts(m_owners, hints), *m_onboarding);
    attachWindow(*m_shell, m_owners.models, m_owners.entries, m_owners.tray);
    m_notebookEnd = std::make_unique<WindowNotebookEnd>(m_owners.models, *m_shell);
    m_owners.coordinator.setNotebookEnd(*m_notebookEnd);
}

WindowRoot::~WindowRoot()
{
    m_owners.coordinator.detachNotebookEnd(*m_notebookEnd);
}

} // namespace Quillora::Wiring
