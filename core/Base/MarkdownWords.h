#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace Quillora::Text {

// One line of a note's Markdown as a screen reader should say it: the marks of emphasis, strong,
// strike-through and code dropped (also a stray one left where the line was cut short), a link or
// an image said by its words alone, the mark of a heading, a quote or a list item at the start
// dropped, an escaped character said as itself. Plain text comes back unchanged, underscores
// inside a word and a lone star between spaces included.
QString withoutMarkdown(QStringView line);

} // namespace Quillora::Text
