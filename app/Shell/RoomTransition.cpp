#include "Shell/RoomTransition.h"

#include "Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

namespace Quillora {

namespace {
QEasingCurve roomCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.32, 0.0), QPointF(0.16, 1.0), QPointF(1, 1));
    return curve;
}
} // namespace

RoomTransition::RoomTransition(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(roomCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_ground = QPixmap();
        m_from = QPixmap();
        m_to = QPixmap();
        hide();
    });
    hide();
}

bool RoomTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double RoomTransition::riseAt(double t, bool reduceMotion)
{
    return reduceMotion ? 0.0 : rise * (1 - t);
}

void RoomTransition::run(const QPixmap &ground, const QPixmap &from, const QPixmap &to,
                         bool reduceMotion)
{
    m_animation->stop();
    m_ground = ground;
    m_from = from;
    m_to = to;
    m_rises = !reduceMotion;
    m_progress = 0;
    m_lastMs = style::Motion::scaledMs(seconds, reduceMotion);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    m_animation->setDuration(m_lastMs);
    m_animation->start();
}

void RoomTransition::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_ground.isNull())
        p.drawPixmap(0, 0, m_ground);
    if (!m_from.isNull()) {
        p.setOpacity(1 - m_progress);
        p.drawPixmap(0, 0, m_from);
    }
    if (!m_to.isNull()) {
        p.setOpacity(m_progress);
        p.drawPixmap(QPointF(0, riseAt(m_progress, !m_rises)), m_to);
    }
}

} // namespace Quillora
