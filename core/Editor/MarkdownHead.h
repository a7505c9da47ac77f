#pragma once

// The head of a long note: the part of its Markdown that, read by itself, shows what the whole
// note shows at its top, so a page can show it while the whole note is still being read.

#include <QtCore/QStringView>

namespace Quillora::MarkdownHead {

// Where to cut `markdown` so that its head holds at least `atLeast` characters: after the first
// line that ends past them, or failing a line within as many again, after a space. 0 when the
// note has no head worth showing apart: it is not much longer than `atLeast`, or text past the cut
// could change what comes before it (a link reference or footnote definition decides whether
// brackets above it make a link).
qsizetype length(QStringView markdown, qsizetype atLeast);

} // namespace Quillora::MarkdownHead
