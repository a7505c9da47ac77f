#include "app/Wiring/WindowRoot.h"

#include "app/AppContext.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Shell/MainMenu.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Wiring/Onboarding.h"
#include "app/Registry/OnboardingFaces.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomHost.h"
#include "app/Shell/ShellView.h"
#include "app/Shell/WindowModels.h"
#include "app/Wiring/Window.h"

#include "Interface/ThemeStore.h"
#include "Onboarding/ReadinessStore.h"
#include "Storage/PreferenceFile.h"

#include <QtWidgets/QMenuBar>

namespace Quillora::Wiring {

WindowNotebookEnd::WindowNotebookEnd(const AppModels &models, AppShell &shell)
    : m_models(models)
    , m_shell(shell)
{
}

NotebookModel *WindowNotebookEnd::notebook()
{
    return RoomRegistry::notebook(m_models, m_shell.models());
}

bool WindowNotebookEnd::editorHasFocus() const
{
    const ShellView *view = m_shell.shellView();
    if (!view)
        return false;
    const auto *room = qobject_cast<const NotebookRoom *>(view->host().view(Room::notes));
    return room && room->pageHasFocus();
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
    if (NotebookModel *model = notebook())
        model->writeDictation(text, openNote ? NoteTarget::openNote : NoteTarget::newNote);
}

namespace {

AppShell::Dependencies windowDependencies(AppContext &context, const AppModels &models,
                                          WindowHints *hints,
                                          std::unique_ptr<OnboardingWiring> &onboarding)
{
    AppShell::Dependencies window;
    window.readiness = &context.readiness();
    window.preferences = &context.preferences();
    window.hasAccount = [&context] { return context.hasStoredAccount(); };
    window.makeRoom = [&models](Room room, WindowModels &windowModels, QWidget *parent) {
        return RoomRegistry::makeRoom(room, models, windowModels, parent);
    };
    window.installMenu
        = [](QMenuBar &bar, AppShell &shell) { MainMenu::install(bar, shell.models().actions()); };
    window.beginSignIn = [&context] { context.beginSignIn(); };
    // The onboarding faces need the window's controller for their hooks; they are made with the
    // window, after the controller exists.
    window.makeOnboarding = [&onboarding](QWidget *parent) {
        return OnboardingFaces::makeOnboarding(onboarding->environment(), parent);
    };
    window.makeGuideCard = [&context, &models](QWidget *parent) {
        return OnboardingFaces::makeGuideCard(context.readiness(), models.settingsWords, parent);
    };
    window.hints = hints;
    window.themes = &context.themes();
    window.wordsRoute = models.wordsRoute;
    window.shortcuts = models.shortcuts;
    return window;
}

} // namespace

WindowRoot::WindowRoot(AppContext &context, WindowHints *hints)
    : m_context(context)
    , m_models(context.models())
{
    m_shell
        = std::make_unique<AppShell>(windowDependencies(context, m_models, hints, m_onboarding));
    m_onboarding = std::make_unique<OnboardingWiring>(context, *m_shell);
    attachWindow(context, *m_shell);
    m_notebookEnd = std::make_unique<WindowNotebookEnd>(m_models, *m_shell);
    context.coordinator().setNotebookEnd(*m_notebookEnd);
}

WindowRoot::~WindowRoot()
{
    m_context.coordinator().detachNotebookEnd(*m_notebookEnd);
}

} // namespace Quillora::Wiring
