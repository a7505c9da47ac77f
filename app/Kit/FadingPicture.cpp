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
    hide();
}

bool FadingPicture::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void FadingPicture::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_picture);
}

} // namespace Quillora

#include "moc_FadingPicture.cpp"
