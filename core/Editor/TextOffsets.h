#pragma once

// Offsets across the page's two ways of counting: the note document counts characters (extended
// grapheme clusters), the text view UTF-16 units.

#include <QtCore/QStringView>

namespace Quillora::TextOffsets {

// The number of characters that begin before UTF-16 offset `utf16` of `text`. An offset inside
// a character (between the halves of a surrogate pair, within a composed sequence; the
// accessibility interface may set the caret there) counts that character: it rounds up to the
// character's end. 0 below 1; the count of characters at or beyond the end.
qsizetype characterOffset(QStringView text, qsizetype utf16);

} // namespace Quillora::TextOffsets
