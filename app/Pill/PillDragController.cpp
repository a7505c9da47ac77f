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

DockDesktop DockDesktop::system()
{
    return { [] {
                return dockScreens(QGuiApplication::screens(), QGuiApplication::primaryScreen());
            },
             [] { return Look::options(); }, false };
}

PillDragController::PillDragController(DockWindow *window, DockPlacementStore store,
                                       DockDesktop desktop, std::shared_ptr<Clock> clock,
                                       const Compositing &compositing, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_store(std::move(store))
    , m_desktop(std::move(desktop))
    , m_clock(std::move(clock))
    , m_layout(m_store.load())
    , m_overlay(std::make_unique<DropZoneOverlayController>(m_clock, compositing,
                                                            [this] { return reduceMotion(); }))
{
}

PillDragController::~PillDragController()
{
    m_snap.cancel();
}

bool PillDragController::reduceMotion() const
{
    return m_desktop.options && m_desktop.options().reduceMotion;
}

bool PillDragController::dockAutoHides() const
{
    return m_desktop.dockAutoHides;
}

DropField PillDragController::currentField(const std::optional<QList<DockScreen>> &screens) const
{
    const QRectF frame = m_window ? m_window->dockFrame() : QRectF();
    return DropField::resolve(frame, pillState, screens.value_or(m_dragScreens),
                              m_dragDockAutoHides, m_dragAppearance);
}

void PillDragController::beginDrag()
{
    m_isDragging = true;
    m_dragScreens = m_desktop.screens ? m_desktop.screens() : QList<DockScreen>();
    const DisplayOptions options = m_desktop.options ? m_desktop.options() : DisplayOptions();
    m_dragAppearance = { options.reduceTransparency, options.increaseContrast };
    m_dragDockAutoHides = dockAutoHides();
    m_overlay->begin(currentField(std::nullopt));
}

void PillDragController::dragged(QPointF origin)
{
    if (!m_window)
        return;
    m_isDragging = true;
    // The pointer wins over a snap still under way.
    stopSnap();
    QRectF frame = m_window->dockFrame();
    frame.moveTopLeft(origin);
    m_window->setDockFrame(frame);
    m_overlay->update(currentField(std::nullopt));
}

void PillDragController::endDrag()
{
    m_isDragging = false;
    if (!m_window) {
        m_overlay->cancel();
        return;
    }
    const QList<DockScreen> screens = m_desktop.screens ? m_desktop.screens() : QList<DockScreen>();
    const QPointF centre = m_window->dockFrame().center();
    const auto screen = DockScreen::screenContaining(centre, screens);
    if (!screen) {
        // Every display went away during the drag: the pill stays where it was let go.
        m_overlay->cancel();
        return;
    }
    const DockPlacement placement = DockPlacement::resolve(centre, *screen, DockPanelSize::pill());
    m_overlay->finish(currentField(screens));
    apply(placement, *screen, true);
    m_layout.record(placement);
    try {
        m_store.save(m_layout);
    } catch (const std::exception &error) {
        // The placement still holds for this run.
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
    const QList<DockScreen> screens = m_desktop.screens ? m_desktop.screens() : QList<DockScreen>();
    m_overlay->prepare(screens);
    if (!m_window)
        return;
    if (const auto home = m_layout.resolved(screens))
        apply(home->second, home->first, false);
}

void PillDragController::apply(const DockPlacement &placement, const DockScreen &screen,
                               bool animated)
{
    const QRectF frame = placement.frame(screen, DockPanelSize::pill(), dockAutoHides());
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
    if (!m_window)
        return;
    if (!animated) {
        m_window->setDockFrame(frame);
        return;
    }
    m_snapPath = { m_window->dockFrame(), frame, PillMotion::duration(snapDuration, reduceMotion()),
                   m_clock->uptime() };
    tick();
}

void PillDragController::stopSnap()
{
    m_snap.cancel();
}

void PillDragController::tick()
{
    if (!m_window)
        return;
    const Snap &s = m_snapPath;
    const double remaining = s.startedAt + s.duration - m_clock->uptime();
    // The last frame lands on the end exactly, not a rounding error short of it.
    const double t = remaining <= 1e-9
        ? 1.0
        : std::clamp((m_clock->uptime() - s.startedAt) / s.duration, 0.0, 1.0);
    const double e = PillMotion::settle(t);
    const auto lerp = [e](double a, double b) { return a + (b - a) * e; };
    m_window->setDockFrame(QRectF(lerp(s.from.x(), s.to.x()), lerp(s.from.y(), s.to.y()),
                                  lerp(s.from.width(), s.to.width()),
                                  lerp(s.from.height(), s.to.height())));
    if (t < 1)
        m_snap
            = m_clock->schedule(std::min(snapFrameInterval, remaining), this, [this] { tick(); });
}

} // namespace Quillora

#include "moc_PillDragController.cpp"
