#pragma once

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "app/Kit/DesktopSettings.h"
#include "Pill/DockPlacement.h"
#include "Pill/DropField.h"
#include "Pill/PillState.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace Quillora {

class Compositing;
class DropZoneOverlayController;

// The window the drag controller moves, in the docking's y-up coordinates.
class DockWindow {
public:
    virtual ~DockWindow() = default;
    virtual QRectF dockFrame() const = 0;
    virtual void setDockFrame(const QRectF &frame) = 0;
};

// What docking reads from the desktop, each read when it is needed.
class DockDesktop {
public:
    virtual ~DockDesktop() = default;
    virtual QList<DockScreen> screens() const = 0;
    virtual DisplayOptions options() const = 0;
    // Linux desktops have no dock that hides into the screen's edge; kept for panels that do.
    virtual bool dockAutoHides() const { return false; }
};

// The attached screens from Qt and the display options of the installed appearance.
class SystemDockDesktop final : public DockDesktop {
public:
    QList<DockScreen> screens() const override;
    DisplayOptions options() const override;
};

// Moves the pill's panel while the user drags it, shows the drop field during the drag,
// resolves where the pill lands, snaps it there and remembers the placement per display in
// "dock.json". It also puts the panel back on its remembered place at start and whenever the
// displays change. The window and the desktop must outlive the controller.
class PillDragController final : public QObject {
    Q_OBJECT
public:
    static constexpr double snapDuration = 0.2;
    static constexpr double snapFrameInterval = 1.0 / 60;

    // `compositing` says whether a compositor draws the desktop, which the drop field's panels
    // need to know to be translucent; it outlives the controller.
    PillDragController(DockWindow &window, DockPlacementStore store, const DockDesktop &desktop,
                       SharedNotNull<Clock> clock, const Compositing &compositing,
                       QObject *parent = nullptr);
    ~PillDragController() override;

    // The pill's current state, for the armed segment's length.
    PillState pillState = PillState::idle();

    const std::optional<DockPlacement> &placement() const { return m_placement; }
    bool isDragging() const { return m_isDragging; }
    bool isSnapping() const { return m_snap.isActive(); }
    const DockLayout &layout() const { return m_layout; }
    DropZoneOverlayController &overlay() const { return *m_overlay; }

    void beginDrag();
    // `origin` is the panel's new bottom-left corner in the docking's coordinates.
    void dragged(QPointF origin);
    void endDrag();
    // The press ended without a drag, or the drag was abandoned.
    void cancelDrag();
    void restorePlacement();

Q_SIGNALS:
    // An applied placement docks to another edge than before, or to the first one.
    void edgeChanged(Quillora::PillEdge edge);

private:
    void apply(const DockPlacement &placement, const DockScreen &screen, bool animated);
    // Writes "dock.json"; a failure is logged, and the layout holds for this run.
    void saveLayout();
    DropField currentField(const std::optional<QList<DockScreen>> &screens) const;
    void stopSnap();
    void tick();

    DockWindow &m_window;
    DockPlacementStore m_store;
    const DockDesktop &m_desktop;
    SharedNotNull<Clock> m_clock;
    DockLayout m_layout;
    std::optional<DockPlacement> m_placement;
    bool m_isDragging = false;
    std::unique_ptr<DropZoneOverlayController> m_overlay;
    QList<DockScreen> m_dragScreens;
    DropFieldAppearance m_dragAppearance;
    bool m_dragDockAutoHides = false;

    struct Snap {
        QRectF from, to;
        double duration = 0;
        double startedAt = 0;
    };
    Snap m_snapPath;
    ClockTimer m_snap;
};

} // namespace Quillora
