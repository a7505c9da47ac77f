/*
 * Switches the window between its faces and reports its own close, full-screen and activation
 * events as signals. setFace() fills one slot per face in the stack; showFace() records the face
 * and raises its view, with a fade when the guide comes or goes.
 */
#include "app/Shell/MainWindow.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/FadingPicture.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QStackedWidget>

namespace Quillora {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_faces(new QStackedWidget(this))
    , m_faceChange(new FadingPicture(this))
{
    setObjectName(QStringLiteral("QuilloraMain"));
    setWindowTitle(QStringLiteral("Quillora"));
    setCentralWidget(m_faces);
    // Closing hides the window; it lives as long as the application.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void MainWindow::setFace(Face face, QWidget *view)
{
    // A reference into the array, so the assignment below replaces the stored pointer. A null view
    // empties the slot.
    QWidget *&slot = m_views[int(face)];
    if (slot == view)
        return;
    if (slot) {
        m_faces->removeWidget(slot);
        // Deletion waits for the event loop, so a face may be replaced from within one of its own
        // events.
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
    // The guide card and the face it stands for cross-fade; other changes of face show at once.
    const bool guideTurns = face != m_face && (face == Face::guide || m_face == Face::guide);
    // May be null: the face is still recorded, but the stack keeps showing the old view until
    // showFace() is called again after setFace().
    QWidget *view = m_views[int(face)];
    // The fade starts while the old face is still current in the stack; switching first would lose
    // the face it has to show.
    if (guideTurns && view && m_faces->currentWidget() != view)
        m_faceChange->fadeOut(
            m_faces, style::Motion::scaledMs(guideFadeSeconds, Look::options().reduceMotion),
            Fade::Curve::inOut);
    m_face = face;
    if (view)
        m_faces->setCurrentWidget(view);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Without a shouldClose callback the window closes unasked.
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
