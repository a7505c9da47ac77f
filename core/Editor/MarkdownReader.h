#pragma once

// Turns a note's Markdown into a NoteDocument, recording for every block the exact source it came
// from. Reading never fails.

#include "Editor/NoteDocument.h"

namespace Quillora::MarkdownReader {

NoteDocument read(const QString &text);

// True when `markdown`, read by itself, yields exactly one block that matches `block` (kind,
// quote depth, checkbox, whether it is in a list) with content equal to normalise(runs).
bool reparses(const QString &markdown, const Block &block, const InlineRuns &runs);

} // namespace Quillora::MarkdownReader
