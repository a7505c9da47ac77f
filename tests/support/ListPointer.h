#pragma once

// The pointer over a list of painted rows, moved as the window system moves it: a move over a
// row reaches the list and its rows' area (which lights the row), and leaving takes the pointer
// off both together.

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

namespace Quillora::Tests {

inline void movePointerOver(QAbstractItemView &list, const QModelIndex &row)
{
    const QPointF at = list.visualRect(row).center();
    QMouseEvent move(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
}

// The left button pressed and let go over `row`, where the pointer stands.
inline void clickRow(QAbstractItemView &list, const QModelIndex &row)
{
    const QPointF at = list.visualRect(row).center();
    const QPointF global = list.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
}

inline void movePointerOff(QAbstractItemView &list)
{
    for (QWidget *left : { list.viewport(), static_cast<QWidget *>(&list) }) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(left, &leave);
    }
}

} // namespace Quillora::Tests
