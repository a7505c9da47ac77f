#pragma once

#include "Results.h"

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
};

// The X11 backend when the application runs on an X display, else a stand-in that says why and
// does nothing.
std::unique_ptr<WindowHints> makeWindowHints();

} // namespace Quillora
