#include "app/Kit/FadingPicture.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

namespace Quillora {

FadingPicture::FadingPicture(QWidget *stage)
    : QWidget(stage)
    , m_animation(new QVariantAnimation(this))
{
    // From the whole picture to none; each step repaints the picture's area alone.
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        // Opaque while the frame draws the source itself: the window then repaints the picture
        // alone, not everything the source's translucent parents let show behind it (a room's
        // field under a list it covers entirely). A source that stops covering itself (a list
        // that grew short) has what lies behind it painted again.
        if (const bool opaque = drawsSource(); opaque != testAttribute(Qt::WA_OpaquePaintEvent))
            setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &FadingPicture::finish);
    // A picture takes no click, no key and paints no ground of its own.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void FadingPicture::fadeOut(QWidget *source, int ms, Fade::Curve curve)
{
    finish();
    m_lastMs = ms;
    if (!source || !parentWidget() || ms <= 0 || !Look::animationsEnabled() || !source->isVisible()
        || source->size().isEmpty())
        return;
    // The widget and its children as they paint themselves, over nothing: without the window's
    // ground a grab would lay under them, so the picture covers only what they draw.
    const qreal ratio = source->devicePixelRatioF();
    m_picture = QPixmap(source->size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    source->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    setGeometry(QRect(source->mapTo(parentWidget(), QPoint(0, 0)), source->size()));
    m_source = source;
    m_opacity = 1;
    show();
    raise();
    m_animation->setEasingCurve(Fade::easing(curve));
    m_animation->setDuration(ms);
    m_animation->start();
}

void FadingPicture::finish()
{
    if (isRunning())
        m_animation->stop();
    m_opacity = 0;
    m_picture = QPixmap();
    m_live = QPixmap();
    m_source = nullptr;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    hide();
}

bool FadingPicture::drawsSource() const
{
    return m_source && m_source->isVisible() && m_source->testAttribute(Qt::WA_OpaquePaintEvent)
        && !m_source->isAncestorOf(this) && m_source->size() == size();
}

bool FadingPicture::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void FadingPicture::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // The source's own updates meanwhile were hidden under an opaque picture: each frame shows
    // it as it is now, drawn into a picture of its own first (a widget rendered straight through
    // another's painter is clipped where that painter's widget is not). Opaque only with a
    // source that is no ancestor of the picture.
    if (testAttribute(Qt::WA_OpaquePaintEvent) && m_source) {
        const qreal ratio = m_source->devicePixelRatioF();
        const QSize pixels = m_source->size() * ratio;
        if (m_live.size() != pixels || m_live.devicePixelRatio() != ratio) {
            m_live = QPixmap(pixels);
            m_live.setDevicePixelRatio(ratio);
        }
        m_source->render(&m_live, event->rect().topLeft(), event->region(), QWidget::DrawChildren);
        for (const QRect &exposed : event->region())
            p.drawPixmap(exposed, m_live,
                         QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio)
                             .toRect());
    }
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_picture);
}

} // namespace Quillora

#include "moc_FadingPicture.cpp"
