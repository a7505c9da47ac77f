#pragma once

// Answering a modal window from a desktop test. The window runs its own event loop, so the
// answer comes from a timer of that loop; xdotool's pointer and key events can be lost on a
// loaded X server, so an answer checks what it caused and repeats.

#include "support/RunTask.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace Quillora::Tests {

// Acts on the first modal window once it is up and exposed, from inside its own event loop.
// `act` drives the window with xdotool and returns once the window has answered or its tries
// are spent; a pointer or key event can be lost on a loaded X server, so the acts check what
// they caused and repeat. Should the window still be open after that, it is rejected, so the
// test fails on its expectations instead of waiting forever in exec().
// Returns a flag that turns true once `act` has begun.
inline std::shared_ptr<bool> whenModal(std::function<void(QWidget *)> act)
{
    auto begun = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(50);
    // How long a shown modal window has waited for the keyboard focus.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, begun, waited, act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!modal->isActiveWindow() || !modal->windowHandle()
            || !modal->windowHandle()->isExposed()) {
            // A loaded X server can lose the focus change that comes with a new window: ask for
            // it again now and then, and give up on a window that never gets it rather than
            // wait in its exec() until the test's time-out.
            *waited += timer->interval();
            if (*waited % 1000 == 0) {
                modal->raise();
                modal->activateWindow();
            }
            if (*waited >= 30000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the modal window never took the keyboard focus";
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> open(modal);
        *begun = true;
        act(modal);
        if (open && open->isVisible()) {
            ADD_FAILURE() << "the modal window did not answer";
            if (auto *dialog = qobject_cast<QDialog *>(open.data()))
                dialog->reject();
            else
                open->close();
        }
    });
    timer->start();
    return begun;
}

// Reads the texts of the buttons of the next modal dialog once it shows, then rejects it. The
// list returned fills at that moment; on a display that gives no window the focus (offscreen) the
// dialog is taken once it is visible.
inline std::shared_ptr<QStringList> rejectNextModal()
{
    auto buttons = std::make_shared<QStringList>();
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, buttons] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            buttons->append(button->text());
        dialog->reject();
    });
    timer->start();
    return buttons;
}

// Repeats `step` until `reached()`, giving each try time to arrive. The pause between tries is
// longer than a double-click, so a repeated click is never read as one.
template<typename Step, typename Reached> bool tryUntil(Step step, Reached reached, int tries = 4)
{
    for (int i = 0; i < tries; ++i) {
        step();
        if (processEventsUntil(reached, std::chrono::milliseconds(2500)))
            return true;
    }
    return false;
}

} // namespace Quillora::Tests
