#pragma once

// What Return does in a block and what Backspace does at a block's very start: continue or end
// lists, keep quotes going, add lines to a code block and leave it, split paragraphs.

#include "Editor/NoteDocument.h"

#include <optional>

namespace Quillora::ListReturn {

enum class Outcome { split, continueList, endList, lineInBlock, leaveBlock };
QString toString(Outcome outcome);

struct Result final {
    NoteDocument document;
    DocumentPosition caret;
};

Outcome onReturn(const Block &block, std::int64_t caret);
std::optional<Outcome> onBackspaceAtStart(const Block &block);
std::optional<Result> apply(Outcome outcome, const NoteDocument &document,
                            const DocumentPosition &position);

// The list path of the item that follows: an ordered innermost level counts on by one.
ListPath renumbered(const ListPath &path);
InlineRuns trimmingTrailingSpaces(const InlineRuns &runs);
InlineRuns trimmingLeadingSpaces(const InlineRuns &runs);

} // namespace Quillora::ListReturn
