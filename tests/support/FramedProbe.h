#pragma once

// For the tests that start a window manager: whether it manages windows yet. Its hints on the
// root come before it frames windows (or are left over from one that ran before), and a window
// shown in between stays unmanaged, and on a loaded machine unexposed, for good.

#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtWidgets/QWidget>

#include <chrono>

namespace Quillora::Tests {

// Shows a small window until the window manager frames it, each time anew, for up to `limit`.
inline bool windowManagerFramesNewWindows(std::chrono::milliseconds limit
                                          = std::chrono::seconds(30))
{
    QWidget probe;
    probe.resize(100, 100);
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        probe.show();
        if (processEventsUntil([&] { return probe.frameGeometry() != probe.geometry(); },
                               std::chrono::seconds(2)))
            return true;
        probe.hide();
    }
    return false;
}

} // namespace Quillora::Tests
