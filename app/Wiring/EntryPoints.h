#pragma once

#include "Base/NotNullFunction.h"
#include "Onboarding/Requirement.h"
#include "app/Shell/WindowEntries.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <functional>
#include <optional>

namespace Quillora {

class AccountStore;
class HUDPanelController;
struct NoticeAction;

namespace Wiring {

// Where the application's entry points lead: the pill's and the tray's entries, a second start,
// "Quit Quillora", and the notices of the engines and the account. Before the main window exists
// they lead to the pill and, signed out, to the sign-in; once its controller is attached, to the
// window.
class EntryPoints final {
public:
    // The notice of a browser sign-in that went through.
    static constexpr QStringView signedInNotice = u"Signed in to Quillora.";
    // The notice of a sign-in that ended without the user: the begin refusal's own words.
    static constexpr QStringView signInNotice = u"Sign in to use Quillora.";
    // The answer to starting the application again while it runs.
    static constexpr QStringView runningNotice = u"Quillora is already running.";

    // `pill`: none where the application shows no pill. `quit` ends the application.
    // `presentNotice` shows a notice where the user sees it; beside the pill when empty, and
    // nowhere without a pill.
    EntryPoints(AccountStore &account, HUDPanelController *pill, NotNullFunction<void()> quit,
                std::function<void(const QString &)> presentNotice);

    // From now on the entries lead to `window`, until it goes (see detachWindow).
    void attachWindow(WindowEntries &window) { m_window = &window; }
    // `window` is going: the entries lead where they did before it came.
    void detachWindow(const WindowEntries &window);
    bool hasWindow() const { return m_window != nullptr; }

    // Shows a notice where the user sees it.
    void presentNotice(const QString &text) const;
    // Shows a notice with something to do beside the pill, once, with its button; a presenter
    // given to the entries hears its text as well.
    void presentNotice(const QString &text, const NoticeAction &action) const;
    // Ends the application.
    void quit() const { m_quit(); }
    // Starts the browser sign-in unless the user is signed in or one is under way.
    void beginSignIn();
    // Where "Settings…" leads, from the pill, its menu and the tray, with the requirement to
    // repair first: the window's settings once there is a window; before, signed out, the browser
    // sign-in, which is the first thing the settings would ask for.
    void showSettings(std::optional<Requirement> focusing = std::nullopt);
    // "Open Quillora": the window, or where "Settings…" leads without one.
    void present();
    // The tray's "Settings…": the window's menu entry, or where the pill's leads without one.
    void openSettingsFromMenu();
    // The user started the application again while it runs: the pill comes forward and says so,
    // and a user who is signed out is led to the sign-in, as "Open Quillora" does.
    void bringForward();
    // The tray's "New Note": the window's; without one, where "Open Quillora" leads.
    void newNote();
    // The pill's notebook end: the open page in the window; without one, where "Open Quillora"
    // leads.
    void openLastNote();
    // The onboarding at the step the gate asks for; without a window, signed out, the sign-in
    // it would begin with.
    void showOnboarding();

private:
    AccountStore &m_account;
    HUDPanelController *m_pill;
    NotNullFunction<void()> m_quit;
    std::function<void(const QString &)> m_presentNotice;
    // Notices go beside the pill: no presenter of its own was given.
    bool m_presentsOnPill = false;
    // None until the main window's controller exists.
    WindowEntries *m_window = nullptr;
};

} // namespace Wiring
} // namespace Quillora
