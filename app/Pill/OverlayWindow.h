#pragma once

#include <QtCore/Qt>
#include <QtWidgets/QWidget>

namespace Quillora::Internal {

// The flags of a window that floats over everything the pill shows beside it (the drop field, a
// notice): no frame, no shadow, never the keys' or the pointer's.
inline Qt::WindowFlags overlayWindowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;
}

// Makes `window` (made with overlayWindowFlags) such a window: translucent wherever it paints
// nothing, shown without taking the focus from the application the user works in, and passing
// every click through to what lies below.
inline void makeOverlayWindow(QWidget &window)
{
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_NoSystemBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window.setAttribute(Qt::WA_TransparentForMouseEvents);
    window.setFocusPolicy(Qt::NoFocus);
}

} // namespace Quillora::Internal
