#pragma once

#include <QtGui/QIcon>
#include <QtGui/QImage>

class QPainter;

namespace Quillora::MenuBarGlyph {

enum class Variant { Ready, Unready, ReadyWithUpdate, UnreadyWithUpdate };

inline constexpr double side = 18;

// The status item's glyph, a rounded square with a wave through it: filled with the wave cut out
// when ready, outlined with the wave drawn in otherwise; a dot in the upper right corner, in a
// clear ring, while an update is available. Drawn in black at the given scale (only coverage
// counts: the tray colours it).
QImage image(Variant variant, double scale);
// The glyph as the tray shows it: a Linux panel draws an icon as it is, light or dark, so the
// glyph is light with a dark rim around every stroke, legible on either panel.
QImage trayImage(Variant variant, double scale);
// The four variants as tray icons, sharp at 1× and 2×.
QIcon icon(Variant variant);
// Draws the glyph in `color` into `rect` (the wordmark uses it as the logo mark).
void paint(QPainter &p, const QRectF &rect, bool filled, bool badged, const QColor &color);

} // namespace Quillora::MenuBarGlyph
