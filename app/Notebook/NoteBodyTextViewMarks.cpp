// The page's marks and markers: the find bar's matches, the misspelled words and a live
// dictation's raw tail, marked over the text as extra selections without touching the document or
// its formats; and the list and checkbox markers drawn in the gutter.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageLayout.h"

#include "Base/Text.h"
#include "Editor/DocumentRenderer.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace Quillora {

void NoteBodyTextView::setPendingCaptureRange(std::optional<CharacterRange> range)
{
    if (range == m_pendingCapture)
        return;
    m_pendingCapture = range;
    std::optional<std::pair<int, int>> utf16;
    if (range && !range->isEmpty()) {
        const QString text = string();
        if (range->upperBound <= Text::graphemeCount(text))
            utf16 = std::pair { int(Text::utf16Offset(text, qsizetype(range->lowerBound))),
                                int(Text::utf16Offset(text, qsizetype(range->upperBound))) };
    }
    dim(utf16);
}

void NoteBodyTextView::setPendingCapture(CharacterRange range, std::pair<int, int> utf16)
{
    m_pendingCapture = range;
    dim(utf16);
}

void NoteBodyTextView::setFindMarks(QList<std::pair<int, int>> ranges, int current)
{
    if (ranges == m_findMarks && current == m_currentFindMark && marksHeld())
        return;
    m_findMarks = std::move(ranges);
    m_currentFindMark = current;
    dim(m_dimmed);
}

void NoteBodyTextView::setSpellingMarks(QList<std::pair<int, int>> ranges)
{
    if (ranges == m_spellingMarks && marksHeld())
        return;
    m_spellingMarks = std::move(ranges);
    dim(m_dimmed);
}

bool NoteBodyTextView::marksHeld() const
{
    // An edit that rewrites a block (the first line of a new note restyled as it is typed)
    // collapses the selections' cursors inside it, though the words' offsets are the same.
    const QList<ExtraSelection> shown = extraSelections();
    if (shown.size() != m_marked.size())
        return false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QTextCursor &cursor = shown.at(i).cursor;
        if (std::pair { cursor.selectionStart(), cursor.selectionEnd() } != m_marked.at(i))
            return false;
    }
    return true;
}

void NoteBodyTextView::dim(std::optional<std::pair<int, int>> utf16)
{
    // Extra selections mark the find bar's matches, underline misspelled words and dim the raw
    // tail; the document and its formats stay as they are.
    m_dimmed = utf16;
    QList<ExtraSelection> selections;
    const int length = document()->characterCount() - 1;
    QColor found = palette().color(QPalette::Highlight);
    for (int i = 0; i < m_findMarks.size(); ++i) {
        const auto &[from, to] = m_findMarks.at(i);
        if (from < 0 || to > length || from >= to)
            continue;
        found.setAlpha(i == m_currentFindMark ? 150 : 60);
        ExtraSelection match;
        match.cursor = QTextCursor(document());
        match.cursor.setPosition(from);
        match.cursor.setPosition(to, QTextCursor::KeepAnchor);
        match.format.setBackground(found);
        selections.append(match);
    }
    QTextCharFormat misspelled;
    misspelled.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelled.setUnderlineColor(QColor(0xE5, 0x39, 0x35));
    for (const auto &[from, to] : std::as_const(m_spellingMarks)) {
        if (from < 0 || to > length || from >= to)
            continue;
        ExtraSelection word;
        word.cursor = QTextCursor(document());
        word.cursor.setPosition(from);
        word.cursor.setPosition(to, QTextCursor::KeepAnchor);
        word.format = misspelled;
        selections.append(word);
    }
    if (utf16 && utf16->second > utf16->first) {
        ExtraSelection tail;
        tail.cursor = QTextCursor(document());
        tail.cursor.setPosition(utf16->first);
        tail.cursor.setPosition(utf16->second, QTextCursor::KeepAnchor);
        tail.format.setForeground(PageText::ink(m_look.mode, DocumentPalette::aside));
        selections.append(tail);
    }
    m_marked.clear();
    for (const ExtraSelection &selection : std::as_const(selections))
        m_marked.append({ selection.cursor.selectionStart(), selection.cursor.selectionEnd() });
    setExtraSelections(selections);
}

void NoteBodyTextView::paintMarkers(QPainter &painter, const QRect &clip)
{
    if (m_document.blocks.isEmpty())
        return;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    const double left = document()->rootFrame()->frameFormat().leftMargin();
    // The first block reaching into the clip: the page's own layout finds it in its table; the
    // stock layout's boxes are searched in halves (laid out top to bottom), since a hit test
    // would walk the page up to that point at every paint.
    const double top = clip.top() + dy;
    auto *page = qobject_cast<PageLayout *>(layout);
    int lo = 0;
    int hi = document()->blockCount() - 1;
    if (page)
        lo = hi = int(page->blockAt(top));
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const QRectF box = layout->blockBoundingRect(document()->findBlockByNumber(mid));
        // A block not laid out yet stands after every laid-out one.
        if (!box.isEmpty() && box.bottom() <= top)
            lo = mid + 1;
        else
            hi = mid;
    }
    QTextBlock block = document()->findBlockByNumber(lo);
    const QTextCharFormat body = PageText::bodyAttributes(m_look);
    QFont font = body.font();
    painter.setFont(font);
    painter.setPen(PageText::ink(m_look.mode, DocumentPalette::aside));
    for (; block.isValid(); block = block.next()) {
        // Below the clip by the page's table, before asking for a box that would lay it out.
        if (page && page->blockTop(block.blockNumber()) - dy > clip.bottom())
            break;
        const QRectF rect = layout->blockBoundingRect(block).translated(-dx, -dy);
        // Below the clip, or not laid out yet like every block after it.
        if (rect.top() > clip.bottom() || rect.isEmpty())
            break;
        const qsizetype index = block.blockNumber();
        if (index >= m_document.blocks.size())
            break;
        const Block &note = m_document.blocks.at(index);
        const auto marker = DocumentRenderer::marker(note);
        if (!marker || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        const QTextLine line = block.layout()->lineAt(0);
        const ParagraphSpec spec = DocumentRenderer::paragraphSpec(index, m_document, m_look.step);
        const double width = std::max(spec.textIndent - 6, 0.0);
        // The first line where the layout put it: the block's space before it is already
        // counted in the layout's position.
        const QRectF box(left - dx, block.layout()->position().y() - dy + line.y(), width,
                         line.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, *marker);
    }
}

} // namespace Quillora
