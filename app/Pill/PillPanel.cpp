#include "app/Pill/PillPanel.h"

#include "app/Kit/Appearance.h"
#include "app/Pill/PillHostingView.h"
#include "app/Pill/PillPainter.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "WindowGround.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>

#include <algorithm>

namespace Quillora {

QRectF toDockRect(const QRectF &r, double primaryHeight)
{
    return { r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height() };
}

QRectF fromDockRect(const QRectF &r, double primaryHeight)
{
    // The mirror is its own inverse.
    return toDockRect(r, primaryHeight);
}

DisplayFacts DisplayFacts::of(const QScreen &screen, bool isPrimary)
{
    return { screen.name(),     screen.manufacturer(),      screen.model(), screen.serialNumber(),
             screen.geometry(), screen.availableGeometry(), isPrimary };
}

QString displayIdentifier(const DisplayFacts &display)
{
    const QStringList parts { display.name, display.manufacturer, display.model,
                              display.serialNumber };
    if (std::all_of(parts.begin(), parts.end(), [](const QString &part) { return part.isEmpty(); }))
        return QStringLiteral("screen-%1x%2")
            .arg(display.geometry.width())
            .arg(display.geometry.height());
    return parts.join(u'|');
}

QString formerDisplayIdentifier(const DisplayFacts &display, qsizetype index)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(display.name, display.model, display.serialNumber)
        .arg(index);
}

QList<DockScreen> dockScreens(const QList<DisplayFacts> &displays)
{
    double height = 0;
    for (const DisplayFacts &display : displays) {
        if (display.isPrimary)
            height = display.geometry.height();
    }
    QList<DockScreen> out;
    for (qsizetype index = 0; index < displays.size(); ++index) {
        const DisplayFacts &display = displays[index];
        out.append({ displayIdentifier(display), toDockRect(display.geometry, height),
                     toDockRect(display.availableGeometry, height), display.isPrimary,
                     formerDisplayIdentifier(display, index) });
    }
    return out;
}

QList<DockScreen> dockScreens(const QList<QScreen *> &screens, QScreen *primary)
{
    QList<DisplayFacts> displays;
    for (QScreen *screen : screens)
        displays.append(DisplayFacts::of(*screen, screen == primary));
    return dockScreens(displays);
}

PillPanel::PillPanel(PillViewModel &model, WindowGround &ground, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_model(model)
    , m_ground(ground)
    , m_hosting(new PillHostingView(model, this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quillora"));
    // With a compositor the veil blends with what lies below. Without one the transparent parts
    // would show black, but the window is shaped to the body's rounded outline as drawn (following
    // every step of its easing), so the body stands on its own.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hosting);
    setFixedSize(PillGeometry::panelSize(model.edge).toSize());
    connect(&model, &PillViewModel::changed, this, [this] {
        setFixedSize(PillGeometry::panelSize(m_model.edge).toSize());
        refreshInputMask();
    });
    connect(view(), &PillView::outlineChanged, this, &PillPanel::refreshInputMask);
    refreshInputMask();
}

namespace {

double primaryScreenHeight()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

} // namespace

PillView *PillPanel::view() const
{
    return m_hosting->view();
}

QRectF PillPanel::dockFrame() const
{
    return toDockRect(QRectF(geometry()), primaryScreenHeight());
}

void PillPanel::setDockFrame(const QRectF &frame)
{
    // The size follows the edge the model docks to; only the position comes from the frame.
    const QRectF qt = fromDockRect(frame, primaryScreenHeight());
    move(qt.topLeft().toPoint());
}

QPointF PillPanel::dockOrigin(QPointF topLeft) const
{
    return toDockRect(QRectF(topLeft, QSizeF(size())), primaryScreenHeight()).topLeft();
}

namespace {

QRegion regionOf(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

QRegion PillPanel::inputRegion() const
{
    const PillViewModel &m = m_model;
    // While pressed or dragged the whole panel keeps the pointer.
    if (m.isPressed || m.isDragging)
        return QRegion(rect());
    // The companions stand on the body, which stretches under them: the pill's shapes are the
    // body's rounded outline at the length it settles at.
    return regionOf(PillPainter::outline(m, PillFrame::settled(m, Look::options())));
}

QRegion PillPanel::windowShape() const
{
    // The body's outline as drawn now, so no part of it is cut off and nothing undrawn shows. A
    // press or a drag keeps the pointer through its grab, so the window never widens to its whole
    // rectangle: without a compositor that shows as a black block.
    const QRegion drawn = regionOf(PillPainter::outline(m_model, view()->frame()));
    if (!drawn.isEmpty())
        return drawn;
    // Nothing drawn yet (the first frame has not been laid out): the outline it settles at. A
    // window shaped to nothing is never shown, so it would never paint the frame that shapes it.
    return regionOf(PillPainter::outline(m_model, PillFrame::settled(m_model, Look::options())));
}

void PillPanel::refreshInputMask()
{
    // The shape changes with the frames as they are painted (see event()); a change of the
    // outline asks for one.
    if (windowShape() != m_shape)
        update();
}

void PillPanel::applyShape()
{
    // The window's shape bounds pointer input and the painted area alike on X11: clicks outside
    // the pill's shapes reach the window below, and without a compositor nothing but the pill is
    // drawn (the transparent corners around it would show black). The halo is clipped.
    // It is the window's own shape, not the widget's mask, so the whole window is painted (a
    // clipped paint leaves the parts outside it as they were), and it changes only together with
    // the frame that fills it: widened on its own it would show the part not yet drawn, black
    // without a compositor and stale with one, until the next frame.
    QWindow *window = windowHandle();
    applyGround();
    const QRegion shape = windowShape();
    if (!window || shape == m_shape)
        return;
    m_shape = shape;
    window->setMask(shape);
    // And the frame is painted here whatever was painted before: an exposure that came between
    // the last step and now may already have painted this step under the old shape, and then
    // nothing would fill what the new shape adds until the display's next exposure.
    update();
}

QColor PillPanel::groundColor() const
{
    const DisplayOptions access = Look::options();
    return PillPainter::veilColor(access, PillFrame::settled(m_model, access).bodyOpacity);
}

void PillPanel::applyGround()
{
    // A part of the window the desktop shows before anything was painted there shows what the
    // screen held: black on a bare desktop, and black with a compositor too (the frame's picture
    // starts so). That happens whenever the window manager copies the window's new shape to its
    // frame after the frame that fills it was painted (a busy window manager does so late): the
    // paint was clipped to the frame's old shape, and the strip the frame then uncovers waits for
    // our answer to its exposure. With the body's veil as the window's ground, the display fills
    // such a strip itself, at once.
    const quintptr window = testAttribute(Qt::WA_WState_Created) ? internalWinId() : 0;
    const QColor color = groundColor();
    if (!window || (window == m_groundWindow && color == m_groundColor))
        return;
    // Asked once per window and colour: a display that cannot take it now will not later.
    m_ground.setGround(window, color.rgba());
    m_groundWindow = window;
    m_groundColor = color;
}

void PillPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Before the window is mapped: it comes up with the pill's outline, never as a rectangle.
    m_shape = QRegion();
    applyShape();
}

bool PillPanel::event(QEvent *event)
{
    // The frame about to be painted gets its shape first, in the same breath: the display
    // receives both before it shows either (drawing outside a window's shape is lost, so the
    // shape cannot come after).
    if (event->type() == QEvent::UpdateRequest)
        applyShape();
    return QWidget::event(event);
}

} // namespace Quillora

#include "moc_PillPanel.cpp"
