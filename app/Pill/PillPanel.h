#pragma once

#include "Pill/DockPlacement.h"
#include "app/Pill/PillDragController.h"

#include <QtWidgets/QWidget>

class QScreen;

namespace Quillora {

class PillHostingView;
class PillView;
class PillViewModel;
class WindowGround;

// What the docking needs to know of one attached display, as Qt reports it.
struct DisplayFacts {
    // The connector the display is plugged into ("HDMI-1"), and what the display says it is.
    QString name;
    QString manufacturer;
    QString model;
    QString serialNumber;
    // Qt's y-down global coordinates.
    QRect geometry;
    QRect availableGeometry;
    bool isPrimary = false;

    static DisplayFacts of(const QScreen &screen, bool isPrimary);
};

// The name a display keeps across launches and across other displays coming and going: its
// connector, maker, model and serial number, never its place in the list (unplugging one display
// must not hand its placement to the next). A display that reports none of them is known by its
// size.
QString displayIdentifier(const DisplayFacts &display);
// The name earlier versions gave a display: its connector, model and serial number and its place
// in the list of displays. Placements stored under it are carried over to `displayIdentifier`
// once, by the display that stands at that place now.
QString formerDisplayIdentifier(const DisplayFacts &display, qsizetype index);
// Snapshots of the attached displays in the docking's y-up coordinates (mirrored about the primary
// display's height).
QList<DockScreen> dockScreens(const QList<DisplayFacts> &displays);
QList<DockScreen> dockScreens(const QList<QScreen *> &screens, QScreen *primary);
// Between Qt's y-down global coordinates and the docking's y-up ones (mirrored about the
// primary display's height).
QRectF toDockRect(const QRectF &qtRect, double primaryHeight);
QRectF fromDockRect(const QRectF &dockRect, double primaryHeight);

// The floating panel that carries the pill: a frameless tool window above every other window
// that never takes focus (the dictation's target application keeps it). It is translucent where
// a compositor runs and falls back to an opaque ground where none does. Pointer input outside
// the pill's shapes goes through to the windows below: the window's mask covers only the hit
// zones that are showing. What of the window comes into view before the pill is painted there
// (the window manager's frame widening after the window's shape did) is filled at once with the
// body's veil by the display server, through `ground`, never left black.
class PillPanel final : public QWidget, public DockWindow {
    Q_OBJECT
public:
    PillPanel(PillViewModel &model, WindowGround &ground, QWidget *parent = nullptr);

    PillHostingView *hosting() const { return m_hosting; }
    PillView *view() const;

    // The panel's frame in the docking's y-up coordinates, mirrored about the primary display.
    QRectF dockFrame() const override;
    void setDockFrame(const QRectF &frame) override;
    // The docking origin of a panel whose Qt top-left corner is `topLeft`.
    QPointF dockOrigin(QPointF topLeft) const;

    // The region that takes pointer input, in the panel's coordinates.
    QRegion inputRegion() const;
    // The window's shape: the body's outline as drawn now; at rest, the input region.
    QRegion windowShape() const;
    // Brings the window's shape up to date with the next painted frame.
    void refreshInputMask();
    // The shape the window has on the display.
    const QRegion &appliedShape() const { return m_shape; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyShape();
    // What the display fills the window with where the pill is not painted yet: the body's veil
    // at the opacity the body settles at.
    QColor groundColor() const;
    void applyGround();

    PillViewModel &m_model;
    WindowGround &m_ground;
    PillHostingView *m_hosting;
    QRegion m_shape;
    // The native window and colour the ground was last given: a window made anew starts bare.
    quintptr m_groundWindow = 0;
    QColor m_groundColor;
};

} // namespace Quillora
