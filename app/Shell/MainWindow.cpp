#include "app/Shell/MainWindow.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QStackedWidget>

namespace Quillora {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_faces(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("QuilloraMain"));
    setWindowTitle(QStringLiteral("Quillora"));
    setCentralWidget(m_faces);
    // Closing hides the window; it lives as long as the application.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void MainWindow::setFace(Face face, QWidget *view)
{
    QWidget *&slot = m_views[int(face)];
    if (slot == view)
        return;
    if (slot) {
        m_faces->removeWidget(slot);
        slot->deleteLater();
    }
    slot = view;
    if (view)
        m_faces->addWidget(view);
}

QWidget *MainWindow::faceView(Face face) const
{
    return m_views[int(face)];
}

void MainWindow::showFace(Face face)
{
    m_face = face;
    if (QWidget *view = m_views[int(face)])
        m_faces->setCurrentWidget(view);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Q_EMIT fullScreenChanged(isFullScreen());
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT becameActive();
}

} // namespace Quillora

#include "moc_MainWindow.cpp"
