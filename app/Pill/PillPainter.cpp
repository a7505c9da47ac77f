/*
 * Draws the pill with QPainter from a model, the display options, a time and a PillFrame of eased
 * values. paint() is the entry: it applies the lift, has paintBody() draw shadows, veil, key,
 * glyph and meter in a local frame where the body lies along x, and then adds the notebook end,
 * the chip and the gear in panel coordinates. Without an eased frame it uses PillFrame::settled(),
 * which reads the same values straight from the model. outline() repeats the geometry of paint(),
 * so the two have to change together. NotebookMark keeps its own ramps between calls: follow()
 * moves their targets and alphas() reads them at a given time.
 */
#include "app/Pill/PillPainter.h"

#include "app/Pill/PillViewModel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Quillora::PillPainter {

namespace G = PillGeometry;
namespace A = PillPalette::Alpha;
using namespace PillPalette;

// QColor::fromRgbF takes floats, hence the casts. `alpha` has to lie within 0 to 1, or Qt returns
// an invalid colour.
QColor color(const InkColor &ink, double alpha)
{
    return QColor::fromRgbF(float(ink.red), float(ink.green), float(ink.blue), float(alpha));
}

namespace {

// The width of one device pixel in logical units, by the primary screen: a ratio of 2 gives 0.5,
// and so does having no screen.
double devicePixel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? 1.0 / screen->devicePixelRatio() : 0.5;
}

QPainterPath roundedBody(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A gradient border one device pixel wide, stroked inside the outline.
void hairline(QPainter &p, const QRectF &r, double radius, QPointF from, QPointF to,
              double topAlpha)
{
    const double w = devicePixel();
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, color(white, topAlpha));
    gradient.setColorAt(0.4, color(white, A::edgeMid));
    gradient.setColorAt(1, color(Ink::ink950, A::edgeBottom));
    QPen pen(QBrush(gradient), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle moves in by half the pen width to keep the
    // stroke within `r`. The radius shrinks by the same half to keep the corners concentric.
    const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.drawRoundedRect(inner, radius - w / 2, radius - w / 2);
}

// A soft shadow: concentric rounded outlines fading out over `blur`.
void softShadow(QPainter &p, const QRectF &r, double radius, double blur, QPointF offset,
                double alpha)
{
    if (blur <= 0)
        return;
    const int rings = int(std::ceil(blur));
    p.setPen(Qt::NoPen);
    // The shapes are filled and overlap, so the tint builds up towards the body. With a blur of
    // 2.5 there are 3 rings, grown by 2.5, 1.67 and 0.83, whose `fall` is 0.25, 0.5 and 0.75.
    // Dividing by `rings` keeps a wide blur from getting darker just because it has more layers.
    for (int i = rings; i >= 1; --i) {
        const double grow = blur * i / rings;
        const double fall = 1.0 - double(i) / (rings + 1);
        p.setBrush(color(Ink::ink950, alpha * fall * fall / rings * 2.2));
        const QRectF g = r.translated(offset).adjusted(-grow, -grow, grow, grow);
        p.drawRoundedRect(g, radius + grow, radius + grow);
    }
}

// The pressed key sinks: a dark ring two wide inside its rim, blurred over 1.5, kept within the
// key.
void pressedShadow(QPainter &p, const QRectF &key)
{
    constexpr double width = 2;
    constexpr double blur = 1.5;
    const double r = key.width() / 2;
    // Turns a distance from the key's centre into a gradient position. For a radius of 10 the
    // stops below land at 0.65, 0.8 and 0.9; the clamp keeps a very small key from producing
    // positions outside 0 to 1, which QGradient rejects.
    const auto at = [r](double distance) { return std::clamp(distance / r, 0.0, 1.0); };
    QRadialGradient shade(key.center(), r);
    shade.setColorAt(0, color(Ink::ink950, 0));
    shade.setColorAt(at(r - width - blur), color(Ink::ink950, 0));
    shade.setColorAt(at(r - width), color(Ink::ink950, A::keyPressedShadow / 2));
    shade.setColorAt(at(r - width / 2), color(Ink::ink950, A::keyPressedShadow));
    shade.setColorAt(1, color(Ink::ink950, A::keyPressedShadow * 0.6));
    QPainterPath face;
    face.addEllipse(key);
    p.fillPath(face, shade);
}

// Whether the wall lies on the +y side of the body's own frame. On the left edge it does because
// the quarter turn in paint() carries +y to the left of the screen.
bool wallIsBelow(PillEdge edge)
{
    return edge == PillEdge::bottom || edge == PillEdge::left;
}

} // namespace

