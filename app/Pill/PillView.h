#pragma once

#include "app/Kit/DesktopSettings.h"
#include "app/Pill/PillPainter.h"
#include "Pill/PillState.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QVariantAnimation;

namespace Quillora {

class PillViewModel;

// Draws one PillViewModel at the panel's size. It handles no input. The meter's frames run only
// while the state moves (listening, hands-free, polishing, idle's history until it settles) and
// nothing stops them; an idle screen with a still pill costs no timer at all.
//
// Changes of the model ease on Qt's animation timer: the body's length, the notebook end and the
// chip with the gear coming in or out, dimming, the chip's hover and the key's glyph; while the
// pill shows hands-free its ring breathes. Under reduced motion (read at each change) durations
// are 0.6 of their length and the ring stays steady.
class PillView final : public QWidget {
    Q_OBJECT
public:
    // One swing of the hands-free ring, from bright to faint or back.
    static constexpr int ringSwingMs = 2400;
    // The pointer leaving the pill: how long the hover holds before it eases out.
    static constexpr double hoverLeaveDelay = 0.09;
    // A press going down and coming up.
    static constexpr double pressIn = 0.09;
    static constexpr double pressOut = 0.16;

    explicit PillView(PillViewModel &model, QWidget *parent = nullptr);
    ~PillView() override;

    // Where the time and the display options come from; tests and the gallery pin both.
    void setClock(std::function<double()> now);
    void setDisplayOptions(std::function<DisplayOptions()> options);

    bool isAnimating() const { return m_frames.isActive(); }
    const NotebookMark &notebookMark() const { return m_mark; }
    // What is drawn now, eased towards the model.
    const PillFrame &frame() const { return m_frame; }
    // Whether any eased value (the breath aside) is still on its way.
    bool isEasing() const;
    bool isBreathing() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The outline drawn changed (its length or the lift); the panel shapes its window to it.
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum Value {
        length,
        notebookEnd,
        cluster,
        bodyOpacity,
        chipHover,
        glyphAlpha,
        lift,
        keyHover,
        press,
        gearHover,
        drag,
        valueCount
    };

    void modelChanged();
    void follow(const DisplayOptions &options);
    // Whether the meter's bars change from one frame to the next.
    bool meterMoves(const DisplayOptions &options, double now) const;
    // `delay` seconds pass before the value starts to move (shortened alike under reduced motion).
    void easeTo(Value which, double target, double seconds, const QEasingCurve &curve,
                bool reduceMotion, double delay = 0);
    void refreshBreath(const DisplayOptions &options);
    double &field(Value which);

    PillViewModel &m_model;
    std::function<double()> m_now;
    std::function<DisplayOptions()> m_options;
    QTimer m_frames;
    NotebookMark m_mark;
    PillFrame m_frame;
    bool m_followed = false;
    std::array<QVariantAnimation *, valueCount> m_eases {};
    QVariantAnimation *m_breath = nullptr;
    QEasingCurve m_swing;
};

// Seconds since 2001-01-01 UTC, from the system clock.
double pillNow();

} // namespace Quillora
