#pragma once

#include <QtCore/QStringView>

class QWidget;

namespace Quillora::Look {

// Shows the interface text of `key` (a static key of the string tables) on `widget` now and after
// every change of language: a button's or a label's text, a field's placeholder, and its
// accessible name where it has one. A button drawn as a symbol, without a text of its own, is
// named by the text alone.
void keyedText(QWidget *widget, QStringView key);

} // namespace Quillora::Look
