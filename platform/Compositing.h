#pragma once

#include <QtCore/QObject>

#include <memory>

namespace Quillora {

// Whether a compositing manager draws the desktop. Without one, the transparent parts of a window
// show black: what cannot be translucent is shaped to its outline and shown or hidden at once
// instead of fading. A compositor may start or stop at any time; changed() says so.
class Compositing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isActive() const = 0;

Q_SIGNALS:
    void changed(bool active);
};

// The X display's compositing manager (whoever owns the _NET_WM_CM_S<screen> selection), followed
// as it comes and goes. Where no X display is reachable the desktop is taken as composited, as
// every Wayland desktop is.
std::shared_ptr<Compositing> createCompositing();

} // namespace Quillora
