#pragma once

#include "Onboarding/OnboardingCopy.h"
#include "app/Engines/Coordinator/NotebookEnd.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowDialogs.h"

#include <memory>

namespace Quillora {

class AppShell;
class NotebookModel;
class OnboardingWiring;
class PracticeBridge;
class PreferenceStore;
class QuilloraTokenStore;
class TerminationSignals;
class TrayMenu;
class WindowHints;

namespace Wiring {

class EntryPoints;

// The notebook end the coordinator writes to, on the window's side: the window's notebook, made
// the first time a dictation needs it, and the notes room's page, which alone knows whether it
// has the focus.
class WindowNotebookEnd final : public NotebookEnd {
public:
    WindowNotebookEnd(const AppModels &models, AppShell &shell);

    bool editorHasFocus() const override;
    SecureFieldProbe::Answer ownFocusedField() const override;
    bool beginStreamingCapture(const QDateTime &at) override;
    void updateStreamingCapture(const PolishPreview &preview) override;
    void settleStreamingCapture(const QString &text) override;
    void cancelStreamingCapture() override;
    void writeDictation(const QString &text, bool openNote) override;

private:
    // The window's notebook, made now when it was not yet.
    NotebookModel &notebook();

    const AppModels &m_models;
    AppShell &m_shell;
};

// What the main window's side is joined to; every owner outlives the window's side.
struct WindowOwners {
    // The process-wide models the rooms, pages and onboarding read.
    AppModels models;
    EntryPoints &entries;
    // Where the coordinator finds the notebook end while the window's side lives.
    NotebookSlot &notebook;
    // The window's frame, room and appearance.
    PreferenceStore &preferences;
    // What the onboarding practice run watches of every dictation.
    PracticeBridge &practice;
    // Whether a session is stored on this computer, read afresh at every gate.
    QuilloraTokenStore &tokens;
    // Where what the user says goes, for the onboarding texts.
    OnboardingProviders providers;
    // None where the application shows no tray.
    TrayMenu *tray = nullptr;
};

// The main window's side of the application, built once: the window's controller (the window
// itself is made the first time it is shown), its rooms from the application's models, its
// onboarding, and the joins from the entry points and the coordinator's notebook end to it.
// Destroyed before its owners.
class WindowRoot final {
public:
    // `hints`: the window manager's; none where there is none to ask.
    WindowRoot(WindowOwners owners, WindowHints *hints);
    ~WindowRoot();
    WindowRoot(const WindowRoot &) = delete;
    WindowRoot &operator=(const WindowRoot &) = delete;

    AppShell &shell() const { return *m_shell; }
    const AppModels &models() const { return m_owners.models; }
    WindowNotebookEnd &notebookEnd() const { return *m_notebookEnd; }
    OnboardingWiring &onboarding() const { return *m_onboarding; }

    // From now on a termination signal (the session's end, a kill) ends the application through
    // the window: what its rooms hold is copied aside and the application ends without a
    // question. Whatever the signals did before (end the event loop) stops.
    void endSessionOn(TerminationSignals &signals) const;

private:
    const WindowOwners m_owners;
    // The desktop's dialogs and beep, for the window's questions.
    DesktopDialogs m_dialogs;
    // The shell's onboarding faces: made before it, and gone after it.
    std::unique_ptr<OnboardingWiring> m_onboarding;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<WindowNotebookEnd> m_notebookEnd;
};

} // namespace Wiring
} // namespace Quillora
