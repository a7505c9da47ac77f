#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

namespace Quillora {

// A callback that, whenever it is called, queues `method` on `owner`'s thread for the next turn of
// its event loop, and does nothing once the owner is gone. For stream termination handlers, which
// can run inside the very call that would be torn down.
template<typename Owner> std::function<void()> laterOn(Owner *owner, void (Owner::*method)())
{
    QPointer<Owner> weak(owner);
    return [weak, method] {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, method] {
                if (weak)
                    (weak.data()->*method)();
            },
            Qt::QueuedConnection);
    };
}

} // namespace Quillora