// Increased contrast is tested first and so wins when both options are on. paintBody() uses this
// flat colour, at full opacity, in place of the gradient when either option is set.
QColor veilColor(const DisplayOptions &access, double bodyOpacity)
{
    const double opacity = std::clamp(bodyOpacity, 0.0, 1.0);
    if (access.increaseContrast)
        return color(Ink::ink800, A::veilIncreasedContrast * opacity);
    if (access.reduceTransparency)
        return color(Ink::ink800, opacity);
    return color(Ink::ink900, A::veilMid * opacity);
}

namespace {

// Declared ahead because paintBody() blends both numbers and colours before the definitions
// appear.
double mix(double from, double to, double f);
QColor mix(const QColor &from, const QColor &to, double f);

// The body lying along x at the origin: length `t`, depth 28.
void paintBody(QPainter &p, const PillViewModel &model, const DisplayOptions &access,
               const PillFrame &frame, double now)
{
    // This length includes the companions as far as they are in, so the body already reaches under
    // them; `frame.length` further down is the body's own part.
    const double t = frame.drawnLength();
    const QRectF body(0, 0, t, G::depth);
    const double r = G::cornerRadius;
    const double s = wallIsBelow(model.edge) ? -1 : 1;
    // Halo and contact shadow, falling away from the wall; both swell as the pill is raised, and
    // the halo spreads further for a drag.
    const double halo = mix(mix(G::haloRadius, G::haloRadiusLifted, frame.lift),
                            G::haloRadiusDragging, frame.drag);
    // The halo's outer mix is the drag, so at a full drag the radius is the dragging one whatever
    // the lift.
    softShadow(p, body, r, halo, QPointF(0, 0), A::haloAmbient);
    const double contact = mix(G::contactRadius, G::contactRadiusLifted, frame.lift);
    const double offset = s * mix(G::contactOffset, G::contactOffsetLifted, frame.lift);
    // In the body's frame −y points away from the wall on the bottom and left edges (after the
    // quarter turn), +y on the top and right edges.
    softShadow(p, body, r, contact, QPointF(0, offset), A::haloContact);

    // The veil, darkest along the wall.
    const QPainterPath outline = roundedBody(body, r);
    p.save();
    // The grain is tiled over a plain rectangle, and this clip is what rounds its corners. The
    // surrounding save and restore also contain the clip, the opacity and the composition mode.
    p.setClipPath(outline);
    if (access.increaseContrast || access.reduceTransparency) {
        p.fillPath(outline, veilColor(access));
    } else {
        // The darkest stop lies along the wall: the body's bottom on the bottom edge and, after
        // the quarter turn, on the left edge.
        const bool wallAtBodyBottom = wallIsBelow(model.edge);
        // The gradient starts at the wall. With a depth of 28, the 0.55 stop falls at y = 12.6 on
        // the bottom and left edges and at y = 15.4 on the top and right ones.
        QLinearGradient veil(0, wallAtBodyBottom ? G::depth : 0, 0,
                             wallAtBodyBottom ? 0 : G::depth);
        veil.setColorAt(0, color(Ink::ink950, A::veilNear));
        veil.setColorAt(0.55, color(Ink::ink900, A::veilMid));
        veil.setColorAt(1, color(Ink::ink800, A::veilFar));
        p.fillPath(outline, veil);
        if (!access.increaseContrast) {
            p.setOpacity(A::grain);
            // The tile is opaque, so its strength comes from the painter's opacity alone. Overlay
            // lets a grey pixel lighten or darken the veil, and with smoothing off the grain isn't
            // blurred when the painter is scaled.
            p.setCompositionMode(QPainter::CompositionMode_Overlay);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // Tiling starts at the body's origin, so the grain moves and turns with the body.
            p.drawTiledPixmap(body, QPixmap::fromImage(grainTile()), QPointF(0, 0));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setOpacity(1);
        }
    }
    p.restore();
    const bool horizontal = isHorizontal(model.edge);
    // On a vertical edge the gradient runs along the body's length, because after the quarter turn
    // that is the direction from top to bottom on the screen.
    hairline(p, body, r, QPointF(0, 0), horizontal ? QPointF(0, G::depth) : QPointF(t, 0),
             access.increaseContrast ? A::edgeTopIncreasedContrast : A::edgeTop);

    // The key, easing between rest, hover and press.
    const PillState &state = model.state;
    // A state that ignores the pointer shows no hover at all, even if the eased value has not yet
    // run back to 0.
    const double hover = state.respondsToPointer() ? frame.keyHover : 0.0;
    const double press = frame.press;
    // Press is the outer mix and overrides hover: at a press of 1 the scale is the pressed one,
    // however far the hover has come. The face colour and the rim below are nested in the same
    // way.
    const double scale
        = mix(mix(1.0, G::keyScale(false, true), hover), G::keyScale(true, false), press);
    p.save();
    // With the origin at the key's centre, the scale grows and shrinks the key in place. The glyph
    // is drawn inside this transform too and scales along.
    p.translate(G::keyCenter);
    p.scale(scale, scale);
    const QRectF key(-G::keyDiameter / 2, -G::keyDiameter / 2, G::keyDiameter, G::keyDiameter);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(mix(color(Ink::ink700), color(Ink::ink600), hover), color(Ink::ink950), press));
    p.drawEllipse(key);
    // The locked state sets its own resting rim and takes precedence over increased contrast.
    const double restTop = state.kind() == PillState::Kind::locked ? A::keyEdgeLocked
        : access.increaseContrast                                  ? A::edgeTopIncreasedContrast
                                                                   : A::edgeTop;
    const double keyTop = mix(mix(restTop, A::keyEdgeHover, hover), A::keyEdgePressed, press);
    hairline(p, key, G::keyDiameter / 2, QPointF(0, key.top()), QPointF(0, key.bottom()), keyTop);
    if (press > 0) {
        p.save();
        // Multiplies the current opacity rather than replacing it. The restore below keeps the
        // fade off the glyph.
        p.setOpacity(p.opacity() * press);
        pressedShadow(p, key);
        p.restore();
    }

