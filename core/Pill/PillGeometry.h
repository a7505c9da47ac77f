/*
 * Fixes the pill's measurements and declares the functions that turn them, together with a pill
 * state and a docked edge, into rectangles, hit zones and a panel position. Several constants are
 * sums of others but are written out as plain numbers, so a change to one must be carried to its
 * partners by hand. The functions take all they need as arguments and share no changing state.
 */
#pragma once

#include "Pill/PillState.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// The screen edge the pill is docked to. Bottom and top lie along x, left and right along y.
enum class PillEdge { bottom, top, left, right };

// nearestEdge() picks from this array by index, so the order must stay in step with its list of
// distances.
inline constexpr std::array<PillEdge, 4> allPillEdges
    = { PillEdge::bottom, PillEdge::top, PillEdge::left, PillEdge::right };

QString pillEdgeName(PillEdge edge);
// Exact raw values only: "Bottom" is no edge.
std::optional<PillEdge> pillEdgeFromName(QStringView name);
inline bool isHorizontal(PillEdge edge)
{
    return edge == PillEdge::bottom || edge == PillEdge::top;
}

// What a point of the panel hits.
enum class PillZone { microphone, notebook, language, settings, none };

// The pill's measurements. Rectangles are in the panel's own coordinates (origin top-left,
// y downward) except panelFrame() and nearestEdge(), which work in screen coordinates with y
// upward.
namespace PillGeometry {

// The same for every state, so the window need not be resized as the body grows: a live body with
// its notebook end stops at 25.5 + 157 + 24 = 206.5.
inline constexpr double panelLength = 232;
inline constexpr double panelDepth = 56;
// Measured along the docked edge, so on the left and right it is used as y.
inline constexpr double pillInsetX = 25.5;
inline constexpr double depth = 28;
inline constexpr double wallStandoff = 6;
// The channel's start, its width and the trailing inset: 31 + 20 + 6 = 57.
inline constexpr double idleLength = 57;
// The same sum with the live channel: 31 + 120 + 6 = 157.
inline constexpr double liveLength = 157;
// Half of `depth`, which makes the ends half circles.
inline constexpr double cornerRadius = 14;
inline constexpr double keyDiameter = 22;
// What the key leaves to the body's side: 14 - 22 / 2 = 3.
inline constexpr double keyClearance = 3;
inline constexpr double keyChannelGap = 6;
inline constexpr double trailingInset = 6;
inline constexpr double idleChannelWidth = 20;
inline constexpr double liveChannelWidth = 120;
// With the inset of 2 above and below this fills the depth: 2 + 24 + 2 = 28.
inline constexpr double ribbonCanvasHeight = 24;
inline constexpr double ribbonCanvasInsetY = 2;
// The channel begins after the key: 3 + 22 + 6 = 31.
inline constexpr double ribbonCanvasInsetX = 31;
// Relative to the body's corner. Both values equal cornerRadius, so the key shares its centre with
// the end arc.
inline constexpr QPointF keyCenter { 14, 14 };
inline constexpr double inkMidlineY = 14;
inline constexpr QPointF glyphOpticalCenter { 14, 13.75 };
inline constexpr double glyphBox = 12;
inline constexpr double glyphStroke = 1.3;
inline constexpr double glyphStrokeIncreasedContrast = 1.5;
inline constexpr double lockRingRadius = 12;
inline constexpr double keyHoverScale = 1.06;
inline constexpr double keyPressedScale = 0.96;
inline constexpr double liftScale = 1.04;
inline constexpr double haloRadius = 16;
inline constexpr double haloRadiusLifted = 20;
inline constexpr double haloRadiusDragging = 22;
inline constexpr double contactRadius = 3;
inline constexpr double contactRadiusLifted = 5;
inline constexpr double contactOffset = 1;
inline constexpr double contactOffsetLifted = 2;
inline constexpr double notebookEndWidth = 24;
// The idle body and the notebook end together: 57 + 24 = 81.
inline constexpr double idleLengthWithNotebook = 81;
inline constexpr double languageChipWidth = 32;
inline constexpr double settingsGearWidth = 26;
inline constexpr double autoHidingDockInset = 4;
inline constexpr double proximityRadius = 140;
inline constexpr double proximityDelay = 6.0;
inline constexpr double dimmedOpacity = 0.62;

// One bar of the notebook mark. The bars start 3 apart and are 1.5 high, so the gaps are 1.5 and
// the whole mark is 12 wide and 7.5 high.
struct NotebookRule {
    double y, width, height;
};
inline constexpr std::array<NotebookRule, 3> notebookMarkRules
    = { NotebookRule { 0, 12, 1.5 }, NotebookRule { 3, 8, 1.5 }, NotebookRule { 6, 10, 1.5 } };

// No default for `incoming` here, unlike the rectangle functions below.
double length(const PillState &state, double incoming);
double channelWidth(const PillState &state);
QRectF ribbonRect(const PillState &state);
QSizeF panelSize(PillEdge edge);
double rotation(PillEdge edge);
QSizeF glyphOpticalLift(PillEdge edge);
double keyScale(bool isPressed, bool isHovered);
double keyArcClearance(double scale);

// The body rectangle; an error keeps `incoming` as its length (the length it was drawn at).
QRectF pillRect(const PillState &state, PillEdge edge, double incoming = liveLength);
// For an error, pass the same `incoming` to this and the companion rectangles as to pillRect();
// otherwise they are placed for a 157-point body.
QPointF pillCentre(const PillState &state, PillEdge edge, double incoming = liveLength);
QRectF notebookEndRect(const PillState &state, PillEdge edge, double incoming = liveLength);
QRectF languageChipRect(const PillState &state, PillEdge edge, double incoming = liveLength);
QRectF settingsGearRect(const PillState &state, PillEdge edge, double incoming = liveLength);

bool showsNotebookEnd(const PillState &state, bool isNoteTarget, bool isDragging);
bool showsLanguageChip(const PillState &state, bool isDragging);
bool showsSettingsGear(const PillState &state, bool isDragging);

QPointF liftAnchor(PillEdge edge);
QRectF lifted(const QRectF &rect, PillEdge edge, double scale);

// Tests the body alone; the overload with three flags also counts the notebook end and the
// language chip. The flags are all plain bools, so a swapped pair still compiles.
bool contains(QPointF panelPoint, const PillState &state, PillEdge edge, bool isLifted);
bool contains(QPointF panelPoint, const PillState &state, PillEdge edge, bool notebookEndRevealed,
              bool languageChipRevealed, bool isLifted);
PillZone hitZone(QPointF panelPoint, const PillState &state, PillEdge edge,
                 bool notebookEndRevealed, bool languageChipRevealed, bool settingsGearRevealed,
                 bool isLifted);

// Screen coordinates, y upward.
QRectF panelFrame(PillEdge edge, const QRectF &screenFrame, const QRectF &visibleFrame,
                  bool dockAutoHides);
PillEdge nearestEdge(QPointF point, const QRectF &rect);

} // namespace PillGeometry

} // namespace Quillora
