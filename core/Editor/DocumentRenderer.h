#pragma once

// What a note looks like on the page, decided without any text system: the font of each run,
// the ink opacity of each run, the paragraph geometry of each block with its neighbour rule, the
// marker drawn beside a list or checkbox item, and the paragraphs of a page's text. The page
// editor turns these into its own formats.

#include "Editor/NoteDocument.h"
#include "Editor/PageScale.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora::DocumentRenderer {

struct FontSpec final {
    bool monospaced = false;
    double size = 17;
    bool semibold = false;
    bool italic = false;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// The opacity of a link's underline.
inline constexpr double linkUnderline = DocumentPalette::syntaxAtRest;

FontSpec font(const InlineRun &run, const Block &block, const DocumentStep &step);
double luminance(const InlineRun &run, const Block &block);
// The geometry of block `index`: spacing before a group of continuing blocks (list items, quote
// lines, code, verbatim) and after it, none between them. Outside the document: a body
// paragraph.
ParagraphSpec paragraphSpec(qsizetype index, const NoteDocument &document,
                            const DocumentStep &step);
// "☑", "☐", "•", "–" or "12." before a list or checkbox item; none elsewhere.
std::optional<QString> marker(const Block &block);

struct TextRange final {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRange &, const TextRange &) = default;
};
// One range per paragraph, without its terminator ("\n", "\r", "\r\n" or U+2029; U+2028 stays
// inside); a text ending in a terminator has an empty last paragraph.
QList<TextRange> paragraphRanges(QStringView text);

} // namespace Quillora::DocumentRenderer
