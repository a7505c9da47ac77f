#include "app/Kit/Fade.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace Quillora {

Fade::Fade(QWidget *owner, double initial)
    : QObject(owner)
    , m_owner(owner)
    , m_value(initial)
    , m_target(initial)
{
}

void Fade::setTarget(double target, int ms)
{
    if (target == m_target && (!m_animation || m_animation->state() != QAbstractAnimation::Running))
        return;
    m_target = target;
    m_lastMs = ms;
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
        m_animation->setEasingCurve(style::Motion::quick());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_value = v.toDouble();
            if (m_owner)
                m_owner->update();
            Q_EMIT valueChanged(m_value);
        });
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(ms);
    m_animation->start();
}

void Fade::hover(bool on)
{
    setTarget(on ? 1.0 : 0.0, style::Motion::hoverMs(on, Look::options().reduceMotion));
}

} // namespace Quillora

#include "moc_Fade.cpp"
