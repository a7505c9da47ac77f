/*
 * Eases one number towards a target and repaints its owner on each step. Every change goes through
 * setTarget, which either jumps or runs a single animation that is made on first use and then
 * kept. FocusFade drives such a fade from a field's focus events, and painting code reads the
 * result through FocusFade::of.
 */
#include "app/Kit/Fade.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace Quillora {

Fade::Fade(QWidget *owner, double initial, Curve curve)
    : QObject(owner)
    , m_owner(owner)
    , m_value(initial)
    , m_target(initial)
    , m_curve(curve)
{
}

QEasingCurve Fade::easing(Curve curve)
{
    switch (curve) {
    case Curve::quick:
        return style::Motion::quick();
    case Curve::settle:
        return style::Motion::settle();
    case Curve::inOut:
        break;
    }
    QEasingCurve inOut(QEasingCurve::BezierSpline);
    inOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return inOut;
}

void Fade::setTarget(double target, int ms)
{
    // At rest, a repeated target does nothing and emits nothing. During a run it goes on below and
    // starts a full `ms` again from the current value.
    if (target == m_target && (!m_animation || m_animation->state() != QAbstractAnimation::Running))
        return;
    m_target = target;
    m_lastMs = ms;
    // Stopped before a jump as well, or the old run's next step would overwrite the new value.
    if (m_animation)
        m_animation->stop();
    if (ms <= 0 || !Look::animationsEnabled()) {
        m_value = target;
        if (m_owner)
            m_owner->update();
        Q_EMIT valueChanged(m_value);
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(easing(m_curve));
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_value = v.toDouble();
            if (m_owner)
                m_owner->update();
            Q_EMIT valueChanged(m_value);
        });
    }
    // Starting from the present value keeps a reversal smooth: a fade turned back at 0.4 runs from
    // 0.4 to 0.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(ms);
    m_animation->start();
}

void Fade::hover(bool on)
{
    setTarget(on ? 1.0 : 0.0, style::Motion::hoverMs(on, Look::options().reduceMotion));
}

// Starts at the focus the field already has, since the filter hears only later changes. The fade
// is a child of the field, which deletes it.
FocusFade::FocusFade(QWidget *field)
    : QObject(field)
    , m_fade(new Fade(field, field->hasFocus() ? 1.0 : 0.0))
{
    field->installEventFilter(this);
}

FocusFade *FocusFade::attach(QWidget *field)
{
    if (FocusFade *existing = find(field))
        return existing;
    return new FocusFade(field);
}

FocusFade *FocusFade::find(const QWidget *field)
{
    return field ? field->findChild<FocusFade *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

double FocusFade::of(const QWidget *field)
{
    if (const FocusFade *fade = find(field))
        return fade->m_fade->value();
    return field && field->hasFocus() ? 1.0 : 0.0;
}

bool FocusFade::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        m_fade->setTarget(in ? 1.0 : 0.0,
                          style::Motion::scaledMs(seconds, Look::options().reduceMotion));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quillora

#include "moc_Fade.cpp"
