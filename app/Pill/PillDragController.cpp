/*
 * Moves the pill's window with the pointer and, on release, turns its position into a placement on
 * a display's edge, which is applied, recorded in the layout and saved. A drag runs from beginDrag
 * through dragged to endDrag or cancelDrag, with the overlay told at every step. Landing and
 * restoring share apply, which either sets the frame at once or starts a snap whose frames tick
 * schedules one after another. One timer handle drives the snap, so cancelling it stops the motion
 * wherever the window stands.
 */
#include "app/Pill/PillDragController.h"

#include "Base/Error.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "app/Kit/Appearance.h"
#include "app/Pill/DropZoneOverlay.h"
#include "Pill/PillMotion.h"
#include "app/Pill/PillPanel.h"

#include <QtGui/QGuiApplication>

namespace Quillora {

namespace {

QString rectText(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QList<DockScreen> SystemDockDesktop::screens() const
{
    return dockScreens(QGuiApplication::screens(), QGuiApplication::primaryScreen());
}

DisplayOptions SystemDockDesktop::options() const
{
    return Look::options();
}

// The layout is loaded through m_store and the overlay takes m_clock, since both parameters have
// been moved from by then. This relies on the members' declaration order.
PillDragController::PillDragController(DockWindow &window, DockPlacementStore store,
                                       const DockDesktop &desktop, SharedNotNull<Clock> clock,
                                       const Compositing &compositing, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_store(std::move(store))
    , m_desktop(desktop)
    , m_clock(std::move(clock))
    , m_layout(m_store.load())
    , m_overlay(std::make_unique<DropZoneOverlayController>(m_clock, compositing, desktop))
{
}

PillDragController::~PillDragController()
{
    m_snap.cancel();
}

// Without `screens` the field uses the list captured by beginDrag; endDrag passes a fresh one. The
// appearance and the dock's hiding come from the drag's start in both cases.
DropField PillDragController::currentField(const std::optional<QList<DockScreen>> &screens) const
{
    return DropField::resolve(m_window.dockFrame(), pillState, screens.value_or(m_dragScreens),
                              m_dragDockAutoHides, m_dragAppearance);
}

// Reads the desktop once and keeps the answers, so that dragged need not query it on each pointer
// move. They must be stored before currentField, which reads them.
void PillDragController::beginDrag()
{
    m_isDragging = true;
    m_dragScreens = m_desktop.screens();
    const DisplayOptions options = m_desktop.options();
    m_dragAppearance = { options.reduceTransparency, options.increaseContrast };
    m_dragDockAutoHides = m_desktop.dockAutoHides();
    m_overlay->begin(currentField(std::nullopt));
}

void PillDragController::dragged(QPointF origin)
{
    m_isDragging = true;
    // The pointer wins over a snap still under way.
    stopSnap();
    QRectF frame = m_window.dockFrame();
    frame.moveTopLeft(origin);
    m_window.setDockFrame(frame);
    m_overlay->update(currentField(std::nullopt));
}

void PillDragController::endDrag()
{
    m_isDragging = false;
    const QList<DockScreen> screens = m_desktop.screens();
    const QPointF centre = m_window.dockFrame().center();
    const auto screen = DockScreen::screenContaining(centre, screens);
    if (!screen) {
        // Every display went away during the drag: the pill stays where it was let go.
        m_overlay->cancel();
        return;
    }
    const DockPlacement placement = DockPlacement::resolve(centre, *screen, DockPanelSize::pill());
    // Taken before apply, while the window still stands where it was let go, because the field is
    // resolved from the window's current frame.
    m_overlay->finish(currentField(screens));
    apply(placement, *screen, true);
    m_layout.record(placement);
    saveLayout();
}

void PillDragController::saveLayout()
{
    try {
        m_store.save(m_layout);
    } catch (const std::exception &) {
        // The layout still holds for this run.
        DiagnosticsLog::always(QStringLiteral("could not write dock.json — ")
                               + describe(std::current_exception()));
    }
}

void PillDragController::cancelDrag()
{
    m_isDragging = false;
    m_overlay->cancel();
}

void PillDragController::restorePlacement()
{
    const QList<DockScreen> screens = m_desktop.screens();
    m_overlay->prepare(screens);
    // Placements an earlier version kept under each display's place in the list go to the
    // display's own name, and are written so, once.
    if (m_layout.carryOverFormerIDs(screens))
        saveLayout();
    if (const auto home = m_layout.resolved(screens))
        apply(home->second, home->first, false);
}

void PillDragController::apply(const DockPlacement &placement, const DockScreen &screen,
                               bool animated)
{
    const QRectF frame = placement.frame(screen, DockPanelSize::pill(), m_desktop.dockAutoHides());
    // Compared before m_placement is overwritten. The signal goes out after that, so a receiver
    // calling placement() already gets the new one.
    const bool newEdge = !m_placement || m_placement->edge != placement.edge;
    m_placement = placement;
    DiagnosticsLog::diag(QStringLiteral("drag · apply edge %1 · fraction %2 · screen %3 · frame "
                                        "%4 · edgeChanged %5")
                             .arg(pillEdgeName(placement.edge))
                             .arg(placement.fraction(), 0, 'f', 3)
                             .arg(screen.id, rectText(frame), trueOrFalse(newEdge)));
    if (newEdge)
        Q_EMIT edgeChanged(placement.edge);
    stopSnap();
    if (!animated) {
        m_window.setDockFrame(frame);
        return;
    }
    // The snap starts from wherever the window is now, including partway through a snap just
    // stopped.
    m_snapPath = { m_window.dockFrame(), frame,
                   PillMotion::duration(snapDuration, m_desktop.options().reduceMotion),
                   m_clock->uptime() };
    tick();
}

void PillDragController::stopSnap()
{
    m_snap.cancel();
}

void PillDragController::tick()
{
    const Snap &s = m_snapPath;
    // For a 0.2 s snap, 0.05 s in, 0.15 s remain and t is 0.25. A zero duration leaves nothing
    // remaining, so t is 1 and the division is never reached.
    const double remaining = s.startedAt + s.duration - m_clock->uptime();
    // The last frame lands on the end exactly, not a rounding error short of it.
    const double t = remaining <= 1e-9
        ? 1.0
        : std::clamp((m_clock->uptime() - s.startedAt) / s.duration, 0.0, 1.0);
    const double e = PillMotion::settle(t);
    const auto lerp = [e](double a, double b) { return a + (b - a) * e; };
    m_window.setDockFrame(QRectF(lerp(s.from.x(), s.to.x()), lerp(s.from.y(), s.to.y()),
                                 lerp(s.from.width(), s.to.width()),
                                 lerp(s.from.height(), s.to.height())));
    // The wait is cut to the time left: with 0.01 s remaining the next frame comes after 0.01 s,
    // not 1/60 s. At t = 1 nothing more is scheduled.
    if (t < 1)
        m_snap
            = m_clock->schedule(std::min(snapFrameInterval, remaining), this, [this] { tick(); });
}

} // namespace Quillora

#include "moc_PillDragController.cpp"