    // The glyph stays upright: it turns back against the body's quarter turn.
    const double glyphAlpha = frame.glyphAlpha;
    const double stroke
        = access.increaseContrast ? G::glyphStrokeIncreasedContrast : G::glyphStroke;
    p.save();
    // The optical shift comes before the turn back, so it is measured in the body's frame and not
    // in the upright glyph's.
    const QSizeF lift = G::glyphOpticalLift(model.edge);
    p.translate(lift.width(), lift.height());
    if (!horizontal)
        p.rotate(-90);
    const QRectF box(-G::glyphBox / 2, -G::glyphBox / 2, G::glyphBox, G::glyphBox);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(white, glyphAlpha), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(micGlyph(box));
    if (state.kind() == PillState::Kind::blocked) {
        // The dark slash goes down first and the light one over it; where the dark stroke shows
        // past the light one, it parts the slash from the microphone.
        p.setPen(QPen(color(Ink::ink950), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.drawPath(micSlash(box));
        p.setPen(
            QPen(color(white, A::glyphDim), stroke, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.drawPath(micSlash(box));
    }
    p.restore();
    p.restore();
    // Drawn after the key's transform has been undone, so the ring keeps its radius while the key
    // scales under hover and press.
    if (state.kind() == PillState::Kind::locked) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color(white, frame.ringOpacity), 1));
        p.drawEllipse(G::keyCenter, G::lockRingRadius, G::lockRingRadius);
    }

    // The meter, in the channel after the key.
    // The channel stretches and shrinks with the body.
    QRectF channel = G::ribbonRect(state);
    // ribbonRect() answers for the state's settled length, so the part still to be eased is added
    // here. Easing from 57 to 157 and now at 107, the channel is 50 narrower than its final width;
    // the lower bound stops it from turning negative.
    channel.setWidth(
        std::max(0.0, channel.width() + frame.length - G::length(state, G::liveLength)));
    p.save();
    // paintMeter() counts x from 0 at the channel's left end. The clip cuts bars that stick out
    // while the channel is still narrow.
    p.translate(channel.topLeft());
    p.setClipRect(QRectF(0, 0, channel.width(), channel.height()));
    paintMeter(p, model.ribbon, state, access, model.phaseStart, model.isDragging, channel.width(),
               channel.height(), now);
    p.restore();

    if (state.isError()) {
        // The flat line of a failed session, in the fault red.
        p.fillRect(QRectF(channel.left(), G::inkMidlineY - 0.75, channel.width(), 1.5),
                   color(Signal::fault));
    }
}

// Linear and unclamped: mix(0.62, 1.0, 0.5) is 0.81, and an `f` outside 0 to 1 overshoots the
// ends.
double mix(double from, double to, double f)
{
    return from + (to - from) * f;
}

// Blends each component separately, alpha included. `f` has to stay within 0 to 1 so that the
// components remain valid for fromRgbF.
QColor mix(const QColor &from, const QColor &to, double f)
{
    return QColor::fromRgbF(
        float(mix(from.redF(), to.redF(), f)), float(mix(from.greenF(), to.greenF(), f)),
        float(mix(from.blueF(), to.blueF(), f)), float(mix(from.alphaF(), to.alphaF(), f)));
}

// `hover` runs from 0 (at rest) to 1 (hovered) while the chip eases between the two.
void paintLanguageChip(QPainter &p, const QRectF &rect, const QString &label, double hover,
                       const DisplayOptions &access)
{
    // The chip keeps its 26 by 14 size and is centred; `rect` only places it.
    const QRectF chip(rect.center().x() - 13, rect.center().y() - 7, 26, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(color(Ink::ink700), color(Ink::ink600), hover));
    p.drawRoundedRect(chip, 4, 4);
    const double restEdge = access.increaseContrast ? A::edgeTopIncreasedContrast : A::edgeTop;
    hairline(p, chip, 4, chip.topLeft(), chip.bottomLeft(), mix(restEdge, A::keyEdgeHover, hover));
    QFont font = p.font();
    // Labels of one or two characters get 9 points, longer ones 7.5. A label still too wide spills
    // over the chip, since TextDontClip is set below.
    font.setPointSizeF(label.size() < 3 ? 9 : 7.5);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // The font stays changed on the painter when this returns; the restore at the end of paint()
    // gives the caller's font back.
    p.setFont(font);
    p.setPen(color(white, access.increaseContrast ? 1.0 : mix(0.62, 1.0, hover)));
    p.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
}

void paintGear(QPainter &p, const QRectF &rect, double hover)
{
    // A small cog: a ring with six teeth.
    const QPointF c = rect.center();
    // A QPen has square caps by default, which lengthen each tooth by 0.65 at both ends. A tooth
    // starting at 3.9 thus reaches in to 3.25 and joins the ring, whose outer rim is at 3.2 + 0.65
    // = 3.85.
    p.setPen(QPen(color(white, mix(0.72, 0.88, hover)), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 3.2, 3.2);
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 3.9,
                   c + QPointF(std::cos(a), std::sin(a)) * 5.6);
    }
}

} // namespace

