#pragma once

#include "Pill/DockPlacement.h"
#include "Pill/PillState.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <array>
#include <optional>

// The picture shown while the pill is dragged: four thin rails along every display's visible
// area, a scrim behind them and one armed segment where the pill's body would land if dropped
// now. Global screen coordinates with y upward, as in DockPlacement.h.
namespace Quillora {

// The two accessibility display options that change the field's opacities.
struct DropFieldAppearance {
    bool reduceTransparency = false;
    bool increaseContrast = false;

    static DropFieldAppearance standard() { return {}; }
    bool operator==(const DropFieldAppearance &other) const = default;
};

namespace DropFieldMetrics {
inline constexpr double railThickness = 2;
inline constexpr double railUnderlayDepth = 4;
inline constexpr double armedUnderlayDepth = 6;
inline constexpr double railUnderlayBlur = 5;
inline constexpr double armedUnderlayBlur = 6;
inline constexpr double appearDelay = 0.06;
inline constexpr double appearDuration = 0.14;
inline constexpr double disappearDuration = 0.12;
inline constexpr double armedReleaseHold = 0.09;
inline constexpr double armedReleaseFade = 0.2;
inline constexpr double armedCrossFade = 0.1;
inline constexpr double scrim = 0.34;
inline constexpr double scrimIncreasedContrast = 0.5;
inline constexpr double railRest = 0.18;
inline constexpr double railArmedHost = 0.22;
inline constexpr double railRestReduceTransparency = 0.28;
inline constexpr double railRestIncreasedContrast = 0.28;
inline constexpr double railUnderlay = 0.35;
inline constexpr double armedUnderlay = 0.55;
inline constexpr double armedRule = 0.85;
inline constexpr double armedRuleIncreasedContrast = 1.0;
inline constexpr double armedRuleReduceTransparency = 1.0;
} // namespace DropFieldMetrics

struct DropField {
    struct Rail {
        PillEdge edge = PillEdge::bottom;
        QRectF rect;
        bool isArmedHost = false;
        bool operator==(const Rail &other) const = default;
    };

    struct ArmedSegment {
        QString screenID;
        PillEdge edge = PillEdge::bottom;
        QRectF rect; // the stretch of the rail the pill's body will cover
        DockPlacement placement; // what a drop now would record
        bool operator==(const ArmedSegment &other) const = default;
    };

    struct Display {
        QString screenID;
        QRectF frame; // the whole display
        std::array<Rail, 4> rails; // bottom, top, left, right
        std::optional<ArmedSegment> armed;
        bool operator==(const Display &other) const = default;
    };

    QList<Display> displays; // in the order of the screens given to resolve()
    double scrimAlpha = DropFieldMetrics::scrim;
    double railRestAlpha = DropFieldMetrics::railRest;
    double railArmedHostAlpha = DropFieldMetrics::railArmedHost;
    double armedRuleAlpha = DropFieldMetrics::armedRule;

    bool operator==(const DropField &other) const = default;

    // The first display's armed segment; at most one display has one.
    std::optional<ArmedSegment> armed() const;

    // The field for a dragged panel whose frame is `panelFrame`. No screens give an empty field.
    static DropField resolve(const QRectF &panelFrame, const PillState &state,
                             const QList<DockScreen> &screens, bool dockAutoHides,
                             DropFieldAppearance appearance);
    // The four rails inside a display's visible frame; the vertical ones stop short of the
    // horizontal ones so the corners never overlap.
    static std::array<Rail, 4> rails(const DockScreen &screen, std::optional<PillEdge> armedEdge);
};

} // namespace Quillora
