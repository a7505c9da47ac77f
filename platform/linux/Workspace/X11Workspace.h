#pragma once

#include "ActiveWindowOwner.h"
#include "DesktopApplicationCatalog.h"
#include "Workspace.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct xcb_connection_t;

namespace Quillora {

// The application of the active X11 window: the window manager's _NET_ACTIVE_WINDOW (or, with no
// window manager that keeps one, the window holding the input focus), its WM_CLASS and
// _NET_WM_PID, the desktop-file names the toolkit set on it, and the installed application they
// lead to in the catalog. On a connection of its own, so it can be asked from any thread.
class X11Workspace final : public Workspace, public ActiveWindowOwner {
public:
    // An empty display name means $DISPLAY; without a catalog the workspace reads the desktop's
    // entries into one of its own.
    explicit X11Workspace(QByteArray displayName = {},
                          std::shared_ptr<DesktopApplicationCatalog> catalog = {});
    ~X11Workspace() override;
    X11Workspace(const X11Workspace &) = delete;
    X11Workspace &operator=(const X11Workspace &) = delete;

    // A reachable X11 display.
    Availability availability() const override;
    std::optional<FrontApplication> frontApplication() override;
    // The applications of the window manager's client windows (_NET_CLIENT_LIST).
    QList<FrontApplication> runningApplications() override;
    // The application's topmost client window, asked for with a _NET_ACTIVE_WINDOW message as a
    // pager would (source 2, the server's current time), so focus-stealing rules let it through.
    ActionResult activate(const QString &bundleID) override;
    // The _NET_WM_PID of the active window or of the first window above it that has one: a
    // property or two, none of the desktop entries frontApplication() reads.
    std::optional<qint64> activeProcessID() override;

private:
    std::uint32_t activeWindow();
    // The application of a window or of the top-level window above it; none when the window is
    // gone. Called with the lock held.
    std::optional<FrontApplication> applicationOf(std::uint32_t window);
    // The client windows, bottom to top where the window manager says the stacking order.
    std::vector<std::uint32_t> clientWindows();
    // The server's time now, from a property change on a window of our own.
    std::uint32_t serverTime();
    std::uint32_t atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_activeWindowAtom = 0;
    std::uint32_t m_pidAtom = 0;
    std::uint32_t m_utf8StringAtom = 0;
    std::uint32_t m_gtkApplicationIDAtom = 0;
    std::uint32_t m_kdeDesktopFileAtom = 0;
    std::uint32_t m_clientListAtom = 0;
    std::uint32_t m_clientListStackingAtom = 0;
    std::uint32_t m_timeWindow = 0;
    std::mutex m_lock;
    std::shared_ptr<DesktopApplicationCatalog> m_catalog;
};

} // namespace Quillora
