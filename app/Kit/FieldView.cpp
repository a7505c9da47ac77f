#include "app/Kit/FieldView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Paint.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace Quillora {

FieldView::FieldView(FieldGrade grade, QWidget *parent)
    : QWidget(parent)
    , m_grade(grade)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    // A new look recolours the squares: the cached picture goes.
    Look::onChange(this, [this] {
        m_pictures.clear();
        update();
    });
}

void FieldView::setGrade(FieldGrade grade)
{
    if (grade == m_grade)
        return;
    m_grade = grade;
    update();
}

QSize FieldView::gridCount(const QSizeF &size)
{
    return QSize(int(std::ceil(size.width() / 28)) + 1, int(std::ceil(size.height() / 28)) + 1);
}

std::optional<std::pair<double, double>> FieldView::fadeStops(FieldGrade grade, double height)
{
    const auto d = FieldGrades::fadesBy(grade);
    if (!d || height <= 0)
        return std::nullopt;
    return std::make_pair(std::max((*d - 140) / height, 0.001), std::min(*d / height, 1.0));
}

QPixmap FieldView::picture(FieldGrade grade, const QSize &size, qreal devicePixelRatio)
{
    const auto stops = fadeStops(grade, size.height());
    // Below the fade's end nothing shows: the picture ends there (a few rows on, where the mask
    // is clear whatever its rounding), and the squares under it are never drawn.
    const int height = stops
        ? std::min(size.height(), int(std::ceil(stops->second * size.height())) + 4)
        : size.height();
    const QSize drawn(size.width(), height);
    const QSize count = gridCount(drawn);
    QImage layer(drawn * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Look::color(style::surface().fieldMarked), 1));
        p.setBrush(Qt::NoBrush);
        for (int c = 0; c < count.width(); ++c) {
            for (int r = 0; r < count.height(); ++r)
                p.drawRoundedRect(QRectF(c * 28, r * 28, 24, 24), 3, 3);
        }
        if (stops) {
            // The fade runs over the field's whole height, of which this is the top.
            QLinearGradient mask(0, 0, 0, size.height());
            mask.setColorAt(0, Qt::black);
            mask.setColorAt(stops->first, Qt::black);
            mask.setColorAt(stops->second, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRectF(QPointF(0, 0), QSizeF(drawn)), mask);
        }
        // The ceiling is baked in, so a repaint is one plain copy.
        const double ceiling = FieldGrades::ceiling(grade);
        if (ceiling < 1) {
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRectF(QPointF(0, 0), QSizeF(drawn)),
                       QColor(0, 0, 0, qRound(ceiling * 255)));
        }
    }
    return QPixmap::fromImage(std::move(layer));
}

const QPixmap &FieldView::currentPicture()
{
    const qreal dpr = devicePixelRatioF();
    const bool paper = Look::isPaper();
    if (m_cachePaper != paper) {
        m_pictures.clear();
        m_cachePaper = paper;
    }
    Picture &cached = m_pictures[m_grade];
    if (cached.picture.isNull() || cached.size != size()
        || cached.picture.devicePixelRatio() != dpr) {
        cached.picture = picture(m_grade, size(), dpr);
        cached.size = size();
        ++m_renders;
    }
    return cached.picture;
}

void FieldView::paintEvent(QPaintEvent *event)
{
    if (size().isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QPixmap &cached = currentPicture();
    QPainter p(this);
    // The picture may end above the field's foot, where the fade leaves nothing to show.
    const QRect exposed
        = event->rect() & QRect(QPoint(0, 0), cached.deviceIndependentSize().toSize());
    if (exposed.isEmpty())
        return;
    p.drawPixmap(exposed, cached,
                 QRectF(QPointF(exposed.topLeft()) * dpr, QSizeF(exposed.size()) * dpr).toRect());
}

} // namespace Quillora

#include "moc_FieldView.cpp"
