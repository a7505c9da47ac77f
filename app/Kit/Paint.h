#pragma once

#include "app/Kit/Style/Tokens.h"

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>

class QPainter;
class QWidget;

namespace Quillora::Paint {

// Rounded rectangles stand in for the continuous-corner shapes of the design.
QPainterPath rounded(const QRectF &rect, double radius);
// A rectangle rounded on its trailing side only (square where it meets the rail).
QPainterPath roundedTrailing(const QRectF &rect, double radius, bool rightToLeft);

// A stroke of `width` drawn wholly inside the shape's edge.
void strokeInside(QPainter &p, const QRectF &rect, double radius, double width,
                  const QBrush &brush);

// The half-width of one pass of the shadow blur of `radius` (the blur runs three).
int blurBox(int radius);
// The picture of a shadow of a rounded rectangle of `size`: the shape blurred by `shadow.radius`
// and coloured, reaching `reach` blurs past the shape on every side (not moved by `shadow.y`).
QImage shadowPicture(QSize size, double cornerRadius, const style::Shadow &shadow, double reach);

// A soft shadow of a rounded rectangle, blurred by `shadow.radius` and moved down by
// `shadow.y`. The blurred image is kept by whoever paints the shadow, one cache per shadow, and
// blurred again only when the shape's size, its corner radius, the blur or the colour changed (a
// change of theme changes the colour): a paint at the same size draws the kept image.
class ShadowCache final {
public:
    // `reach`: how far the picture goes past the shape, in blurs. The blur spreads a shape by one
    // and a half times its radius; a shadow as dark as a home card's shows an edge where one blur
    // cuts it off.
    explicit ShadowCache(double reach = 1)
        : m_reach(reach)
    {
    }

    void paint(QPainter &p, const QRectF &rect, double cornerRadius, const style::Shadow &shadow);
    // Lets the kept image go; the next paint blurs again.
    void clear();
    // How many times this shadow was blurred.
    int blurs() const { return m_blurs; }

private:
    struct Key {
        QSize size;
        double cornerRadius = 0;
        int blur = 0;
        QColor color;
        friend bool operator==(const Key &, const Key &) = default;
    };
    double m_reach;
    Key m_key;
    QImage m_image;
    int m_blurs = 0;
};

// The focus ring around a control of corner radius `radius`: 4 points outside it, corner radius
// radius + 4, a 1.5-point line. A colour with alpha 0 draws nothing.
void focusRing(QPainter &p, const QRectF &control, double radius, const QColor &color);

// The paper grain over `rect`: one shared 256 × 256 tile, repeated, at opacity 0.035, multiplied
// on paper and overlaid on ink; nothing under increase contrast.
void grain(QPainter &p, const QRectF &rect);
const QImage &grainTile();

QLinearGradient recessedEdge(const QRectF &rect);
QLinearGradient raisedEdge(const QRectF &rect);

// The three grounds.
void cardGround(QPainter &p, ShadowCache &shadow, const QRectF &rect, double radius);
void recessedWellBehind(QPainter &p, const QRectF &rect, double radius);
void recessedWellOver(QPainter &p, const QRectF &rect, double radius, bool focused);
// The same with its edge part of the way (0 to 1) to the focused one, as focus fades in or out.
void recessedWellOver(QPainter &p, const QRectF &rect, double radius, double focus);
void raisedCard(QPainter &p, const QRectF &rect, double radius);

// One device pixel in points, for the widget's screen.
double hairlineWidth(const QWidget *widget);

} // namespace Quillora::Paint
