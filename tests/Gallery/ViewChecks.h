#pragma once

#include "Interface/InterfaceLocale.h"

#include <QtCore/QStringList>
#include <QtGui/QImage>

class QWidget;

namespace Quillora::Gallery {

// Checks that catch the same faults in every view at once. Each returns one line per fault,
// naming the widget (its object name or class, and its text) and what is wrong.

// Every control the keyboard can reach has a name for assistive technology.
QStringList unnamedFocusableControls(QWidget *root);
// No label's text is cut short at the size it was laid out at.
QStringList elidedLabels(QWidget *root);
// Every label's text stands out from the ground it is drawn on in `render` (the root grabbed at
// 1×): a contrast ratio of at least 4.5, or 3 for large text.
QStringList lowContrastLabels(QWidget *root, const QImage &render);
// No widget lies, even partly, outside its parent (where it would be cut off); the contents of
// scroll areas are exempt.
QStringList widgetsOutsideTheirParent(QWidget *root);

// No name a screen reader says, of a widget or of a painted list's row, carries Markdown's marks.
QStringList markdownInNames(QWidget *root);

// Every text a label, a button or a field shows is a text of `locale`'s string table, or one of
// `ownWords` (the user's own data: a name, an address).
QStringList textsOutsideTheTables(QWidget *root, InterfaceLocale locale,
                                  const QStringList &ownWords);

// All five.
QStringList viewFaults(QWidget *root, const QImage &render);

// The contrast ratio of two opaque colours.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace Quillora::Gallery
