/*
 * Paints the surfaces the widgets share: rounded fills, edges, shadows, focus rings, wells, cards
 * and grain. A shadow starts as a mask of the shape, loses its repeated middle lines, is blurred
 * and coloured small, and is then spread back to full size; ShadowCache keeps the result until its
 * key changes. Cards and wells are built in layers, so order matters: shadow, then fill, then
 * edge, with recessedWellOver meant to follow recessedWellBehind. Helpers that change the
 * painter's state save and restore it.
 */
#include "app/Kit/Paint.h"

#include "Interface/GrainTile.h"
#include "app/Kit/Appearance.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstring>
#include <vector>

namespace Quillora::Paint {

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Rounds the two corners on the trailing side and leaves the leading ones square. Angles count
// anticlockwise from three o'clock, so the left-to-right path turns by -90 and the mirrored one by
// +90. The radius is not clamped here: it must fit the width and half the height.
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
    // Only a solid brush can be judged by its colour; a gradient is drawn whatever its stops are.
    if (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(brush, width));
    // A pen straddles its path, so the path moves in by half the width to keep the stroke's outer
    // edge on the rect. A width of 1.5 and radius of 10 give an inset of 0.75 and a radius of
    // 9.25.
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
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Each line is copied out first, because the blurred values overwrite the pixels that the
    // window still has to read.
    std::vector<int> line(std::max(w, h));
    const int box = blurBox(radius);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * stride;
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
            uchar *column = bits + x;
            for (int y = 0; y < h; ++y)
                line[y] = column[y * stride];
            int sum = 0;
            for (int y = -box; y <= box; ++y)
                sum += line[std::clamp(y, 0, h - 1)];
            for (int y = 0; y < h; ++y) {
                column[y * stride] = uchar(sum / (2 * box + 1));
                sum += line[std::clamp(y + box + 1, 0, h - 1)]
                    - line[std::clamp(y - box, 0, h - 1)];
            }
        }
    }
}

// Draws the solid shape with an empty margin for the blur to spread into: 100 by 40 with a margin
// of 6 gives 112 by 52. The inner scope ends the painter before the image is returned.
QImage shadowMask(QSize size, double cornerRadius, int margin)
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
    return mask;
}

// The lines of a mask left out of its blur: the middle of the run of equal lines across its
// middle (the shape's straight sides). A blur reaching `reach` lines each way gives every line
// of such a run that is further than `reach` from its ends the same value, so the run keeps
// reach + 1 lines at each end, and each line left out is the kept line before it once blurred.
struct Squeeze {
    int from = 0;
    // How many lines are left out; zero, with from zero too, maps each line to itself.
    int count = 0;
    // The blurred image's line for line `line` of the whole one.
    int source(int line) const { return line < from ? line : std::max(from - 1, line - count); }
};

template<typename Same> Squeeze squeeze(int lines, int reach, Same same)
{
    const int middle = lines / 2;
    int first = middle;
    int last = middle;
    while (first > 0 && same(first - 1, middle))
        --first;
    while (last < lines - 1 && same(last + 1, middle))
        ++last;
    // Take 112 lines, a reach of 3 and a run from 10 to 101: 92 - 8 = 84 lines are left out,
    // starting at 14, which keeps 10 to 13 and 98 to 101.
    const int count = last - first + 1 - 2 * (reach + 1);
    if (count <= 0)
        return {};
    return { first + reach + 1, count };
}

} // namespace

int blurBox(int radius)
{
    // Shared by the blur and by the reach worked out in shadowPicture, which must agree. Radius 5
    // gives 2, and radius 1 still gives 1, so each pass averages at least three pixels.
    return std::max(1, radius / 2);
}

