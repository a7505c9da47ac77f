#pragma once

#include "Results.h"

#include <QtCore/QtGlobal>

#include <memory>

namespace Quillora {

// What the display server fills a part of a window with the moment that part comes into view,
// before the application has painted it: a window manager that widens its frame late, a shape
// that grows. The toolkit leaves it unfilled, so such a part shows whatever the screen had there
// (black on a bare desktop, the desktop's own picture under a compositor) until the application's
// paint arrives. Windows are named by their native id.
class WindowGround {
public:
    virtual ~WindowGround() = default;
    // Fills what comes into view of `window` with `argb` (not premultiplied; a window without an
    // alpha channel takes the colour as it shows over black).
    virtual ActionResult setGround(quintptr window, quint32 argb) = 0;
};

// The X11 backend when the application runs on an X display, else a stand-in that does nothing.
std::shared_ptr<WindowGround> createWindowGround();

} // namespace Quillora