// Laid out on a 12 by 12 grid of units `u` from the top-left corner, so a box that isn't square
// leaves its spare room at the right or bottom.
QPainterPath micGlyph(const QRectF &r)
{
    const double u = std::min(r.width(), r.height()) / 12;
    const double x0 = r.left();
    const double y0 = r.top();
    QPainterPath path;
    path.addRoundedRect(QRectF(x0 + 4.2 * u, y0 + 0.8 * u, 3.6 * u, 5.6 * u), 1.8 * u, 1.8 * u);
    path.moveTo(x0 + 2.1 * u, y0 + 5.5 * u);
    // The cradle is a half circle in 32 straight pieces. It leaves the point (2.1, 5.5) set above,
    // passes the bottom at (6, 9.4), where the stand begins, and ends at (9.9, 5.5).
    for (int i = 1; i <= 32; ++i) {
        const double theta = i * std::numbers::pi / 32;
        path.lineTo(x0 + u * (6 - 3.9 * std::cos(theta)), y0 + u * (5.5 + 3.9 * std::sin(theta)));
    }
    path.moveTo(x0 + 6 * u, y0 + 9.4 * u);
    path.lineTo(x0 + 6 * u, y0 + 11.3 * u);
    return path;
}

// Uses the same grid as micGlyph(), so both need the same rectangle for the slash to cross the
// microphone from bottom left to top right.
QPainterPath micSlash(const QRectF &r)
{
    const double u = std::min(r.width(), r.height()) / 12;
    QPainterPath path;
    path.moveTo(r.left() + 1.6 * u, r.top() + 10.4 * u);
    path.lineTo(r.left() + 10.4 * u, r.top() + 1.6 * u);
    return path;
}

