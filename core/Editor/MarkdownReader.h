#pragma once

// Turns a note's Markdown into a NoteDocument, recording for every block the exact source it came
// from. Reading never fails.

#include "Editor/NoteDocument.h"

namespace Quillora::MarkdownReader {

NoteDocument read(const QString &text);

// True when `markdown`, read by itself, yields exactly one block that matches `block` (kind,
// quote depth, checkbox, whether it is in a list) with content equal to normalise(runs).
//
// `definitions` are the note's link reference definitions, read after the markdown (they decide
// whether brackets make a link); they must come back as `definitionBlocks` verbatim blocks.
bool reparses(const QString &markdown, const Block &block, const InlineRuns &runs,
              const QString &definitions = {}, qsizetype definitionBlocks = 0);

} // namespace Quillora::MarkdownReader