QImage shadowPicture(QSize size, double cornerRadius, const style::Shadow &shadow, double reach)
{
    const int blur = int(std::ceil(shadow.radius));
    const int margin = int(std::ceil(shadow.radius * reach));
    const QImage mask = shadowMask(size, cornerRadius, margin);
    const int w = mask.width();
    const int h = mask.height();
    // How far one line's blurred value reaches: three passes of the box.
    const int blurReach = blur > 0 ? 3 * blurBox(blur) : 0;
    const uchar *const bits = mask.constBits();
    const qsizetype stride = mask.bytesPerLine();
    const Squeeze rows = squeeze(h, blurReach, [&](int a, int b) {
        // Compares the w pixels alone, not the padding a scan line may have after them.
        return std::memcmp(bits + a * stride, bits + b * stride, std::size_t(w)) == 0;
    });
    // The lines of the run are equal: the columns are compared in one of them and the others.
    const int runFirst = rows.count > 0 ? rows.from - blurReach - 1 : h;
    // Undoes the sum in squeeze() to get the run's last line: 14 + 84 + 3 = 101. Without a run
    // both ends are h, so the loop below checks every line.
    const int runLast = rows.count > 0 ? rows.from + rows.count + blurReach : h;
    const Squeeze columns = squeeze(w, blurReach, [&](int a, int b) {
        for (int y = 0; y < h; y = y == runFirst ? runLast + 1 : y + 1) {
            if (bits[y * stride + a] != bits[y * stride + b])
                return false;
        }
        return true;
    });
    // A long card's straight sides are blurred once, not once per line: the picture is made
    // small, coloured, and its middle lines copied back out to the whole size.
    QImage small(w - columns.count, h - rows.count, QImage::Format_Alpha8);
    for (int y = 0, from = 0; y < small.height(); ++y, ++from) {
        if (from == rows.from && rows.count > 0)
            from += rows.count;
        const uchar *in = bits + from * stride;
        uchar *out = small.scanLine(y);
        std::memcpy(out, in, std::size_t(columns.count > 0 ? columns.from : w));
        if (columns.count > 0)
            std::memcpy(out + columns.from, in + columns.from + columns.count,
                        std::size_t(w - columns.from - columns.count));
    }
    // Blurring comes after the squeeze, to do less work, and before colouring, because blurAlpha
    // reads one byte per pixel.
    blurAlpha(small, blur);
    QImage coloured(small.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(Qt::transparent);
    {
        QPainter tp(&coloured);
        tp.drawImage(0, 0, small);
        // SourceIn keeps the blurred coverage and swaps in the shadow's colour, scaled by that
        // colour's own alpha.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(coloured.rect(), shadow.color);
    }
    // Nothing was left out, so the small picture already has the full size.
    if (rows.count == 0 && columns.count == 0)
        return coloured;
    QImage picture(mask.size(), QImage::Format_ARGB32_Premultiplied);
    // The column mapping is the same on every line, so it is worked out once.
    std::vector<int> across(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        across[std::size_t(x)] = columns.source(x);
    for (int y = 0; y < h; ++y) {
        auto *out = reinterpret_cast<quint32 *>(picture.scanLine(y));
        // The lines left out are the one before them.
        if (y > 0 && rows.source(y) == rows.source(y - 1)) {
            std::memcpy(out, picture.constScanLine(y - 1), std::size_t(w) * sizeof(quint32));
            continue;
        }
        const auto *in = reinterpret_cast<const quint32 *>(coloured.constScanLine(rows.source(y)));
        for (int x = 0; x < w; ++x)
            out[x] = in[across[std::size_t(x)]];
    }
    return picture;
}

void ShadowCache::paint(QPainter &p, const QRectF &rect, double cornerRadius,
                        const style::Shadow &shadow)
{
    if (shadow.color.alpha() == 0 || rect.isEmpty())
        return;
    const int blur = int(std::ceil(shadow.radius));
    const int margin = int(std::ceil(shadow.radius * m_reach));
    // The vertical offset is not part of the key: it is applied when drawing, so changing it alone
    // costs no new blur. The size is rounded to whole numbers, so 99.6 by 30.2 shares a picture
    // with 100 by 30.
    const Key key { rect.size().toSize(), cornerRadius, blur, shadow.color };
    if (!(m_key == key) || m_image.isNull()) {
        m_image = shadowPicture(key.size, cornerRadius, shadow, m_reach);
        ++m_blurs;
        m_key = key;
    }
    p.drawImage(QPointF(rect.x() - margin, rect.y() - margin + shadow.y), m_image);
}

void ShadowCache::clear()
{
    // The key stays behind; the null image is what makes the next paint() build the picture again.
    m_image = QImage();
}

void focusRing(QPainter &p, const QRectF &control, double radius, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    // The stroke lies inside the grown rect, so the ring covers 2.5 to 4 points outside the
    // control and leaves a gap of 2.5. Adding 4 to the radius keeps the corners concentric.
    strokeInside(p, control.adjusted(-4, -4, 4, 4), radius + 4, 1.5, color);
}

const QImage &grainTile()
{
    static const QImage tile = [] {
        const QByteArray &bytes = GrainTile::bytes();
        // This image only wraps the bytes, one per pixel with no padding between lines. The
        // conversion below makes a copy that owns its pixels, and the static keeps it for later
        // calls.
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
    // Multiplied into the current opacity, so grain on a half-faded surface fades with it.
    p.setOpacity(p.opacity() * 0.035);
    p.setCompositionMode(Look::isPaper() ? QPainter::CompositionMode_Multiply
                                         : QPainter::CompositionMode_Overlay);
    // Smoothing would blend neighbouring grains when the tile is scaled.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawTiledPixmap(rect, QPixmap::fromImage(grainTile()), QPointF(0, 0));
    p.restore();
}

// The same three colours as raisedEdge() with the ends swapped, which makes the surface look sunk
// instead of lifted. The middle colour sits at 0.4, or 16 points down a rect 40 high.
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
    // The shadow picture is filled under the card as well, so it must be painted before the card
    // covers it. The caller has to keep the cache between paints for it to save any work.
    shadow.paint(p, rect, radius, style::Elevation::card(Look::isPaper()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.card));
    p.drawPath(rounded(rect, radius));
    p.restore();
    strokeInside(p, rect, radius, 1, Look::color(s.hairline));
}

// Lays down only the fill; the inner shadow and the edge come from recessedWellOver, so they can
// lie on top of the content.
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

// Here focus runs from 0 to 1 and cross-fades the edges: at 0.25 the resting edge has 0.75 of the
// painter's opacity and the focus ring 0.25. At either end the invisible edge is skipped.
void recessedWellOver(QPainter &p, const QRectF &rect, double radius, double focus)
{
    const auto &s = style::surface();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The band's own corners are rounded by 1.5 at most, so without the clip it would stick out
    // past the well's rounder corners. The restore lifts the clip before the edges are stroked.
    p.setClipPath(rounded(rect, radius));
    // The inner shadow: a 3-point band across the top, fading to clear.
    const QRectF band(rect.left(), rect.top(), rect.width(), 3);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, Look::color(s.wellShadow));
    // Fading to the same colour at zero alpha changes only the strength of the shadow, not its
    // hue.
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
    // Stroked after the fill, which would otherwise cover the edge, since both lie within the same
    // rect.
    strokeInside(p, rect, radius, 1, raisedEdge(rect));
}

double hairlineWidth(const QWidget *widget)
{
    const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // One device pixel in points: 0.5 at a ratio of 2. A null widget or a ratio below 1 gives 1.
    return 1.0 / std::max(1.0, ratio);
}

} // namespace Quillora::Paint
