#pragma once

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Pill/DockPlacement.h"
#include "Pill/PillMotion.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QAbstractButton;

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class Compositing;
class DockDesktop;
class WindowGround;

// What a notice offers to do: a button on the slab.
struct NoticeAction {
    QString label;
    std::function<void()> run;
};

// The short notice that floats beside the pill: a dark slab of up to three lines that fades in
// and fades out by itself after 2.5 s. One per process; a new notice replaces the current one.
// Its window is shaped to its rounded outline; on a desktop without a compositor, where a
// translucent window shows black, it appears and goes at once instead of fading.
// It never takes the focus; it takes the pointer only while it offers an action, and then stays
// long enough to be reached, and for as long as the pointer rests on it or a screen reader has
// put the focus on its button: once they leave it goes after the plain notice's hold.
class NoticeSlab final : public QWidget {
    Q_OBJECT
public:
    static constexpr double holdSeconds = 2.5;
    static constexpr double actionHoldSeconds = 8.0;
    static constexpr double fadeIn = 0.18;
    static constexpr double fadeOut = 0.2;

    // `compositing` says whether the desktop composites, and outlives the slab: without a
    // compositor the slab appears and goes at once, since a fading translucent window is drawn
    // black, and a fade under way when the compositor stops ends there and then. `desktop` gives
    // the screens the slab is kept on and answers, at every fade, whether the desktop asks for
    // less motion; it outlives the slab too. `ground` fills what the desktop shows of the slab
    // before its first frame lands; it outlives the slab.
    NoticeSlab(SharedNotNull<Clock> clock, const DockDesktop &desktop,
               const Compositing &compositing, WindowGround &ground);
    ~NoticeSlab() override;

    using QWidget::show;
    // Shows `text` next to the pill's panel frame `pillFrame` (docking coordinates, y up) docked
    // to `edge`, kept inside the visible frame of the pill's display.
    void show(const QString &text, const QRectF &pillFrame, PillEdge edge,
              std::optional<NoticeAction> action = std::nullopt);
    void hideNow();

    const QString &text() const { return m_text; }
    // The label of the action on show; empty without one.
    QString actionLabel() const { return m_action ? m_action->label : QString(); }
    // Runs the action on show (as its button does) and takes the slab away.
    void triggerAction();
    // The action's button, where a pointer and a screen reader reach it; hidden without one.
    QAbstractButton *actionButton() const { return m_actionButton; }
    bool isShowing() const { return m_isVisible; }
    // A notice with an action under the pointer or with the focus on its button does not go by
    // itself; a new notice or hideNow() still takes it away.
    bool isKept() const { return m_action && (m_pointerInside || m_focusInside); }
    // Where the slab stands, in docking coordinates.
    const QRectF &dockFrame() const { return m_dockFrame; }
    double opacity() const { return m_opacity.at(m_clock->uptime()); }

    // The slab's height for `text` in the body style, counted at no more than three lines, with
    // the row of an action's button when it has one.
    static double heightFor(const QString &text, bool withAction = false);
    // How many lines `text` takes on the slab; beyond the three it shows, the rest is cut off.
    static int lineCount(const QString &text);
    // Draws the slab at full opacity into `size`, with the button of `actionLabel` when given.
    static void paint(QPainter &p, const QString &text, QSizeF size,
                      const QString &actionLabel = QString());
    // Where the action's button stands on a slab of `size`.
    static QRectF actionFrame(const QString &actionLabel, QSizeF size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The automatic hide, `seconds` from now: a fade out, then the window goes.
    void scheduleHide(double seconds);
    // The pointer or the focus came or went: a kept notice stays, fading back in if it was going;
    // one let go goes after the plain hold.
    void keptChanged(bool wasKept);
    void setVisibleFlag(bool visible, double seconds);
    // A fade's duration as shown: shortened under reduced motion, none without a compositor.
    double duration(double seconds) const;
    void compositingChanged(bool active);

    SharedNotNull<Clock> m_clock;
    const DockDesktop &m_desktop;
    const Compositing &m_compositing;
    WindowGround &m_ground;
    QString m_text;
    std::optional<NoticeAction> m_action;
    QAbstractButton *m_actionButton = nullptr;
    bool m_isVisible = false;
    bool m_pointerInside = false;
    bool m_focusInside = false;
    QRectF m_dockFrame;
    PillMotion::Ramp m_opacity;
    ClockTimer m_hideJob;
    QTimer m_frames;
};

} // namespace Quillora
