#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QEasingCurve;
class QVariantAnimation;

namespace Quillora {

// A value that eases towards its target with the interface's quick curve (0.22, 0.61, 0.36, 1).
// Hover fades, press fades and focus rings ride on it; it repaints its owner on every step.
class Fade final : public QObject {
    Q_OBJECT
public:
    // The curve a fade eases along: the quick ease-out, the settle of changes of place, or the
    // plain ease-in-out of a change of the window's face.
    enum class Curve { quick, settle, inOut };
    static QEasingCurve easing(Curve curve);

    explicit Fade(QWidget *owner, double initial = 0, Curve curve = Curve::quick);

    double value() const { return m_value; }
    double target() const { return m_target; }
    // Eases to `target` over `ms` milliseconds; 0 ms, or animations off, jumps.
    void setTarget(double target, int ms);
    // The hover change: 0.12 s in, 0.18 s out, times 0.6 under reduce motion.
    void hover(bool on);
    // The duration of the running or last animation, in milliseconds.
    int lastDurationMs() const { return m_lastMs; }
    // The running or last animation (none before the first eased change).
    QVariantAnimation *animation() const { return m_animation; }

Q_SIGNALS:
    // Every step of the value, eased or jumped.
    void valueChanged(double value);

private:
    QPointer<QWidget> m_owner;
    QVariantAnimation *m_animation = nullptr;
    double m_value;
    double m_target;
    Curve m_curve;
    int m_lastMs = 0;
};

// The focus edge of a text field eases in and out with it: the quick curve over 0.12 s, 0.072 s
// under reduce motion. The kit's style gives one to every framed line edit and reads it when it
// paints the field; a field that draws its own edge gives itself one and follows its steps.
class FocusFade final : public QObject {
    Q_OBJECT
public:
    static constexpr double seconds = 0.12;

    // Follows `field`'s keyboard focus from now on; a field has at most one.
    static FocusFade *attach(QWidget *field);
    // How far `field`'s edge shows focus, 0 to 1; its plain focus when it has no fade.
    static double of(const QWidget *field);
    static FocusFade *find(const QWidget *field);
    Fade *fade() const { return m_fade; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusFade(QWidget *field);
    Fade *m_fade;
};

} // namespace Quillora
