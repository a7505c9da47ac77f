// The page editor's paste, drop and copy: plain text split into paragraphs, Markdown merged in as
// blocks, the selection's excerpt of the document for the clipboard and a drag, and a drag
// within the page moved as one undo step.

#include "app/Notebook/PageEditor.h"

#include "Editor/MarkdownReader.h"

#include <QtGui/QTextCursor>

#include <algorithm>

namespace Quillora {

namespace {

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// Plain text as an editor or a terminal puts it on the clipboard: its paragraphs are separated by
// blank lines, which are no paragraphs of their own (the page would write each as three). The
// first line goes on the caret's paragraph and the last one takes the rest of it: those stay.
QString withoutBlankLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (qsizetype i = lines.size() - 2; i >= 1; --i) {
        if (isBlank(lines.at(i)))
            lines.removeAt(i);
    }
    return lines.join(u'\n');
}

} // namespace

bool PageEditor::insertPlain(const QString &text, EditOrigin origin)
{
    if (!m_view)
        return false;
    const QTextCursor cursor = m_view->textCursor();
    QString lines = normalisedLineEnds(text);
    const auto at = position(cursor.selectionStart());
    const auto index = at ? indexOf(m_view->noteDocument(), at->block) : std::nullopt;
    // Lines pasted into code are lines of that code, blank ones included, as Return makes them
    // there: code copied from the page goes back in as one block.
    if (index && m_view->noteDocument().blocks.at(*index).kind().is(BlockKind::Case::codeBlock))
        lines.replace(u'\n', QChar(lineSeparator));
    else
        lines = withoutBlankLines(lines);
    // The line end after the last line ends that line: at the end of a paragraph it opens no
    // empty one under it.
    const auto end = position(cursor.selectionEnd());
    const auto endIndex = end ? indexOf(m_view->noteDocument(), end->block) : std::nullopt;
    if (lines.size() > 1 && lines.endsWith(u'\n') && endIndex
        && end->offset >= m_view->noteDocument().blocks.at(*endIndex).characterCount())
        lines.chop(1);
    m_coalescing = false;
    const bool done = replace(*m_view, cursor.selectionStart(), cursor.selectionEnd(), lines,
                              origin == EditOrigin::typing ? EditOrigin::paste : origin);
    m_coalescing = false;
    return done;
}

bool PageEditor::insertMarkdown(const QString &text)
{
    if (!m_view)
        return false;
    return insertDocument(MarkdownReader::read(normalisedLineEnds(text)), EditOrigin::paste);
}

std::optional<NoteDocument> PageEditor::selectedExcerpt() const
{
    const auto range = selectedRange();
    if (!m_view || !range || range->isCollapsed())
        return std::nullopt;
    const NoteDocument &document = m_view->noteDocument();
    if (range->isSingleBlock()) {
        const Block *block = document.block(range->lowerBound.block);
        // Code is copied as the characters it is, never as Markdown with escapes.
        if (!block || block->kind().is(BlockKind::Case::codeBlock)
            || block->kind().is(BlockKind::Case::verbatim))
            return std::nullopt;
    }
    NoteDocument excerpt = document.excerpt(range->lowerBound, range->upperBound);
    if (excerpt.blocks.isEmpty())
        return std::nullopt;
    return excerpt;
}

bool PageEditor::insertDocument(const NoteDocument &pasted, EditOrigin origin)
{
    if (!m_view)
        return false;
    const auto range = selectedRange();
    if (!range || !admits(*range, origin, true))
        return false;
    QList<Block> blocks;
    for (const Block &block : pasted.blocks) {
        if (!block.kind().is(BlockKind::Case::verbatim)
            || block.kind().verbatimKind != VerbatimKind::frontMatter)
            blocks.append(block);
    }
    if (blocks.isEmpty())
        return false;
    const NoteDocument &document = m_view->noteDocument();
    const DocumentRange sorted = ordered(document, *range);
    if (blocks.size() == 1 && blocks.first().role().role == BlockRole::Case::body)
        return insertRuns(document, sorted, blocks.first(), origin);
    // Split the page at the selection and put the pasted blocks between the halves.
    auto split = replacingDocument(document, sorted, QStringLiteral("\n"));
    if (!split)
        return false;
    const qsizetype index = *document.index(sorted.lowerBound.block);
    NoteDocument next = *split;
    qsizetype at = index + 1;
    // An empty first half gives its place to the pasted blocks.
    if (next.blocks.at(index).isEmpty() && next.blocks.at(index).isEditable()) {
        next.blocks.remove(index);
        at = index;
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        Block block = blocks.at(i);
        block.setReadAfter(i == 0 ? std::nullopt : std::optional(blocks.at(i - 1).id()));
        next.blocks.insert(at + i, block);
    }
    // The empty rest of a paragraph split at its end is not kept.
    const qsizetype after = at + blocks.size();
    if (after < next.blocks.size() && next.blocks.at(after).isEmpty()
        && !next.blocks.at(after).structureIsOriginal())
        next.blocks.remove(after);
    const Block &last = next.blocks.at(at + blocks.size() - 1);
    m_coalescing = false;
    return commit(next,
                  DocumentRange::collapsedAt(DocumentPosition(last.id(), last.characterCount())),
                  false);
}

bool PageEditor::insertRuns(const NoteDocument &document, const DocumentRange &sorted,
                            const Block &pasted, EditOrigin origin)
{
    const Block *target = document.block(sorted.lowerBound.block);
    // Code and the blocks the page never edits take the characters alone.
    if (!target
        || !(target->kind().is(BlockKind::Case::paragraph)
             || target->kind().is(BlockKind::Case::heading)))
        return insertPlain(pasted.text(), origin);
    std::optional<NoteDocument> next = document;
    if (!sorted.isCollapsed())
        next = replacingDocument(document, sorted, QString());
    if (!next)
        return false;
    const auto index = next->index(sorted.lowerBound.block);
    if (!index)
        return false;
    const Block &block = next->blocks.at(*index);
    const qsizetype at = std::min<qsizetype>(sorted.lowerBound.offset, block.characterCount());
    InlineRuns runs = block.runs(0, at);
    runs += pasted.content();
    runs += block.runs(at, block.characterCount());
    next->replace(*index, block.settingContent(runs));
    m_coalescing = false;
    return commit(
        *next,
        DocumentRange::collapsedAt(DocumentPosition(block.id(), at + pasted.characterCount())),
        false);
}

bool PageEditor::moveText(int from, int to, int at, const std::function<bool()> &insert)
{
    // A dictation's group is never split by a drop.
    if (!m_view || m_capture)
        return false;
    if (from > to)
        std::swap(from, to);
    if (at >= from && at <= to)
        return false;
    beginGroup();
    bool done = replace(*m_view, from, to, QString(), EditOrigin::drop);
    if (done) {
        QTextCursor cursor(m_view->document());
        cursor.setPosition(at > to ? at - (to - from) : at);
        m_view->setTextCursor(cursor);
        done = insert();
    }
    if (done)
        endGroup();
    else
        cancelCapture();
    m_coalescing = false;
    return done;
}

} // namespace Quillora
