#include "app/Shell/RoomTransition.h"

#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace Quillora {

namespace {
} // namespace

RoomTransition::RoomTransition(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Opaque: the widgets it covers are left alone while it shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(style::Motion::settle());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update(movingArea());
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_ground = Ground();
        m_from = Layer();
        m_to = Layer();
        hide();
    });
    hide();
}

void RoomTransition::finish()
{
    if (isRunning())
        m_animation->stop();
    m_ground = Ground();
    m_from = Layer();
    m_to = Layer();
    hide();
}

QRect RoomTransition::movingArea() const
{
    const auto area = [](const Layer &layer) {
        return QRect(layer.at, layer.picture.deviceIndependentSize().toSize());
    };
    const QRect to = area(m_to);
    return area(m_from) | to | to.translated(0, int(std::ceil(rise)));
}

bool RoomTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double RoomTransition::riseAt(double t, bool reduceMotion)
{
    return reduceMotion ? 0.0 : rise * (1 - t);
}

void RoomTransition::run(const Ground &ground, const Layer &from, const Layer &to,
                         bool reduceMotion, int underWayMs)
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
    m_animation->setCurrentTime(std::clamp(underWayMs, frameMs, std::max(frameMs, m_lastMs / 2)));
}

void RoomTransition::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // One rectangle at a time: the page's rounded corners make the area to paint a region of
    // many rectangles, and under a clip of that shape every picture would be blended pixel run
    // by pixel run (and handed out to worker threads and waited for) instead of copied as a
    // block.
    for (const QRect &exposed : event->region()) {
        p.setClipRect(exposed);
        // The page and its field are drawn as they are, not kept composed: a picture of them
        // would be one more picture of the window's size held for each grade of field.
        p.setOpacity(1);
        p.fillRect(exposed, m_ground.page);
        if (!m_ground.field.isNull()) {
            const qreal dpr = m_ground.field.devicePixelRatio();
            p.drawPixmap(
                exposed, m_ground.field,
                QRectF(QPointF(exposed.topLeft()) * dpr, QSizeF(exposed.size()) * dpr).toRect());
        }
        if (!m_from.picture.isNull()) {
            p.setOpacity(1 - m_progress);
            p.drawPixmap(m_from.at, m_from.picture);
        }
        if (!m_to.picture.isNull()) {
            p.setOpacity(m_progress);
            p.drawPixmap(QPointF(m_to.at) + QPointF(0, riseAt(m_progress, !m_rises)), m_to.picture);
        }
    }
}

} // namespace Quillora

#include "moc_RoomTransition.cpp"
