/*
 * Derives the look of a page from blocks and runs, keeping no state between calls, so they may
 * come in any order. A paragraph is first sorted into list item, quote or plain, and fonts, ink
 * and spacing build on that. Spacing also depends on the blocks on either side, so it takes the
 * whole document and an index instead of one block.
 */
#include "Editor/DocumentRenderer.h"

#include <cmath>

namespace Quillora::DocumentRenderer {

namespace {

// A list item inside a quote does not count here: the list path wins, so it is spaced and styled
// as a list item.
bool isQuoteParagraph(const Block &block)
{
    return block.kind().is(BlockKind::Case::paragraph) && block.listPath().isEmpty()
        && block.quoteDepth() > 0;
}

bool isListParagraph(const Block &block)
{
    return block.kind().is(BlockKind::Case::paragraph) && !block.listPath().isEmpty();
}

// Plain paragraphs, headings and breaks never continue, so each one starts and ends its own group.
bool continues(const Block &block, const Block &neighbour)
{
    switch (block.kind().kind) {
    case BlockKind::Case::codeBlock:
        return neighbour.kind().is(BlockKind::Case::codeBlock);
    case BlockKind::Case::verbatim:
        return neighbour.kind().is(BlockKind::Case::verbatim);
    case BlockKind::Case::paragraph:
        if (isListParagraph(block))
            return isListParagraph(neighbour);
        if (isQuoteParagraph(block))
            return isQuoteParagraph(neighbour);
        return false;
    case BlockKind::Case::heading:
    case BlockKind::Case::thematicBreak:
        return false;
    }
    return false;
}

} // namespace

FontSpec font(const InlineRun &run, const Block &block, const DocumentStep &step)
{
    FontSpec spec;
    const BlockKind &kind = block.kind();
    // Code is tested before heading, so inline code in a heading gets the monospaced size and no
    // semibold.
    if (kind.is(BlockKind::Case::codeBlock) || run.style.contains(InlineStyle::code)) {
        spec.monospaced = true;
        spec.size = step.monoSize();
    } else if (kind.is(BlockKind::Case::heading)) {
        spec.size = step.headingSize(kind.headingLevel);
        spec.semibold = true;
    } else {
        spec.size = step.size;
        spec.semibold = run.style.contains(InlineStyle::bold);
    }
    // Set after the branches, so code inside a quote is italic as well as monospaced.
    spec.italic = run.style.contains(InlineStyle::italic) || isQuoteParagraph(block);
    return spec;
}

double luminance(const InlineRun &run, const Block &block)
{
    switch (block.kind().kind) {
    case BlockKind::Case::heading:
        return DocumentPalette::heading;
    case BlockKind::Case::codeBlock:
    case BlockKind::Case::verbatim:
        return DocumentPalette::codeBlock;
    case BlockKind::Case::paragraph:
        if (isQuoteParagraph(block))
            return DocumentPalette::quote;
        break;
    case BlockKind::Case::thematicBreak:
        break;
    }
    // Bold is shown by darker or lighter ink too, but only here: quotes, headings and code have
    // already returned their own value.
    return run.style.contains(InlineStyle::bold) ? DocumentPalette::heading
                                                 : DocumentPalette::prose;
}

ParagraphSpec paragraphSpec(qsizetype index, const NoteDocument &document, const DocumentStep &step)
{
    if (index < 0 || index >= document.blocks.size())
        return ParagraphMetrics::spec(BlockRole { BlockRole::Case::body, 0 }, step, true, true,
                                      std::nullopt, 0);
    const Block &block = document.blocks.at(index);
    const bool start = index == 0 || !continues(block, document.blocks.at(index - 1));
    const bool end
        = index + 1 >= document.blocks.size() || !continues(block, document.blocks.at(index + 1));
    const ListPath &path = block.listPath();
    const std::optional<ListKind> kind
        = path.isEmpty() ? std::nullopt : std::optional<ListKind>(path.last().kind);
    // The depth counts from 0 for a top-level item; a block outside any list passes -1 together
    // with an empty kind.
    return ParagraphMetrics::spec(block.role(), step, start, end, kind,
                                  std::int64_t(path.size()) - 1);
}

std::optional<QString> marker(const Block &block)
{
    // A checkbox replaces the bullet or number of its item.
    if (const auto checked = block.checkbox())
        return *checked ? QStringLiteral("☑") : QStringLiteral("☐");
    const ListPath &path = block.listPath();
    if (path.isEmpty())
        return std::nullopt;
    if (path.last().kind == ListKind::bulleted)
        return path.size() == 1 ? QStringLiteral("•") : QStringLiteral("–");
    return QString::number(path.last().number) + QLatin1Char('.');
}

QList<TextRange> paragraphRanges(QStringView text)
{
    QList<TextRange> ranges;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar(0x2029)) {
            ranges.append({ start, i - start });
            // "\r\n" is one terminator: "a\r\nb" gives {0, 1} and {3, 1}. Without the extra step
            // the "\n" would add an empty paragraph.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // "a\n" gives {0, 1} and then {2, 0}, while an empty text gives no range at all.
    if (start < n)
        ranges.append({ start, n - start });
    else if (n > 0)
        ranges.append({ n, 0 });
    return ranges;
}

} // namespace Quillora::DocumentRenderer
