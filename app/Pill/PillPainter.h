#pragma once

#include "Kit/DesktopSettings.h"
#include "Pill/PillPalette.h"

#include <QtGui/QColor>
#include <QtGui/QPainterPath>

class QPainter;

namespace Quillora {

class PillViewModel;
class PillState;
class RibbonModel;

// Draws the pill in the panel's own coordinates (origin top-left, y downward). Pure drawing:
// everything comes from the model, the display options and the time `now` (seconds since
// 2001-01-01 UTC), so the gallery renders exactly what the panel shows.
namespace PillPainter {

QColor color(const InkColor &ink, double alpha = 1.0);

QPainterPath micGlyph(const QRectF &r);
QPainterPath micSlash(const QRectF &r);

// The body's drawn length: its own length plus the companions that are shown.
double drawnLength(const PillViewModel &model);

void paint(QPainter &p, const PillViewModel &model, const DisplayOptions &access, double now);

// The meter's bars, in the canvas's own coordinates (w × h).
void paintMeter(QPainter &p, const RibbonModel &ribbon, const PillState &state,
                const DisplayOptions &access, double phaseStart, bool isDragging, double w,
                double h, double now);

} // namespace PillPainter

} // namespace Quillora