// Counts the chip and the gear by their own flags, while PillFrame::drawnLength() takes both
// together through `cluster`. For a settled frame the two results agree when chip and gear show
// together.
double drawnLength(const PillViewModel &model)
{
    double t = G::length(model.state, G::liveLength);
    if (model.showsNotebookEnd())
        t += G::notebookEndWidth;
    if (model.showsLanguageChip())
        t += G::languageChipWidth;
    if (model.showsSettingsGear())
        t += G::settingsGearWidth;
    return t;
}

QPainterPath outline(const PillViewModel &model, const PillFrame &frame)
{
    const PillEdge edge = model.edge;
    const QRectF r = G::pillRect(model.state, edge, G::liveLength);
    const double t = frame.drawnLength();
    // pillRect() gives the place and the thickness, and the frame gives the length, which is the
    // height on a vertical edge.
    const QRectF body = isHorizontal(edge) ? QRectF(r.left(), r.top(), t, r.height())
                                           : QRectF(r.left(), r.top(), r.width(), t);
    QPainterPath path;
    path.addRoundedRect(body, G::cornerRadius, G::cornerRadius);
    if (frame.lift <= 0)
        return path;
    const QPointF a = G::liftAnchor(edge);
    const double scale = 1.0 + (G::liftScale - 1.0) * frame.lift;
    QTransform lift;
    // QTransform applies the last call first: the anchor goes to the origin, the path is scaled,
    // and the anchor goes back. The anchor point therefore stays put, as it does under the lift in
    // paint().
    lift.translate(a.x(), a.y());
    lift.scale(scale, scale);
    lift.translate(-a.x(), -a.y());
    return lift.map(path);
}

void paintMeter(QPainter &p, const RibbonModel &ribbon, const PillState &state,
                const DisplayOptions &access, double phaseStart, bool isDragging, double w,
                double h, double now)
{
    Q_UNUSED(isDragging);
    std::optional<double> centre;
    const bool working = state.kind() == PillState::Kind::working;
    // Under reduced motion the centre stays empty, so the working bars get no moving shimmer.
    if (working && !access.reduceMotion)
        centre = RibbonGeometry::shimmerCenter(now - phaseStart, w, 0.62, 0.26);
    p.setPen(Qt::NoPen);
    p.setBrush(color(white, A::bodyHigh));
    // Twenty-one bars, 2 wide and 4 apart, span 20 × 4 + 2 = 82, so the row is centred in `w`. In
    // a width of 42 the first bar would start at −20; the test below skips those wholly outside
    // and leaves the 11 bars from x = 0 to x = 40.
    for (int i = 0; i <= 20; ++i) {
        const double x = (w - 82) / 2 + 4 * i;
        if (x + 2 <= 0 || x >= w)
            continue;
        const double e = working ? RibbonGeometry::workingBarEnergy(x, centre)
                                 : ribbon.energy(x, now, w, RibbonGeometry::scrollSpeed);
        // Energy above 1 counts as 1, and a silent bar keeps a height of 2, which makes it a dot.
        // With h = 20 and a taper of 1, an energy of 0.5 gives a bar 9 high, centred on the middle
        // line.
        const double g = std::max(RibbonGeometry::taper(x, w) * (h - 2) * std::min(e, 1.0), 2.0);
        p.drawRoundedRect(QRectF(x, h / 2 - g / 2, 2, g), 1, 1);
    }
}

