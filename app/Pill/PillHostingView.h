#pragma once

#include "Pill/PillGeometry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;

namespace Quillora {

class PillView;
class PillViewModel;

// The pill panel's content: draws the pill through its PillView and turns raw pointer events
// into a few callbacks (a tap on a zone, a drag, a press that ended without one, a context menu,
// hover). It keeps the model's hover and press flags in step with the pointer and owns no
// policy. Only the pill's shapes take the pointer; everywhere else it goes to the windows below
// (the panel's input mask follows zoneAt()).
class PillHostingView final : public QWidget {
    Q_OBJECT
public:
    // A press turns into a drag after this much travel, in points.
    static constexpr double dragThreshold = 4;

    explicit PillHostingView(PillViewModel &model, QWidget *parent = nullptr);

    PillView *view() const { return m_view; }
    // What a point of this view (top-left origin) falls on.
    PillZone zoneAt(QPointF point) const;
    bool didDrag() const { return m_didDrag; }
    bool isPressing() const { return m_pressOrigin.has_value(); }
    // What a screen reader meets of the pill: one button over each part that shows (the body,
    // the notebook end, the language chip, the gear), named by the pill's owner. Pressing one does
    // what a click on its part does; the pointer goes through them to this view.
    QAbstractButton *control(PillZone zone) const;

Q_SIGNALS:
    void tapped();
    void notebookTapped();
    void languageTapped();
    void settingsTapped();
    // The global position of the right press.
    void contextMenuRequested(QPoint position);
    void dragBegan();
    // The panel's new top-left corner in Qt's global coordinates, on every drag movement.
    void dragged(QPointF topLeft);
    void dragEnded();
    // The button came up without a drag; sent before the zone's tap.
    void pressCancelled();
    // True when the pointer is over some zone, false when it has left them all.
    void hoverChanged(bool over);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(PillZone zone);
    void setPressed(bool pressed);
    void tap(PillZone zone);
    void refreshControls();

    PillViewModel &m_model;
    PillView *m_view;
    std::optional<QPointF> m_pressOrigin;
    std::optional<QPointF> m_grabOffset;
    bool m_didDrag = false;
    QPointer<QWidget> m_activeBeforePress;
    std::array<QAbstractButton *, 4> m_controls {};
};

} // namespace Quillora
