#pragma once

// Waiting for the application's windows to come to rest before a screenshot or a click where a
// widget ends up: no motion of theirs runs any more, and what they last changed is painted and
// handed to the display.

#include "support/RunTask.h"

#include <QtCore/QAbstractAnimation>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <chrono>

namespace Quillora::Tests {

// Whether a motion of `window` (any animation it owns that ends) still runs. Endless ones (a
// breathing key cap, a pulse) never end and are not waited for.
inline bool isMoving(const QWidget *window)
{
    for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
            return true;
    }
    return false;
}

// Waits until no visible top-level window moves, then paints each at once: the pixels reach the
// display server before any later request of this process (a screenshot, a click) does. False
// when a motion never ended.
inline bool waitForRest(std::chrono::milliseconds watchdog = std::chrono::seconds(10))
{
    const auto windows = [] {
        QWidgetList shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                shown.append(widget);
        }
        return shown;
    };
    const bool rested = processEventsUntil(
        [&] {
            for (const QWidget *window : windows()) {
                if (isMoving(window))
                    return false;
            }
            return true;
        },
        watchdog);
    for (QWidget *window : windows())
        window->repaint();
    return rested;
}

} // namespace Quillora::Tests
