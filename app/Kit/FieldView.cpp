#include "Kit/FieldView.h"

#include "Kit/Appearance.h"
#include "Kit/Paint.h"

#include <QtGui/QPainter>

#include <cmath>

namespace Quillora {

FieldView::FieldView(FieldGrade grade, QWidget *parent)
    : QWidget(parent)
    , m_grade(grade)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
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

void FieldView::paintEvent(QPaintEvent *)
{
    const QSize count = gridCount(size());
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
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
        if (const auto stops = fadeStops(m_grade, height())) {
            QLinearGradient mask(0, 0, 0, height());
            mask.setColorAt(0, Qt::black);
            mask.setColorAt(stops->first, Qt::black);
            mask.setColorAt(stops->second, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRectF(rect()), mask);
        }
    }
    QPainter p(this);
    p.setOpacity(FieldGrades::ceiling(m_grade));
    p.drawImage(QPointF(0, 0), layer);
}

} // namespace Quillora
