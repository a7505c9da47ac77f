#pragma once

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtGui/QPainter>

namespace Quillora::Icons {

// Whether the kit has a drawing for this symbol name ("xmark", "chevron.left", …).
bool has(const QString &symbol);
// The symbol drawn in `color`, `size` points square, sharp at the device pixel ratio.
QPixmap pixmap(const QString &symbol, double size, const QColor &color, double devicePixelRatio);
// Draws the symbol centred in `rect` at `size` points; an unknown symbol draws nothing.
void draw(QPainter &p, const QRectF &rect, const QString &symbol, double size, const QColor &color);

} // namespace Quillora::Icons
