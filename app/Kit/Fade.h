#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace Quillora {

// A value that eases towards its target with the interface's quick curve (0.22, 0.61, 0.36, 1).
// Hover fades, press fades and focus rings ride on it; it repaints its owner on every step.
class Fade final : public QObject {
    Q_OBJECT
public:
    explicit Fade(QWidget *owner, double initial = 0);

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
    int m_lastMs = 0;
};

} // namespace Quillora
