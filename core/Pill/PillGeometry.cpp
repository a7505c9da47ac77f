/*
 * Works out where the pill's body and its three companions lie inside a fixed-size panel, what a
 * point of that panel hits, and where the panel stands on the screen. The companions are chained
 * from the far end of pillRect() in the order notebook, language, settings, and hitZone() tests
 * these same rectangles, so a changed measurement moves both the layout and the hit areas. Nothing
 * is remembered between calls: the caller passes the state, the edge and what is revealed each
 * time.
 */
#include "Pill/PillGeometry.h"

#include <algorithm>
#include <cmath>

namespace Quillora {

QString pillEdgeName(PillEdge edge)
{
    switch (edge) {
    case PillEdge::bottom:
        return QStringLiteral("bottom");
    case PillEdge::top:
        return QStringLiteral("top");
    case PillEdge::left:
        return QStringLiteral("left");
    case PillEdge::right:
        return QStringLiteral("right");
    }
    return {};
}

std::optional<PillEdge> pillEdgeFromName(QStringView name)
{
    // Searching through pillEdgeName() keeps one list of words for both directions. An empty name
    // matches no edge, since each edge has a word.
    for (const PillEdge edge : allPillEdges) {
        if (name == pillEdgeName(edge))
            return edge;
    }
    return std::nullopt;
}

namespace PillGeometry {

namespace {

// The two kinds with the 57-point body and the 20-point channel; the language chip and the
// settings gear also depend on this test.
bool isShort(const PillState &state)
{
    return state.kind() == PillState::Kind::idle || state.kind() == PillState::Kind::blocked;
}

// Half-open containment, as the screen's own rectangle test.
bool inside(const QRectF &rect, QPointF p)
{
    // The right and bottom sides are excluded, so a point on the line where the body meets the
    // notebook end belongs to the notebook end alone.
    return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top()
        && p.y() < rect.bottom();
}

// Takes the whole rectangle first, then cuts the corners away: a point is refused only in the
// outer quarter of a corner circle and farther than `r` from its centre.
bool onRoundedBody(QPointF p, const QRectF &rect, double r)
{
    if (!inside(rect, p))
        return false;
    struct Corner {
        double x, y;
        int signX, signY;
    };
    // The signs point outward from each centre; y grows downward here, so -1 is the upper pair.
    // With r = 14 and a depth of 28 the upper and lower centres coincide and the ends are half
    // circles.
    const Corner corners[] = {
        { rect.left() + r, rect.top() + r, -1, -1 },
        { rect.right() - r, rect.top() + r, +1, -1 },
        { rect.left() + r, rect.bottom() - r, -1, +1 },
        { rect.right() - r, rect.bottom() - r, +1, +1 },
    };
    for (const Corner &c : corners) {
        // For the body at (25.5, 22), the point (26.5, 23) is 13 left of and 13 above the centre
        // (39.5, 36): 169 + 169 = 338 exceeds 196, so it misses.
        const double dx = p.x() - c.x;
        const double dy = p.y() - c.y;
        if (std::abs(dx) <= r && std::abs(dy) <= r && dx * c.signX > 0 && dy * c.signY > 0
            && dx * dx + dy * dy > r * r)
            return false;
    }
    return true;
}

} // namespace

// `incoming` matters only for an error; the other kinds ignore it and give 57 or 157.
double length(const PillState &state, double incoming)
{
    if (state.isError())
        return incoming;
    return isShort(state) ? idleLength : liveLength;
}

double channelWidth(const PillState &state)
{
    return isShort(state) ? idleChannelWidth : liveChannelWidth;
}

// Relative to the body's own corner and not turned for the edge, so the caller must add the body's
// position and rotation.
QRectF ribbonRect(const PillState &state)
{
    return { ribbonCanvasInsetX, ribbonCanvasInsetY, channelWidth(state), ribbonCanvasHeight };
}

QSizeF panelSize(PillEdge edge)
{
    return isHorizontal(edge) ? QSizeF(panelLength, panelDepth) : QSizeF(panelDepth, panelLength);
}

double rotation(PillEdge edge)
{
    return isHorizontal(edge) ? 0 : 90;
}

// The quarter point is the difference between glyphOpticalCenter (13.75) and the key's centre
// (14); on the side edges it moves x instead of y.
QSizeF glyphOpticalLift(PillEdge edge)
{
    return isHorizontal(edge) ? QSizeF(0, -0.25) : QSizeF(-0.25, 0);
}

// Pressed is tested first because a pressed key is usually hovered too.
double keyScale(bool isPressed, bool isHovered)
{
    if (isPressed)
        return keyPressedScale;
    return isHovered ? keyHoverScale : 1.0;
}

// The space left between the key and the end arc: 14 - 11 = 3 at rest, 2.34 at the hover scale
// 1.06 and 3.44 at the pressed scale 0.96.
double keyArcClearance(double scale)
{
    return cornerRadius - keyDiameter * 0.5 * scale;
}

// The body keeps 6 points from the docked side: at the bottom it spans y 22 to 50 of 56, at the
// top 6 to 34. Its start along the edge stays at 25.5 whatever the length, so the key end holds
// still while the other end grows.
QRectF pillRect(const PillState &state, PillEdge edge, double incoming)
{
    const double l = length(state, incoming);
    switch (edge) {
    case PillEdge::bottom:
        return { pillInsetX, panelDepth - wallStandoff - depth, l, depth };
    case PillEdge::top:
        return { pillInsetX, wallStandoff, l, depth };
    case PillEdge::left:
        return { wallStandoff, pillInsetX, depth, l };
    case PillEdge::right:
        return { panelDepth - wallStandoff - depth, pillInsetX, depth, l };
    }
    return {};
}

QPointF pillCentre(const PillState &state, PillEdge edge, double incoming)
{
    return pillRect(state, edge, incoming).center();
}

namespace {

QRectF after(const QRectF &r, PillEdge edge, double along)
{
    if (isHorizontal(edge))
        return { r.right(), r.top(), along, r.height() };
    return { r.left(), r.bottom(), r.width(), along };
}

} // namespace

QRectF notebookEndRect(const PillState &state, PillEdge edge, double incoming)
{
    return after(pillRect(state, edge, incoming), edge, notebookEndWidth);
}

// The offset includes the notebook end's width whether or not that is revealed, so the chip keeps
// its place. For an idle pill at the bottom the notebook spans x 82.5 to 106.5, the chip runs to
// 138.5 and the gear to 164.5.
QRectF languageChipRect(const PillState &state, PillEdge edge, double incoming)
{
    return after(notebookEndRect(state, edge, incoming), edge, languageChipWidth);
}

QRectF settingsGearRect(const PillState &state, PillEdge edge, double incoming)
{
    return after(languageChipRect(state, edge, incoming), edge, settingsGearWidth);
}

// Dragging hides it even for a note target, and being the note target shows it even during
// capture; the order of the two tests decides this.
bool showsNotebookEnd(const PillState &state, bool isNoteTarget, bool isDragging)
{
    if (isDragging)
        return false;
    if (isNoteTarget)
        return true;
    const auto kind = state.kind();
    return kind != PillState::Kind::listening && kind != PillState::Kind::locked
        && kind != PillState::Kind::working;
}

// At the live length the chip would span 206.5 to 238.5, past the panel's 232, so only the short
// body leaves room for it.
bool showsLanguageChip(const PillState &state, bool isDragging)
{
    return !isDragging && isShort(state);
}

bool showsSettingsGear(const PillState &state, bool isDragging)
{
    return showsLanguageChip(state, isDragging);
}

// The point on the docked side level with the key's centre, (39.5, 50) at the bottom. The idle
// body serves for every state because neither its start nor its docked side depends on the length.
QPointF liftAnchor(PillEdge edge)
{
    const QRectF body = pillRect(PillState::idle(), edge);
    const double along = (isHorizontal(edge) ? body.left() : body.top()) + keyCenter.x();
    switch (edge) {
    case PillEdge::bottom:
        return { along, body.bottom() };
    case PillEdge::top:
        return { along, body.top() };
    case PillEdge::left:
        return { body.left(), along };
    case PillEdge::right:
        return { body.right(), along };
    }
    return {};
}

// Scales about the anchor, which keeps the docked side in place: at the bottom and scale 1.04 the
// body's top goes from 22 to 20.88 while its lower side stays at 50.
QRectF lifted(const QRectF &rect, PillEdge edge, double scale)
{
    const QPointF a = liftAnchor(edge);
    return { a.x() + (rect.left() - a.x()) * scale, a.y() + (rect.top() - a.y()) * scale,
             rect.width() * scale, rect.height() * scale };
}

bool contains(QPointF panelPoint, const PillState &state, PillEdge edge, bool isLifted)
{
    QRectF body = pillRect(state, edge);
    double radius = cornerRadius;
    if (isLifted) {
        body = lifted(body, edge, liftScale);
        // The radius must grow with the rectangle, or the corners would no longer match the
        // enlarged half-circle ends.
        radius = cornerRadius * liftScale;
    }
    return onRoundedBody(panelPoint, body, radius);
}

PillZone hitZone(QPointF panelPoint, const PillState &state, PillEdge edge,
                 bool notebookEndRevealed, bool languageChipRevealed, bool settingsGearRevealed,
                 bool isLifted)
{
    // The body is tested with its round ends, the companions as plain rectangles. A point in the
    // body's cut-off far corner hits nothing, because the notebook end starts only at the body's
    // right side.
    if (contains(panelPoint, state, edge, isLifted))
        return PillZone::microphone;
    // All parts are lifted about the same anchor, so they still adjoin after scaling.
    const auto companion = [&](const QRectF &rect) {
        return inside(isLifted ? lifted(rect, edge, liftScale) : rect, panelPoint);
    };
    if (notebookEndRevealed && companion(notebookEndRect(state, edge)))
        return PillZone::notebook;
    if (languageChipRevealed && companion(languageChipRect(state, edge)))
        return PillZone::language;
    if (settingsGearRevealed && companion(settingsGearRect(state, edge)))
        return PillZone::settings;
    return PillZone::none;
}

bool contains(QPointF panelPoint, const PillState &state, PillEdge edge, bool notebookEndRevealed,
              bool languageChipRevealed, bool isLifted)
{
    return hitZone(panelPoint, state, edge, notebookEndRevealed, languageChipRevealed, false,
                   isLifted)
        != PillZone::none;
}

QRectF panelFrame(PillEdge edge, const QRectF &screenFrame, const QRectF &visibleFrame,
                  bool dockAutoHides)
{
    // Screen rectangles here are y-up: top() is the lowest y, bottom() the highest.
    const QSizeF size = panelSize(edge);
    const double half = panelLength / 2;
    // The 12-point shift centres the extended body (157 long, 25.5 into the panel) on the screen.
    const double shift = 12;
    double x = 0;
    double y = 0;
    switch (edge) {
    case PillEdge::bottom:
        y = std::max(visibleFrame.top(), screenFrame.top());
        // Applies only when the visible frame reserves nothing at the bottom. With the screen at
        // 0, a visible frame at 0 gives y = 4, and one at 70 gives y = 70.
        if (dockAutoHides && !(visibleFrame.top() > screenFrame.top()))
            y = screenFrame.top() + autoHidingDockInset;
        x = screenFrame.center().x() - half + shift;
        break;
    case PillEdge::top:
        // With y upward the panel's origin is its lowest y, so the depth is subtracted: a screen
        // top of 900 and a visible top of 875 give 819.
        y = std::min(screenFrame.bottom(), visibleFrame.bottom()) - panelDepth;
        x = screenFrame.center().x() - half + shift;
        break;
    case PillEdge::left:
        x = std::max(visibleFrame.left(), screenFrame.left());
        // The shift changes sign because the body is measured down from the panel's upper side,
        // which here has the highest y.
        y = screenFrame.center().y() - half - shift;
        break;
    case PillEdge::right:
        x = std::min(screenFrame.right(), visibleFrame.right()) - panelDepth;
        y = screenFrame.center().y() - half - shift;
        break;
    }
    return { QPointF(x, y), size };
}

// Measures to the four side lines, so a point outside the rectangle works too. The order of the
// distances must match allPillEdges, which the result indexes.
PillEdge nearestEdge(QPointF p, const QRectF &rect)
{
    // y upward: rect.top() is minY, rect.bottom() is maxY.
    const double distances[] = {
        std::abs(p.y() - rect.top()),
        std::abs(rect.bottom() - p.y()),
        std::abs(p.x() - rect.left()),
        std::abs(rect.right() - p.x()),
    };
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        // Strictly less, so a tie goes to the earlier edge: the centre of a square gives the
        // bottom.
        if (distances[i] < distances[best])
            best = i;
    }
    return allPillEdges[std::size_t(best)];
}

} // namespace PillGeometry

} // namespace Quillora