void paint(QPainter &p, const PillViewModel &model, const DisplayOptions &access, double now,
           const NotebookMark *mark, const PillFrame *eased)
{
    p.setRenderHint(QPainter::Antialiasing);
    const PillEdge edge = model.edge;
    const QRectF body = G::pillRect(model.state, edge, G::liveLength);
    const PillFrame frame = eased ? *eased : PillFrame::settled(model, access);

    p.save();
    if (frame.lift > 0) {
        const QPointF a = G::liftAnchor(edge);
        const double lift = mix(1.0, G::liftScale, frame.lift);
        // Scales about the anchor, which stays fixed. outline() does the same to its path, so a
        // change here has to be made there as well.
        p.translate(a);
        p.scale(lift, lift);
        p.translate(-a);
    }

    // The body lies along x and turns a quarter clockwise on the vertical edges.
    const auto drawBody = [&](QPainter &q) {
        q.save();
        if (isHorizontal(edge)) {
            q.translate(body.left(), body.top());
        } else {
            // From the top right corner, the turn sends a body point (x, y) to (right − y, top +
            // x): the body's length runs down the screen and its depth runs to the left.
            q.translate(body.right(), body.top());
            q.rotate(90);
        }
        paintBody(q, model, access, frame, now);
        q.restore();
    };
    if (frame.bodyOpacity >= 1) {
        drawBody(p);
    } else {
        // The dimmed body fades as one picture. Drawn layer by layer at 0.62 each, the veil and
        // the shadows would show through the key and darken it; the body is composed at full
        // strength first and then laid down at 0.62.
        const QSizeF panel = G::panelSize(edge);
        const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // The layer gets as many pixels as the screen will show, so that it isn't blurred when
        // drawn: a device ratio of 2 under a lift scale of 1.1 gives 2.2. It never falls below one
        // pixel per unit.
        const double scale = std::max(1.0, ratio * p.worldTransform().m11());
        QImage layer((panel * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before anything is composed
        // on it.
        layer.fill(Qt::transparent);
        {
            // The inner block ends this painter before the layer is drawn, so that the image is
            // finished when it is read.
            QPainter q(&layer);
            q.setRenderHint(QPainter::Antialiasing);
            q.scale(scale, scale);
            q.setFont(p.font());
            drawBody(q);
        }
        p.save();
        p.setOpacity(frame.bodyOpacity);
        // The layer is in unlifted panel coordinates and picks up the lift here through the
        // transform of `p`. It covers just the panel, so anything beyond is cut off.
        p.drawImage(QRectF(QPointF(0, 0), panel), layer);
        p.restore();
    }

    // The companions ride on the body's trailing end as it stretches, and fade in and out with
    // their presence.
    const double shift = frame.length - G::length(model.state, G::liveLength);
    const QPointF along = isHorizontal(edge) ? QPointF(shift, 0) : QPointF(0, shift);
    if (frame.notebookEnd > 0) {
        // setOpacity() replaces the value instead of multiplying it, so the companions fade with
        // their own presence and are not dimmed by `bodyOpacity`.
        p.setOpacity(frame.notebookEnd);
        paintNotebookEnd(
            p, G::notebookEndRect(model.state, edge).translated(along),
            mark ? mark->alphas(now)
                 : NotebookMark::targets(model.isNotebookHovered, model.isNotebookFlashing));
    }
    if (frame.cluster > 0) {
        p.setOpacity(frame.cluster);
        paintLanguageChip(p, G::languageChipRect(model.state, edge).translated(along),
                          model.languageChip, frame.chipHover, access);
        paintGear(p, G::settingsGearRect(model.state, edge).translated(along), frame.gearHover);
    }
    p.setOpacity(1);
    p.restore();
}

const QImage &grainTile()
{
    // Made once and only read afterwards: 65,536 pixels are worth computing just the once.
    static const QImage tile = [] {
        constexpr int side = 256;
        QImage image(side, side, QImage::Format_ARGB32);
        // The starting value is fixed, so the grain is the same in every run.
        std::uint64_t state = 0x5EED1234ABCD0001ull;
        for (int y = 0; y < side; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                // The low bits of such a generator repeat after short periods, so the grey comes
                // from bits 33 to 40.
                const int grey = int((state >> 33) & 255);
                row[x] = qRgb(grey, grey, grey);
            }
        }
        return image;
    }();
    return tile;
}

// The rules have to be listed from top to bottom: the last one gives the stack's height and the
// first one's width sets the shared left side. In a rectangle 28 high, a stack of 10 starts 9
// below the top.
void paintNotebookEnd(QPainter &p, const QRectF &rect, const NotebookMark::Alphas &alphas)
{
    const auto &rules = G::notebookMarkRules;
    const double left = rect.left() + (rect.width() - rules.front().width) / 2;
    const double stack = rules.back().y + rules.back().height;
    const double top = rect.top() + (rect.height() - stack) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The same index reads `alphas`, which holds three values, so the table must not have more
    // than three rules.
    for (size_t i = 0; i < rules.size(); ++i) {
        p.setBrush(color(white, alphas[i]));
        p.drawRoundedRect(QRectF(left, top + rules[i].y, rules[i].width, rules[i].height),
                          NotebookMark::cornerRadius, NotebookMark::cornerRadius);
    }
    p.restore();
}

} // namespace Quillora::PillPainter

