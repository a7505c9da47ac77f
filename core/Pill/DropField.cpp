/*
 * Builds the whole drag picture afresh on each call and keeps nothing between calls. The dragged
 * panel's centre picks a display, the centre and that display give a placement, and the placement
 * gives the armed rectangle. Each display then gets its four rails, and the target also gets the
 * segment. Opacities are set before the display is looked up, so they hold even when the field
 * comes back without displays.
 */
#include "Pill/DropField.h"

#include <algorithm>

namespace Quillora {

namespace M = DropFieldMetrics;

std::optional<DropField::ArmedSegment> DropField::armed() const
{
    for (const Display &display : displays) {
        if (display.armed)
            return display.armed;
    }
    return std::nullopt;
}

std::array<DropField::Rail, 4> DropField::rails(const DockScreen &screen,
                                                std::optional<PillEdge> armedEdge)
{
    // y upward: top() is the visible frame's lowest y, bottom() its highest.
    const QRectF &vf = screen.visibleFrame;
    const double r = M::railThickness;
    // Clamped to zero so a visible frame less than two rails high gives empty vertical rails
    // instead of negative heights.
    const double side = std::max(vf.height() - 2 * r, 0.0);
    const auto rail = [&](PillEdge edge, QRectF rect) {
        return Rail { edge, rect, armedEdge == edge };
    };
    // The order is the one Display::rails documents. For a 1000 by 800 frame at the origin, the
    // horizontal rails are 1000 by 2 at y 0 and 798, and the vertical ones 2 by 796 from y 2.
    return { rail(PillEdge::bottom, QRectF(vf.left(), vf.top(), vf.width(), r)),
             rail(PillEdge::top, QRectF(vf.left(), vf.bottom() - r, vf.width(), r)),
             rail(PillEdge::left, QRectF(vf.left(), vf.top() + r, r, side)),
             rail(PillEdge::right, QRectF(vf.right() - r, vf.top() + r, r, side)) };
}

DropField DropField::resolve(const QRectF &panelFrame, const PillState &state,
                             const QList<DockScreen> &screens, bool dockAutoHides,
                             DropFieldAppearance appearance)
{
    // An auto-hiding dock lifts the panel across its edge only, never along it, so the armed
    // segment does not depend on it.
    Q_UNUSED(dockAutoHides);
    DropField field;
    // Increased contrast wins when both options are on. Reduced transparency alone leaves the
    // scrim at its default.
    if (appearance.increaseContrast) {
        field.scrimAlpha = M::scrimIncreasedContrast;
        field.railRestAlpha = M::railRestIncreasedContrast;
        field.railArmedHostAlpha = M::railRestIncreasedContrast;
        field.armedRuleAlpha = M::armedRuleIncreasedContrast;
    } else if (appearance.reduceTransparency) {
        field.railRestAlpha = M::railRestReduceTransparency;
        field.railArmedHostAlpha = M::railRestReduceTransparency;
        field.armedRuleAlpha = M::armedRuleReduceTransparency;
    }

    const QPointF centre = panelFrame.center();
    const auto target = DockScreen::screenContaining(centre, screens);
    if (!target)
        return field;
    const DockPanelSize panel = DockPanelSize::pill();
    const DockPlacement placement = DockPlacement::resolve(centre, *target, panel);
    const PillEdge e = placement.edge;
    const QRectF &vf = target->visibleFrame;
    const double extent = isHorizontal(e) ? vf.width() : vf.height();
    // The fraction covers the free travel, not the full edge: a 200-long panel on a 1000-long edge
    // at 0.5 starts at 400. A panel longer than the edge starts at 0.
    const double t
        = extent >= panel.alongEdge ? (extent - panel.alongEdge) * placement.fraction() : 0;
    const double length = state.isExtended() ? PillGeometry::liveLength : PillGeometry::idleLength;
    const double inset = PillGeometry::pillInsetX;
    const double r = M::railThickness;
    QRectF rect;
    switch (e) {
    case PillEdge::bottom:
        rect = QRectF(vf.left() + t + inset, vf.top(), length, r);
        break;
    case PillEdge::top:
        rect = QRectF(vf.left() + t + inset, vf.bottom() - r, length, r);
        break;
    case PillEdge::left:
        // The fraction runs downward on vertical edges, so the offset is taken from the highest y,
        // and the length too because a QRectF starts at its lowest y. With bottom() 800, offset
        // 300, inset 10 and length 100, the segment spans y 390 to 490.
        rect = QRectF(vf.left(), vf.bottom() - t - inset - length, r, length);
        break;
    case PillEdge::right:
        rect = QRectF(vf.right() - r, vf.bottom() - t - inset - length, r, length);
        break;
    }
    const ArmedSegment segment { target->id, e, rect, placement };

    bool armedOne = false;
    for (const DockScreen &screen : screens) {
        // Two displays may report the same identifier; only the first of them is armed, so the
        // field never shows two segments.
        const bool isTarget = !armedOne && screen.id == target->id && screen == *target;
        Display display { screen.id, screen.frame,
                          rails(screen, isTarget ? std::optional(e) : std::nullopt),
                          isTarget ? std::optional(segment) : std::nullopt };
        armedOne = armedOne || isTarget;
        field.displays.append(display);
    }
    return field;
}

} // namespace Quillora
