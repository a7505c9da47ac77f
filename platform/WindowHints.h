#pragma once

#include "Results.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <memory>

namespace Quillora {

// The light or dark title bar a window asks the window manager for; none follows the desktop.
enum class ThemeVariant { none, light, dark };

// What a window asks of the window manager beyond what the toolkit offers: to stay on every
// desktop (the guide card floats on all of them while the user is in the desktop's settings),
// and the colour of its title bar. Windows are named by their native id.
class WindowHints {
public:
    virtual ~WindowHints() = default;
    virtual Availability availability() const = 0;
    // On every desktop (sticky) or back on the one it was on.
    virtual ActionResult setOnAllDesktops(quintptr window, bool on) = 0;
    virtual ActionResult setThemeVariant(quintptr window, ThemeVariant variant) = 0;
    // Asks for the window to be active on behalf of the launch that `startupId` names (the
    // launcher's DESKTOP_STARTUP_ID, handed over by a second copy): the window carries the id,
    // the activation carries its time, and the launcher's busy cursor ends. A desktop may still
    // refuse activation; the window's real state says what happened.
    virtual ActionResult activate(quintptr window, const QByteArray &startupId) = 0;
    // Whether a window manager runs that takes activation requests (_NET_ACTIVE_WINDOW). Such a
    // manager decides by itself whether a window it maps takes the focus, weighing the window's
    // user time against what the user did since; without one, nobody focuses a new window.
    virtual bool managesFocus() = 0;
};

// The X11 backend when the application runs on an X display, else a stand-in that says why and
// does nothing.
std::unique_ptr<WindowHints> makeWindowHints();

} // namespace Quillora