namespace Quillora {

PillFrame PillFrame::settled(const PillViewModel &model, const DisplayOptions &access)
{
    PillFrame f;
    f.length = PillGeometry::length(model.state, PillGeometry::liveLength);
    f.notebookEnd = model.showsNotebookEnd() ? 1 : 0;
    // One value stands for both chip and gear, and the chip's flag alone decides it.
    f.cluster = model.showsLanguageChip() ? 1 : 0;
    f.bodyOpacity = model.isDimmed ? PillGeometry::dimmedOpacity : 1;
    f.chipHover = model.isLanguageHovered ? 1 : 0;
    const PillState &state = model.state;
    // Gated like the hover in paintBody(): a state that ignores the pointer gets neither the key's
    // hover nor the glyph's brighter step.
    const bool hovered = model.isHovered && state.respondsToPointer();
    // The dim value stands for the kinds that the switch doesn't name. Listening and locked take
    // the live value; idle and working depend on contrast and hover, capped at 1.
    f.glyphAlpha = PillPalette::Alpha::glyphDim;
    switch (state.kind()) {
    case PillState::Kind::listening:
    case PillState::Kind::locked:
        f.glyphAlpha = PillPalette::Alpha::glyphLive;
        break;
    case PillState::Kind::idle:
    case PillState::Kind::working:
        f.glyphAlpha = access.increaseContrast
            ? 1.0
            : std::min(1.0,
                       PillPalette::Alpha::glyphRest
                           + (hovered ? PillPalette::Alpha::glyphHoverStep : 0));
        break;
    default:
        break;
    }
    f.ringOpacity = PillPalette::Alpha::ringHigh;
    f.lift = model.isLifted ? 1 : 0;
    f.keyHover = hovered ? 1 : 0;
    f.press = model.isPressed ? 1 : 0;
    f.gearHover = model.isSettingsHovered ? 1 : 0;
    f.drag = model.isDragging ? 1 : 0;
    return f;
}

// Half-entered companions count half: at a length of 57 with `notebookEnd` 0.5 and `cluster` 0,
// the result is 57 plus half the notebook end's width.
double PillFrame::drawnLength() const
{
    return length + notebookEnd * PillGeometry::notebookEndWidth
        + cluster * (PillGeometry::languageChipWidth + PillGeometry::settingsGearWidth);
}

// A flash outranks a hover. A hover alone gives 1, 0.62, 0.62; a flash gives 1 for all three
// rules, hovered or not.
NotebookMark::Alphas NotebookMark::targets(bool hovered, bool flashing)
{
    const double top = hovered || flashing ? litAlpha : restAlpha;
    const double others = flashing ? litAlpha : restAlpha;
    return { top, others, others };
}

void NotebookMark::follow(bool hovered, bool flashing, bool reduceMotion, double now)
{
    const Alphas target = targets(hovered, flashing);
    if (!m_known) {
        m_known = true;
        m_hovered = hovered;
        m_flashing = flashing;
        for (size_t i = 0; i < m_rules.size(); ++i)
            m_rules[i] = PillMotion::Ramp::still(target[i]);
        return;
    }
    // Repeated calls with unchanged flags leave the running ramps alone, so calling this on any
    // model change is harmless to an ease in progress.
    if (hovered == m_hovered && flashing == m_flashing)
        return;
    // A flash starting or ending sets the pace; a hover alone is quicker.
    const double seconds
        = PillMotion::duration(flashing != m_flashing ? flashSeconds : hoverSeconds, reduceMotion);
    m_hovered = hovered;
    m_flashing = flashing;
    m_lastDuration = seconds;
    for (size_t i = 0; i < m_rules.size(); ++i) {
        // A rule whose target stays the same keeps its ramp. When a flash starts on a hovered
        // mark, the top rule is already bound for 1 and just the lower two set off.
        if (m_rules[i].target() != target[i])
            m_rules[i] = m_rules[i].toward(target[i], now, seconds);
    }
}

NotebookMark::Alphas NotebookMark::alphas(double now) const
{
    return { m_rules[0].at(now), m_rules[1].at(now), m_rules[2].at(now) };
}

// A hover moves the top rule alone, so one running ramp is enough to count as running.
bool NotebookMark::isRunning(double now) const
{
    return std::any_of(m_rules.begin(), m_rules.end(),
                       [now](const PillMotion::Ramp &rule) { return rule.isRunning(now); });
}

} // namespace Quillora
