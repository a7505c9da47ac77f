#include "app/Wiring/WindowRoot.h"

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
#include "TerminationSignals.h"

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

AppShell::Parts windowParts(const WindowOwners &owners, WindowDialogs &dialogs, WindowHints *hints)
{
    const AppModels &models = owners.models;
    return AppShell::Parts {
        .readiness = models.readiness,
        .preferences = owners.preferences,
        .themes = models.themes,
        .wordsRoute = models.wordsRoute,
        .shortcuts = models.shortcuts,
        .tokens = owners.tokens,
        .makeRoom =
            [&models](Room room, WindowModels &windowModels, QWidget *parent) {
                return RoomRegistry::makeRoom(room, models, windowModels, parent);
            },
        .hints = hints,
        .dialogs = dialogs,
    };
}

} // namespace

WindowRoot::WindowRoot(WindowOwners owners, WindowHints *hints)
    : m_owners(std::move(owners))
{
    m_onboarding = std::make_unique<OnboardingWiring>(m_owners.models, m_owners.practice,
                                                      m_owners.providers);
    m_shell = std::make_unique<AppShell>(windowParts(m_owners, m_dialogs, hints), *m_onboarding);
    attachWindow(*m_shell, m_owners.models, m_owners.entries, m_owners.tray);
    m_notebookEnd = std::make_unique<WindowNotebookEnd>(m_owners.models, *m_shell);
    m_owners.notebook.plug(*m_notebookEnd);
    // A move of the notes into a new folder that the end of the last run cut short is finished
    // now, by the notebook it makes, not whenever the notes room is first opened: until then the
    // notes left behind would be in neither the notebook nor the folder it names.
    if (NotebookModel::hasUnfinishedMove(m_owners.preferences))
        RoomRegistry::notebook(m_owners.models, m_shell->models());
}

WindowRoot::~WindowRoot()
{
    m_owners.notebook.unplug(*m_notebookEnd);
}

void WindowRoot::endSessionOn(TerminationSignals &signals) const
{
    QObject::disconnect(&signals, &TerminationSignals::received, nullptr, nullptr);
    QObject::connect(&signals, &TerminationSignals::received, m_shell.get(), &AppShell::endSession);
}

} // namespace Quillora::Wiring
