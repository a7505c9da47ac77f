#pragma once

// How a note's blocks look in the page text view: the character and paragraph formats of the
// runs of each block at a type-size step, and the two properties every character carries so the
// page can be read back into blocks (the identity of its block and the inline style of its run).
// The page's plain text is exactly the text of the document's DocumentTextMap: block texts joined
// by paragraph breaks.

#include "Editor/NoteDocument.h"

#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCharFormat>

class QTextCursor;

namespace Quillora::PageText {

// The id of the character's block (BlockID::value, as qulonglong).
inline constexpr int blockProperty = QTextFormat::UserProperty + 1;
// The raw InlineStyle of the character's run (0 for separators and plain text).
inline constexpr int inlineProperty = QTextFormat::UserProperty + 2;

struct Step final {
    double size = 17; // body font size, points
    double leading = 28; // body line height, points
};
// One of the four steps; any index is held to 0…3.
Step step(int index);

QTextBlockFormat paragraphFormat(const Block &block, int stepIndex);
QTextCharFormat attributes(const InlineRun &run, const Block &block, int stepIndex);
// Unformatted body text, for a place that belongs to no block.
QTextCharFormat bodyAttributes(int stepIndex);

// The block id a character format carries, if any.
std::optional<BlockID> blockOf(const QTextCharFormat &format);

// Replaces the whole text of the cursor's document with the page of `document`.
void render(QTextCursor &cursor, const NoteDocument &document, int stepIndex);
// Replaces the cursor's selection with the runs of `block` (no separator), inside whatever edit
// block the caller has open.
void renderContent(QTextCursor &cursor, const Block &block, int stepIndex);

} // namespace Quillora::PageText
