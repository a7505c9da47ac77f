#pragma once

// Asking the X server what the window manager did, on a connection of the probe's own, for the
// tests that run a real window manager: which window it made active, whether one runs at all,
// where the focus is. None of them runs this process's event loop.

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>

namespace Quillora::Tests {

// Each probe takes the display to ask (an empty name: $DISPLAY, the one the test runs on).

// The window the window manager says is active (_NET_ACTIVE_WINDOW on the root), or 0.
quintptr activeWindow(const QByteArray &display = {});
// Whether a window manager that keeps the EWMH properties runs (its _NET_SUPPORTING_WM_CHECK
// window is on the root).
bool windowManagerRuns(const QByteArray &display = {});
// The window that has the keyboard focus, as the X server says.
quintptr focusedWindow(const QByteArray &display = {});
// Whether `window` and all its ancestors are mapped: what the window manager shows.
bool viewable(quintptr window, const QByteArray &display = {});

// Waits, without running the event loop, until `done` holds or `ms` pass; says whether it holds.
template<typename Done> bool waitOutsideTheLoop(Done done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace Quillora::Tests
