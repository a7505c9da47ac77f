#pragma once

// The Markdown writer's parts shared by its source files: a few readings of recorded syntax, the
// writing of one block afresh, and what decides the bytes written between two blocks. Internal to
// the writer.

#include "Editor/NoteDocument.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <functional>
#include <optional>

namespace Quillora::MarkdownWriter {

namespace Syntax {

// The list markers on one recorded line of container syntax ("> - ", "  1) "), innermost last.
struct MarkerScan {
    bool hasMarker = false;
    QChar last; // bullet character or the delimiter after a number
    std::int64_t number = 0; // of the last marker, when it is ordered
    qsizetype markerEnd = 0; // just past the last marker and the white space after it
    int quotes = 0;
};

// The recorded text with every lone CR made an LF, one unit for one.
QString lineFeeds(const QString &text);
// The line end written between generated lines.
QString lineEndingOf(const NoteDocument &document);
bool hasNoText(const Block &block);
bool readAsIndentedCode(const Block &block);
MarkerScan scanContainerLine(QStringView line);
// The recorded line on which a block's own syntax begins.
QString recordedMarkerLine(const Block &block);
// The bullet character or number delimiter to write for a block's innermost list level; none for
// the canonical "-" or ".".
std::optional<QChar> listMarker(const NoteDocument &document, qsizetype index);

} // namespace Syntax

// The note's link reference definitions: whether brackets in regenerated text make a link
// depends on them, so the read-back check sees them too.
struct Definitions {
    QString text;
    qsizetype blocks = 0;

    static Definitions of(const NoteDocument &document);
};

// Block `index` of `document` written afresh: inside its recorded syntax where that still says
// what the block is, else in the canonical form; `le` ends the lines it generates.
QString writtenBlock(const NoteDocument &document, qsizetype index, const Definitions &definitions,
                     const QString &le);

namespace Splice {

// The recorded body of a paragraph or heading with the runs read replaced by `now`: the
// characters both share keep their bytes and only the changed stretch is written anew. None
// when no such body passes `readsBack`.
std::optional<QString> inlineBody(const QString &body, const InlineRuns &read,
                                  const InlineRuns &now,
                                  const std::function<bool(const QString &)> &readsBack);
// The same for the lines of a code block: changed lines are written with the container syntax
// and indentation of the lines they replace. `indentation` opens a new line of a block whose
// first line's indentation stands in its recorded prefix (an indented code block).
std::optional<QString> codeBody(const QString &body, const QString &read, const QString &now,
                                const QString &indentation, const QString &le,
                                const std::function<bool(const QString &)> &readsBack);

} // namespace Splice

namespace Separation {

bool absorbsFollowingLines(const Block &block);
bool runsToBlankLine(const Block &block);
bool isTable(const Block &block);
bool wouldContinueParagraph(const Block &previous, const Block &block, const QString &recorded);
QString separated(const QString &prefix, const Block &previous, const Block &block,
                  const QString &le);
std::optional<qsizetype> joinCheckStart(const NoteDocument &document, qsizetype index,
                                        qsizetype listStart, qsizetype previousStart);
bool readsAsItsOwnBlock(const QString &written, const Block &block);
bool isDefinitions(const Block &block);
bool isTextAfterDefinitions(const Block &block);
bool hasBlankLine(const QString &recorded);
QString separatedByEmptyQuote(const QString &prefix, int quoteDepth, const QString &le);

} // namespace Separation

} // namespace Quillora::MarkdownWriter
