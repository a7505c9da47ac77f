/*
 * Routes each entry to the main window while one is attached, and otherwise to a fallback. Without
 * a window the paths narrow down: notes go to present(), present() to showSettings(), and that to
 * beginSignIn(), which does nothing for a signed-in user. Notices go to the given presenter, or to
 * the pill when none was given.
 */
#include "app/Wiring/EntryPoints.h"

#include "Account/AccountStore.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "app/Pill/HUDPanelController.h"

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

EntryPoints::EntryPoints(AccountStore &account, HUDPanelController *pill,
                         NotNullFunction<void()> quit,
                         std::function<void(const QString &)> presentNotice)
    : m_account(account)
    , m_pill(pill)
    , m_quit(std::move(quit))
    , m_presentNotice(std::move(presentNotice))
{
    // With neither a presenter nor a pill the function stays empty, and plain notices are dropped.
    if (!m_presentNotice && m_pill) {
        m_presentsOnPill = true;
        m_presentNotice = [pill](const QString &text) { pill->showNotice(text); };
    }
}

void EntryPoints::presentNotice(const QString &text) const
{
    if (m_presentNotice)
        m_presentNotice(text);
}

void EntryPoints::presentNotice(const QString &text, const NoticeAction &action) const
{
    // Beside the pill the notice shows once, with its button: shown first without it, the slab
    // would be made twice and the plain notice flash up before the one that offers the action.
    if (m_presentsOnPill) {
        m_pill->showNotice(text, action);
        return;
    }
    // A separate presenter takes only the text, so the button still needs the pill, if there is
    // one.
    presentNotice(text);
    if (m_pill)
        m_pill->showNotice(text, action);
}

void EntryPoints::beginSignIn()
{
    // Checking isWorking() keeps repeated clicks from starting a second sign-in over one under
    // way.
    if (!m_account.isSignedIn() && !m_account.isWorking())
        m_account.beginSignIn();
}

void EntryPoints::detachWindow(const WindowEntries &window)
{
    // Only the attached window is cleared, so a late call from an older one cannot detach its
    // successor.
    if (m_window == &window)
        m_window = nullptr;
}

void EntryPoints::showSettings(std::optional<Requirement> focusing)
{
    if (m_window) {
        m_window->showSettings(focusing);
        return;
    }
    beginSignIn();
}

void EntryPoints::present()
{
    if (m_window)
        m_window->present();
    else
        showSettings();
}

void EntryPoints::openSettingsFromMenu()
{
    if (m_window)
        m_window->openSettingsFromMenu();
    else
        showSettings();
}

void EntryPoints::newNote()
{
    if (m_window)
        m_window->newNote();
    else
        present();
}

void EntryPoints::openLastNote()
{
    if (m_window)
        m_window->openLastNoteForWriting();
    else
        present();
}

void EntryPoints::showOnboarding()
{
    if (m_window)
        m_window->showOnboarding();
    else
        beginSignIn();
}

void EntryPoints::bringForward()
{
    DiagnosticsLog::diag(u"launch · a second start brings this copy forward"_s);
    if (m_pill && m_pill->isAllowedOnScreen()) {
        m_pill->place();
        m_pill->orderFront();
    }
    if (m_window) {
        m_window->present();
        return;
    }
    // No window here, so showSettings() ends in the sign-in; a signed-in user would see nothing
    // happen and gets the notice instead.
    if (!m_account.isSignedIn()) {
        showSettings();
        return;
    }
    presentNotice(runningNotice.toString());
}

} // namespace Quillora::Wiring
