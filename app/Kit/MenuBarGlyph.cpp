#include "app/Kit/MenuBarGlyph.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace Quillora::MenuBarGlyph {

namespace {

bool isFilled(Variant v)
{
    return v == Variant::Ready || v == Variant::ReadyWithUpdate;
}

bool isBadged(Variant v)
{
    return v == Variant::ReadyWithUpdate || v == Variant::UnreadyWithUpdate;
}

// The wave through the body, in the glyph's own space (y upwards).
QPainterPath wave(const QRectF &body)
{
    const QRectF inset = body.adjusted(2.4, 2.6, -2.4, -2.6);
    const double midY = inset.center().y();
    const double fractions[7][2] = { { 0.0, 0.0 },    { 0.16, 0.3 }, { 0.3, -0.2 }, { 0.46, 1.0 },
                                     { 0.62, -0.52 }, { 0.8, 0.48 }, { 1.0, 0.02 } };
    QPointF points[7];
    for (int i = 0; i < 7; ++i)
        points[i] = QPointF(inset.left() + fractions[i][0] * inset.width(),
                            midY + fractions[i][1] * inset.height() / 2);
    QPainterPath path(points[0]);
    for (int i = 1; i <= 5; ++i) {
        const QPointF mid = (points[i] + points[i + 1]) / 2;
        path.quadTo(points[i], mid);
    }
    path.lineTo(points[6]);
    return path;
}

// Draws in black into an image whose painter maps the 18-point glyph space, y upwards.
void drawGlyph(QPainter &p, bool filled, bool badged)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.7, 0.7, 16.6, 16.6);
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, 4.6, 4.6);
    if (filled) {
        p.fillPath(bodyPath, Qt::black);
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    } else {
        p.strokePath(bodyPath, QPen(Qt::black, 1.4));
        p.save();
    }
    p.strokePath(wave(body), QPen(Qt::black, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.restore();
    if (badged) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(11, 11, 7, 7));
        p.restore();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(12.3, 12.3, 4.4, 4.4));
    }
}

QImage render(bool filled, bool badged, double pixelsPerPoint)
{
    const int px = std::max(1, int(std::lround(side * pixelsPerPoint)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The glyph's space is not flipped: origin lower left, y upwards.
    p.translate(0, px);
    p.scale(pixelsPerPoint, -pixelsPerPoint);
    drawGlyph(p, filled, badged);
    return img;
}

} // namespace

QImage image(Variant variant, double scale)
{
    QImage img = render(isFilled(variant), isBadged(variant), scale);
    img.setDevicePixelRatio(scale);
    return img;
}

QImage trayImage(Variant variant, double scale)
{
    // The glyph a point smaller on each side, so its rim stays inside the image.
    const double rimWidth = 1;
    const QImage coverage
        = render(isFilled(variant), isBadged(variant), scale * (side - 2 * rimWidth) / side);
    const auto tinted = [&coverage](const QColor &color) {
        QImage tint = coverage;
        QPainter p(&tint);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tint.rect(), color);
        return tint;
    };
    const int px = std::max(1, int(std::lround(side * scale)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.translate(rimWidth * scale, rimWidth * scale);
        // The rim: the glyph in the dark ink, spread by a point in every direction (it also
        // fills the filled body's thin wave, which then reads as a dark line).
        const QImage rim = tinted(QColor(24, 24, 27, 235));
        const double spread = rimWidth * scale;
        for (int step = 0; step < 16; ++step) {
            const double angle = step * M_PI / 8;
            p.drawImage(QPointF(spread * std::cos(angle), spread * std::sin(angle)), rim);
        }
        // The glyph itself in the light ink over it.
        p.drawImage(QPointF(0, 0), tinted(QColor(250, 250, 250)));
    }
    img.setDevicePixelRatio(scale);
    return img;
}

QIcon icon(Variant variant)
{
    QIcon result;
    for (const double scale : { 1.0, 2.0 })
        result.addPixmap(QPixmap::fromImage(trayImage(variant, scale)));
    return result;
}

void paint(QPainter &p, const QRectF &rect, bool filled, bool badged, const QColor &color)
{
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage img = render(filled, badged, rect.width() / side * ratio);
    {
        QPainter tint(&img);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(img.rect(), color);
    }
    img.setDevicePixelRatio(ratio);
    p.drawImage(rect.topLeft(), img);
}

} // namespace Quillora::MenuBarGlyph
