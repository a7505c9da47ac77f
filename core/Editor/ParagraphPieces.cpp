#include "Editor/ParagraphPieces.h"

#include <algorithm>
#include <utility>

namespace Quillora::ParagraphPieces {

namespace {

bool isBody(const Block &block)
{
    return block.kind().is(BlockKind::Case::paragraph) && block.listPath().isEmpty()
        && block.quoteDepth() == 0 && !block.checkbox();
}

// Where a piece may end in `text` at or after `from`: after a space that the next character does
// not combine with, so both the word and the character stay whole. The text's end when there is
// none.
qsizetype cutAfter(QStringView text, qsizetype from)
{
    for (qsizetype at = std::max<qsizetype>(from, 0); at + 1 < text.size(); ++at) {
        if (text[at] != u' ')
            continue;
        const QChar next = text[at + 1];
        if (next.isMark() || next.isLowSurrogate() || next == QChar(0x200D)
            || next.category() == QChar::Other_Format)
            continue;
        return at + 1;
    }
    return text.size();
}

// The runs of one long paragraph cut into pieces' runs of about `size` units each.
QList<InlineRuns> cut(const InlineRuns &runs, qsizetype size)
{
    QList<InlineRuns> pieces(1);
    qsizetype filled = 0;
    for (const InlineRun &run : runs) {
        qsizetype at = 0;
        while (at < run.text.size()) {
            const qsizetype end = cutAfter(run.text, at + std::max<qsizetype>(size - filled, 0));
            InlineRun part = run;
            part.text = run.text.mid(at, end - at);
            filled += part.text.size();
            pieces.last().append(std::move(part));
            at = end;
            // A run that ends in the middle of a word goes on in the next one: no cut there.
            if (end < run.text.size() || (filled >= size && run.text.endsWith(u' '))) {
                pieces.append(InlineRuns());
                filled = 0;
            }
        }
    }
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

qsizetype units(const Block &block)
{
    qsizetype count = 0;
    for (const InlineRun &run : block.content())
        count += run.text.size();
    return count;
}

} // namespace

NoteDocument pieced(NoteDocument document, qsizetype size, qsizetype from)
{
    size = std::max<qsizetype>(size, 1);
    // Pieces run from `size` to twice that: a piece grown past it by typing is cut again. A
    // paragraph not held as pieces is cut only once it is long enough to need them.
    const QList<Block> &all = document.blocks;
    const auto isLong = [&](qsizetype k) {
        const Block &block = all.at(k);
        if (!isBody(block))
            return false;
        const bool inPieces
            = block.isPiece() || (k + 1 < all.size() && joins(block, all.at(k + 1)));
        return units(block) > std::max(2 * size, inPieces ? 0 : from);
    };
    bool any = false;
    for (qsizetype k = 0; k < all.size() && !any; ++k)
        any = isLong(k);
    if (!any)
        return document;
    QList<Block> blocks;
    blocks.reserve(document.blocks.size());
    for (qsizetype k = 0; k < all.size(); ++k) {
        const Block &block = all.at(k);
        const QList<InlineRuns> pieces
            = isLong(k) ? cut(block.content(), size) : QList<InlineRuns>();
        if (pieces.size() < 2) {
            blocks.append(block);
            continue;
        }
        // The first keeps the paragraph's identity and reading (the block after the paragraph
        // was read after it), and stays a piece when it was one.
        blocks.append(block.settingContent(pieces.first()));
        for (qsizetype k = 1; k < pieces.size(); ++k)
            blocks.append(Block(BlockKind::paragraph(), pieces.at(k), {}, 0, std::nullopt,
                                std::nullopt, true, false)
                              .settingPiece(true));
    }
    document.blocks = std::move(blocks);
    return document;
}

bool joins(const Block &before, const Block &piece)
{
    return piece.isPiece() && isBody(piece) && isBody(before);
}

bool wordAcross(const Block &before)
{
    const InlineRuns &runs = before.content();
    return !runs.isEmpty() && !runs.last().text.endsWith(u' ');
}

bool joinsPrevious(const NoteDocument &document, qsizetype index)
{
    if (index <= 0 || index >= document.blocks.size())
        return false;
    return joins(document.blocks.at(index - 1), document.blocks.at(index));
}

bool joinsNext(const NoteDocument &document, qsizetype index)
{
    return joinsPrevious(document, index + 1);
}

NoteDocument joined(const NoteDocument &document)
{
    if (!isPieced(document))
        return document;
    NoteDocument whole = document;
    whole.blocks.clear();
    whole.blocks.reserve(document.blocks.size());
    for (qsizetype i = 0; i < document.blocks.size();) {
        qsizetype end = i + 1;
        while (joinsPrevious(document, end))
            ++end;
        const Block &first = document.blocks.at(i);
        if (end == i + 1) {
            whole.blocks.append(first.isPiece() ? first.settingPiece(false) : first);
        } else {
            InlineRuns runs;
            for (qsizetype k = i; k < end; ++k)
                runs += document.blocks.at(k).content();
            whole.blocks.append(first.settingPiece(false).settingContent(runs));
        }
        i = end;
    }
    return whole;
}

DocumentPosition located(const NoteDocument &document, DocumentPosition position)
{
    const auto index = document.index(position.block);
    if (!index)
        return position;
    qsizetype i = *index;
    std::int64_t offset = position.offset;
    for (;;) {
        const qsizetype count = document.blocks.at(i).characterCount();
        if (offset <= count || !joinsPrevious(document, i + 1))
            return DocumentPosition(document.blocks.at(i).id(), offset);
        offset -= count;
        ++i;
    }
}

std::pair<NoteDocument, DocumentRange> joinedAround(const NoteDocument &document,
                                                    const DocumentRange &range)
{
    const auto a = document.index(range.lowerBound.block);
    const auto b = document.index(range.upperBound.block);
    if (!a || !b)
        return { document, range };
    qsizetype first = std::min(*a, *b);
    qsizetype last = std::max(*a, *b);
    while (joinsPrevious(document, first))
        --first;
    while (joinsNext(document, last))
        ++last;
    bool any = false;
    for (qsizetype k = first; k <= last && !any; ++k)
        any = document.blocks.at(k).isPiece();
    if (!any)
        return { document, range };
    // A place in a piece is the same character counted from the start of its paragraph.
    const auto counted = [&](const DocumentPosition &at) {
        qsizetype k = *document.index(at.block, first);
        std::int64_t offset = at.offset;
        while (joinsPrevious(document, k)) {
            --k;
            offset += document.blocks.at(k).characterCount();
        }
        return DocumentPosition(document.blocks.at(k).id(), offset);
    };
    const DocumentRange joinedRange(counted(range.lowerBound), counted(range.upperBound));
    NoteDocument part;
    part.blocks = document.blocks.mid(first, last - first + 1);
    NoteDocument whole = document;
    whole.blocks.remove(first, last - first + 1);
    const QList<Block> made = joined(part).blocks;
    for (qsizetype k = 0; k < made.size(); ++k)
        whole.blocks.insert(first + k, made.at(k));
    return { std::move(whole), joinedRange };
}

bool isPieced(const NoteDocument &document)
{
    return std::any_of(document.blocks.cbegin(), document.blocks.cend(),
                       [](const Block &block) { return block.isPiece(); });
}

} // namespace Quillora::ParagraphPieces
