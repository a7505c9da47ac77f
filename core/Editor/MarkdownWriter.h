#pragma once

// Writes a NoteDocument back as Markdown: untouched blocks as the exact bytes they were read
// from, text-edited blocks inside their recorded syntax, everything else in the canonical form.
// Writing never fails.

#include "Editor/NoteDocument.h"

namespace Quillora::MarkdownWriter {

QString write(const NoteDocument &document);

// Length of the longest line of `code` (split at U+2028) that is only a run of `fence`
// characters after leading spaces, followed by nothing but spaces; 0 when there is none.
qsizetype longestClosingFenceRun(const QString &code, QChar fence);

} // namespace Quillora::MarkdownWriter
