#pragma once

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Pill/DropField.h"
#include "Pill/PillMotion.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace Quillora {

class Compositing;
class DockDesktop;

// What one display's overlay shows: the field, this display's part of it, and the two opacities
// (scrim and rails; armed segment) as ramps read against the overlay's clock.
class DropFieldDisplayModel final : public QObject {
    Q_OBJECT
public:
    DropFieldDisplayModel(QString screenID, QRectF screenFrame, QObject *parent = nullptr);

    const QString screenID;
    QRectF screenFrame;
    std::optional<DropField> field;
    std::optional<DropField::Display> display;
    PillMotion::Ramp fieldOpacity;
    PillMotion::Ramp armedOpacity;
    // While the armed segment moves to another edge or display, the one it left fades out as the
    // new one fades in: `crossFade` runs from 0 (all old) to 1 (all new).
    std::optional<DropField::ArmedSegment> outgoing;
    PillMotion::Ramp crossFade = PillMotion::Ramp::still(1);

    // A global (y-up) rectangle in this display's panel, top-left origin.
    QRectF local(const QRectF &global) const;
    bool isAnimating(double now) const;

Q_SIGNALS:
    void changed();
};

// One display's overlay window: a transparent, click-through tool window over the display's
// whole frame, kept just below the pill. Without a compositor nothing of it can be translucent:
// the window is then shaped to its rails and armed segment, drawn opaque with no scrim, and they
// show and go at once. A compositor that starts or stops reshapes and redraws it at once.
// `compositing` outlives the panel.
class DropFieldPanel final : public QWidget {
    Q_OBJECT
public:
    DropFieldPanel(const DockScreen &screen, double primaryHeight, Clock &clock,
                   const Compositing &compositing);

    DropFieldDisplayModel *model() const { return m_model; }
    void setScreen(const DockScreen &screen, double primaryHeight);

    // Draws the model at clock time `now` in the panel's coordinates.
    static void paint(QPainter &p, const DropFieldDisplayModel &model, double now);
    // The same without translucency: the seams' bands opaque, their rules grey by their alpha.
    static void paintOpaque(QPainter &p, const DropFieldDisplayModel &model, double now);
    // Where `paintOpaque` draws: the bands of the rails and armed segments that show at `now`.
    static QRegion opaqueShape(const DropFieldDisplayModel &model, double now);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void modelChanged();
    void reshape();

    DropFieldDisplayModel *m_model;
    Clock &m_clock;
    const Compositing &m_compositing;
    QTimer m_frames;
};

// Puts the drop field on screen during a drag: one panel per display, shown only once the drag
// has lasted a moment, fading in, following the drag, and on a drop fading out while the armed
// segment lingers where the pill landed.
class DropZoneOverlayController final : public QObject {
    Q_OBJECT
public:
    // `compositing` says whether a compositor draws the desktop; `desktop` answers, at every
    // fade, whether the desktop asks for less motion. Both outlive the controller.
    DropZoneOverlayController(SharedNotNull<Clock> clock, const Compositing &compositing,
                              const DockDesktop &desktop, QObject *parent = nullptr);
    ~DropZoneOverlayController() override;

    void prepare(const QList<DockScreen> &screens);
    void begin(const DropField &field);
    void update(const DropField &field) { apply(field, true); }
    void finish(const DropField &field);
    void cancel();

    bool isRaised() const { return m_isRaised; }
    bool isArming() const { return m_pending.isActive(); }
    bool isTearingDown() const { return m_teardown.isActive(); }
    QList<DropFieldPanel *> panels() const;
    DropFieldPanel *panel(const QString &screenID) const { return m_panels.value(screenID); }

Q_SIGNALS:
    // The panels came to the front, so the pill can be raised above them.
    void raised();

private:
    void apply(const DropField &field, bool animated);
    void raise();
    void raisePanels();
    void finishRaised();
    double duration(double seconds) const;

    SharedNotNull<Clock> m_clock;
    const Compositing &m_compositing;
    const DockDesktop &m_desktop;
    QMap<QString, DropFieldPanel *> m_panels;
    ClockTimer m_pending;
    ClockTimer m_teardown;
    bool m_isRaised = false;
    int m_generation = 0;
};

} // namespace Quillora
