#pragma once

// Quitting the wired application while a question holds the quit, answered "Quit Anyway" with the
// pointer as the user would.

#include "support/DesktopDriving.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace Quillora::Tests {

struct QuitQuestion {
    QString text;
    QString detail;
    QString title;
    // The title bar shows the whole title: its bold words, the window's icon and its three
    // buttons fit in the box's width.
    bool titleFits = false;
    // What the application's event loop returned: 0 once it quit, 2 when it never did.
    int exitCode = 2;
};

// Presses Ctrl+Q, answers the question that holds the quit with "Quit Anyway" and runs the
// application until it quits (20 s at the most).
inline QuitQuestion quitAnyway()
{
    QuitQuestion asked;
    QTimer answer;
    answer.setInterval(100);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() != QStringLiteral("Quit Anyway"))
                continue;
            answer.stop();
            asked.text = box->text();
            asked.detail = box->informativeText();
            asked.title = box->windowTitle();
            QFont bold = box->font();
            bold.setBold(true);
            asked.titleFits
                = QFontMetrics(bold).horizontalAdvance(asked.title) + 112 <= box->width();
            const QPoint at = button->mapToGlobal(button->rect().center());
            xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("1") });
        }
    });
    answer.start();
    // The key and the deadline are this call's own: a timer left behind would press Ctrl+Q or
    // end the event loop in whatever test runs next. An exit() outside exec() is worse still: it
    // leaves every later QEventLoop::exec(), a dialog's among them, returning at once.
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [] {
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+q") });
    });
    press.start(0);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    deadline.start(20000);
    asked.exitCode = QCoreApplication::exec();
    return asked;
}

} // namespace Quillora::Tests
