#pragma once

#include "Usage/UsageSummary.h"

#include <QtCore/QLocale>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>

namespace Quillora::UsageHeatmap {

// The grid's measures: 13-point squares 4 points apart, so cells repeat every 17 points.
inline constexpr double cellSide = 13;
inline constexpr double cellGap = 4;
inline constexpr double pitch = cellSide + cellGap;

// The grid of `columns` week columns of 7 days: 12 weeks make 200 × 115 points.
double gridWidth(int columns);
double gridHeight();

// The look of a shade step: the mark ink's opacity for the fill (0: none), whether the edge is
// the hairline, the inset inside the 13-point frame and the corner radius.
struct Step {
    double fillOpacity;
    bool hairlineEdge;
    double inset;
    double radius;
    friend bool operator==(const Step &, const Step &) = default;
};
Step ramp(int step);

// The cell under a point of the grid (a point in the gap after a square belongs to it); none
// outside the columns and rows there are.
std::optional<UsageCell> cellAt(QPointF point, const QList<QList<UsageCell>> &columns);

// "Tuesday, March 4: 1,234 words", or "…: nothing", in the locale's order of day and month and
// its digit grouping.
QString readout(const UsageCell &cell, const QLocale &locale);
// The whole map's one accessible label.
QString accessibleLabel(int weeks);

} // namespace Quillora::UsageHeatmap
