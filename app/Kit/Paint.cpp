#include "app/Kit/Paint.h"

#include "Interface/GrainTile.h"
#include "app/Kit/Appearance.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cmath>

namespace Quillora::Paint {

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath roundedTrailing(const QRectF &rect, double radius, bool rightToLeft)
{
    QPainterPath path;
    const double d = radius * 2;
    if (!rightToLeft) {
        path.moveTo(rect.topLeft());
        path.lineTo(rect.right() - radius, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
        path.lineTo(rect.bottomLeft());
    } else {
        path.moveTo(rect.topRight());
        path.lineTo(rect.left() + radius, rect.top());
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 90, 90);
        path.lineTo(rect.left(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
        path.lineTo(rect.bottomRight());
    }
    path.closeSubpath();
    return path;
}

void strokeInside(QPainter &p, const QRectF &rect, double radius, double width, const QBrush &brush)
{
    if (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(brush, width));
    const double h = width / 2;
    p.drawPath(rounded(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
    p.restore();
}

namespace {

// A separable box blur run three times, close to a Gaussian of the given radius.
void blurAlpha(QImage &image, int radius)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(std::max(w, h));
    const int box = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = row[x];
            int sum = 0;
            for (int x = -box; x <= box; ++x)
                sum += line[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                row[x] = uchar(sum / (2 * box + 1));
                sum += line[std::clamp(x + box + 1, 0, w - 1)]
                    - line[std::clamp(x - box, 0, w - 1)];
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = image.scanLine(y)[x];
            int sum = 0;
            for (int y = -box; y <= box; ++y)
                sum += line[std::clamp(y, 0, h - 1)];
            for (int y = 0; y < h; ++y) {
                image.scanLine(y)[x] = uchar(sum / (2 * box + 1));
                sum += line[std::clamp(y + box + 1, 0, h - 1)]
                    - line[std::clamp(y - box, 0, h - 1)];
            }
        }
    }
}

QImage shadowMask(QSize size, double cornerRadius, int blur, int margin)
{
    QImage mask(size + QSize(margin * 2, margin * 2), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::black);
        mp.drawPath(rounded(QRectF(margin, margin, size.width(), size.height()), cornerRadius));
    }
    blurAlpha(mask, blur);
    return mask;
}

} // namespace

void ShadowCache::paint(QPainter &p, const QRectF &rect, double cornerRadius,
                        const style::Shadow &shadow)
{
    if (shadow.color.alpha() == 0 || rect.isEmpty())
        return;
    const int blur = int(std::ceil(shadow.radius));
    const int margin = int(std::ceil(shadow.radius * m_reach));
    const Key key { rect.size().toSize(), cornerRadius, blur, shadow.color };
    if (!(m_key == key) || m_image.isNull()) {
        const QImage mask = shadowMask(key.size, cornerRadius, blur, margin);
        ++m_blurs;
        m_image = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter tp(&m_image);
        tp.drawImage(0, 0, mask);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(m_image.rect(), shadow.color);
        m_key = key;
    }
    p.drawImage(QPointF(rect.x() - margin, rect.y() - margin + shadow.y), m_image);
}

void ShadowCache::clear()
{
    m_image = QImage();
}

void focusRing(QPainter &p, const QRectF &control, double radius, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    strokeInside(p, control.adjusted(-4, -4, 4, 4), radius + 4, 1.5, color);
}

const QImage &grainTile()
{
    static const QImage tile = [] {
        const QByteArray &bytes = GrainTile::bytes();
        QImage image(reinterpret_cast<const uchar *>(bytes.constData()), GrainTile::side,
                     GrainTile::side, GrainTile::side, QImage::Format_Grayscale8);
        return image.convertToFormat(QImage::Format_RGB32);
    }();
    return tile;
}

void grain(QPainter &p, const QRectF &rect)
{
    if (Look::options().increaseContrast)
        return;
    p.save();
    p.setOpacity(p.opacity() * 0.035);
    p.setCompositionMode(Look::isPaper() ? QPainter::CompositionMode_Multiply
                                         : QPainter::CompositionMode_Overlay);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawTiledPixmap(rect, QPixmap::fromImage(grainTile()), QPointF(0, 0));
    p.restore();
}

QLinearGradient recessedEdge(const QRectF &rect)
{
    const auto &s = style::surface();
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, Look::color(s.edgeBottom));
    g.setColorAt(0.4, Look::color(s.edgeMid));
    g.setColorAt(1, Look::color(s.edgeTop));
    return g;
}

QLinearGradient raisedEdge(const QRectF &rect)
{
    const auto &s = style::surface();
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, Look::color(s.edgeTop));
    g.setColorAt(0.4, Look::color(s.edgeMid));
    g.setColorAt(1, Look::color(s.edgeBottom));
    return g;
}

void cardGround(QPainter &p, ShadowCache &shadow, const QRectF &rect, double radius)
{
    const auto &s = style::surface();
    shadow.paint(p, rect, radius, style::Elevation::card(Look::isPaper()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.card));
    p.drawPath(rounded(rect, radius));
    p.restore();
    strokeInside(p, rect, radius, 1, Look::color(s.hairline));
}

void recessedWellBehind(QPainter &p, const QRectF &rect, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(style::surface().ink950));
    p.drawPath(rounded(rect, radius));
    p.restore();
}

void recessedWellOver(QPainter &p, const QRectF &rect, double radius, bool focused)
{
    recessedWellOver(p, rect, radius, focused ? 1.0 : 0.0);
}

void recessedWellOver(QPainter &p, const QRectF &rect, double radius, double focus)
{
    const auto &s = style::surface();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(rounded(rect, radius));
    // The inner shadow: a 3-point band across the top, fading to clear.
    const QRectF band(rect.left(), rect.top(), rect.width(), 3);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, Look::color(s.wellShadow));
    QColor clear = Look::color(s.wellShadow);
    clear.setAlpha(0);
    g.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(rounded(band, std::min(radius, 1.5)));
    p.restore();
    if (focus < 1) {
        p.save();
        p.setOpacity(p.opacity() * (1 - focus));
        strokeInside(p, rect, radius, 1, recessedEdge(rect));
        p.restore();
    }
    if (focus > 0) {
        p.save();
        p.setOpacity(p.opacity() * focus);
        strokeInside(p, rect, radius, 1.5, Look::color(s.focusRing));
        p.restore();
    }
}

void raisedCard(QPainter &p, const QRectF &rect, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(style::surface().ink700));
    p.drawPath(rounded(rect, radius));
    p.restore();
    strokeInside(p, rect, radius, 1, raisedEdge(rect));
}

double hairlineWidth(const QWidget *widget)
{
    const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
    return 1.0 / std::max(1.0, ratio);
}

} // namespace Quillora::Paint
