#pragma once

// How a note's blocks look in the page text view: the character and paragraph formats of the
// runs of each block at a type-size step and appearance, made from the pure decisions of
// DocumentRenderer, and the read-back of a page paragraph into runs.
//
// The page's raw text is the document's DocumentTextMap text with U+2029 between blocks: one
// QTextBlock per block, and QTextBlock k carries block k's id in its user data. The id stays out
// of the block format, so paragraphs that look alike share one format: a long note's thousands of
// paragraphs make a handful of formats, not one each to build, hash, store and free again.
// Characters that would split a QTextBlock (CR, LF, U+2029, U+FDD0, U+FDD1) are shown as one-unit
// stand-ins, so offsets never move, and read back as themselves.

#include "Editor/NoteDocument.h"
#include "Editor/PageScale.h"

#include <QtGui/QColor>
#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCharFormat>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace Quillora::PageText {

// The raw InlineStyle of the character's run (0 for separators and plain text).
inline constexpr int inlineProperty = QTextFormat::UserProperty + 2;
// Set on a paragraph that is a piece of the one before (a long paragraph is held in pieces): the
// layout goes on with its lines where that paragraph's last line ends.
inline constexpr int pieceProperty = QTextFormat::UserProperty + 3;

// The step and appearance a page is drawn at.
struct Look final {
    DocumentStep step = DocumentScale::step(DocumentScale::defaultIndex);
    DocumentPalette::Mode mode = DocumentPalette::Mode::paper;

    friend bool operator==(const Look &, const Look &) = default;
};

QColor ink(DocumentPalette::Mode mode, double opacity);
QColor color(const PageColor &color);

QTextBlockFormat paragraphFormat(qsizetype index, const NoteDocument &document, const Look &look);
QTextCharFormat attributes(const InlineRun &run, const Block &block, const Look &look);
// Unformatted body text, for a place that belongs to no block.
QTextCharFormat bodyAttributes(const Look &look);
// The placeholder of an empty page.
QTextCharFormat placeholderAttributes(const Look &look);
// How wide `text` is when set as one unwrapped line in the desktop's interface font (the page's
// body face) at `size` pixels: what DocumentScale::measuredAdvance measures the measures with.
double lineWidth(const QString &text, double size);
// DocumentScale::measuredAdvance in that font.
std::optional<double> measuredAdvance(double size);

// The block id a paragraph carries, if any. A paragraph Qt split off another carries none.
std::optional<BlockID> blockOf(const QTextBlock &block);
// Gives the paragraph block `index` of `document`: its format (set only when it differs, so an
// unchanged paragraph is not laid out again) and its id.
void setParagraph(QTextCursor &cursor, qsizetype index, const NoteDocument &document,
                  const Look &look);

// Stand-ins for the characters that would split a paragraph, and back.
QString displayed(const QString &text);
QString stored(QStringView text);

// Replaces the whole text of `page` with the page of `document` (an empty page keeps its root
// frame's format).
void render(QTextDocument *page, const NoteDocument &document, const Look &look);
// Replaces the cursor's selection with the runs of `block` (no separator), inside whatever edit
// block the caller has open.
void renderContent(QTextCursor &cursor, const Block &block, const Look &look);
// The runs a page paragraph holds now, normalised.
InlineRuns runs(const QTextBlock &paragraph);

} // namespace Quillora::PageText
