#include "app/Notebook/PageLayout.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaMethod>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace Quillora {

PageLayout::PageLayout(QTextDocument &document)
    : QAbstractTextDocumentLayout(&document)
{
    // A zero interval: a slice runs whenever the events waiting (keys, paints) are handled.
    m_slicer.setInterval(0);
    connect(&m_slicer, &QTimer::timeout, this, &PageLayout::slice);
}

bool PageLayout::suits(const QTextDocument *document)
{
    return document->rootFrame()->childFrames().isEmpty();
}

bool PageLayout::install(QTextDocument *document)
{
    QAbstractTextDocumentLayout *current = document->documentLayout();
    const bool page = suits(document);
    if (page == bool(qobject_cast<PageLayout *>(current)))
        return page;
    // A text view keeps its caret width on the layout.
    const QVariant caret = current->property("cursorWidth");
    if (page) {
        document->setDocumentLayout(new PageLayout(*document));
    } else {
        // Without a layout the document makes its stock one when next asked.
        document->setDocumentLayout(nullptr);
    }
    if (caret.isValid())
        document->documentLayout()->setProperty("cursorWidth", caret);
    return page;
}

PageLayout::Geometry PageLayout::geometry() const
{
    const QTextDocument *doc = document();
    const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    const QTextOption option = doc->defaultTextOption();
    Geometry g;
    g.width = doc->pageSize().width();
    const qreal inset = frame.border() + frame.padding();
    g.left = fixed(frame.leftMargin()) + fixed(inset);
    g.right = fixed(frame.rightMargin()) + fixed(inset);
    g.top = fixed(frame.topMargin()) + fixed(inset);
    g.bottom = fixed(frame.bottomMargin()) + fixed(inset);
    g.font = doc->defaultFont();
    g.alignment = option.alignment();
    g.wrap = option.wrapMode();
    g.flags = option.flags();
    g.tabStop = option.tabStopDistance();
    g.direction = option.textDirection();
    g.indentWidth = doc->indentWidth();
    return g;
}

qreal PageLayout::spaceBefore(const QTextBlock &block) const
{
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return 0;
    return fixed(std::max(block.blockFormat().topMargin(), previous.blockFormat().bottomMargin()));
}

const PageLayout::Shape &PageLayout::shapeOf(const QTextBlock &block)
{
    // Paragraphs that look alike share their formats: each pair is read once per estimate.
    const std::pair key(block.blockFormatIndex(), block.charFormatIndex());
    auto shape = m_shapes.constFind(key);
    if (shape != m_shapes.cend())
        return *shape;
    const QFontMetricsF metrics(block.charFormat().font());
    const QTextBlockFormat format = block.blockFormat();
    Shape made;
    made.advance = metrics.averageCharWidth();
    made.line = fixed(format.lineHeight(std::ceil(metrics.lineSpacing()), 1));
    made.column = std::max(m_geometry.width, 0.0) - m_geometry.left - m_geometry.right
        - format.leftMargin() - format.rightMargin() - format.indent() * m_geometry.indentWidth;
    made.textIndent = format.textIndent();
    made.wraps = m_geometry.width >= 0 && !format.nonBreakableLines() && made.column > 0;
    made.topMargin = format.topMargin();
    made.bottomMargin = format.bottomMargin();
    return *m_shapes.insert(key, made);
}

PageLayout::Extent PageLayout::estimate(const QTextBlock &block, const Shape &shape,
                                        const Shape *previous) const
{
    Extent extent;
    // As spaceBefore() has it, from the formats already read.
    if (previous)
        extent.before = fixed(std::max(shape.topMargin, previous->bottomMargin));
    if (!block.isVisible())
        return extent;
    qreal lines = 1;
    if (shape.wraps) {
        const qreal advance = (block.length() - 1) * shape.advance + shape.textIndent;
        lines = std::max<qreal>(1, std::ceil(advance / shape.column));
    }
    extent.height = lines * shape.line;
    return extent;
}

void PageLayout::prepare()
{
    m_geometry = geometry();
    m_shapes.clear();
    const QTextDocument *doc = document();
    m_extents.clear();
    m_extents.reserve(std::size_t(doc->blockCount()));
    // Copies: the table may grow under a reference. A block's formats are looked up once: the
    // character format of a block is a search through the whole document's fragments.
    std::optional<Shape> previous;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const Shape shape = shapeOf(block);
        m_extents.push_back(estimate(block, shape, previous ? &*previous : nullptr));
        previous = shape;
    }
    // Every block is estimated again, a long one's pieces too.
    m_flows.clear();
    m_edited.reset();
    m_unlaid = qsizetype(m_extents.size());
    m_sliceFrom = 0;
    m_tops.assign(m_extents.size(), 0);
    shiftFrom(0);
    if (m_unlaid > 0)
        m_slicer.start();
}

bool PageLayout::layIn(const QTextBlock &block, bool lines)
{
    const qsizetype index = block.blockNumber();
    if (index < 0 || index >= qsizetype(m_extents.size()))
        return false;
    Extent &extent = m_extents[std::size_t(index)];
    if (extent.laid)
        return false;
    const Extent laid = lines ? layoutBlock(block) : measureBlock(block);
    const bool moved = laid.height != extent.height || laid.before != extent.before;
    extent = laid;
    --m_unlaid;
    // The pieces after it go on from its last line.
    return rejoinAfter(block) || moved;
}

void PageLayout::ensureLaid(const QTextBlock &block, bool lines)
{
    if (layIn(block, lines))
        shiftFrom(block.blockNumber());
}

void PageLayout::layoutAround(qsizetype index)
{
    const qsizetype count = qsizetype(m_extents.size());
    if (index < 0 || index >= count || m_unlaid == 0)
        return;
    Q_EMIT reflowing();
    qsizetype first = count;
    const QTextBlock at = document()->findBlockByNumber(int(index));
    const auto lay = [&](const QTextBlock &block) {
        if (layIn(block))
            first = std::min(first, qsizetype(block.blockNumber()));
        const Extent &extent = m_extents[std::size_t(block.blockNumber())];
        return extent.before + extent.height;
    };
    qreal reach = 0;
    for (QTextBlock block = at; block.isValid() && reach < aroundHeight; block = block.previous())
        reach += lay(block);
    reach = 0;
    for (QTextBlock block = at.next(); block.isValid() && reach < aroundHeight;
         block = block.next())
        reach += lay(block);
    if (first < count)
        shiftFrom(first);
    announceSize();
    Q_EMIT reflowed();
}

void PageLayout::slice()
{
    if (m_stale)
        return;
    announceSize();
    const qsizetype count = qsizetype(m_extents.size());
    if (m_unlaid > 0) {
        Q_EMIT reflowing();
        qsizetype first = count;
        int budget = sliceBlocks;
        // The pieces of a long paragraph are blocks of thousands of characters: a slice also
        // ends after about as many characters as a slice of a long block's lines makes.
        qsizetype characters = 0;
        QElapsedTimer spent;
        spent.start();
        const auto lay = [&](const QTextBlock &block) {
            if (m_extents[std::size_t(block.blockNumber())].laid)
                return false;
            if (layIn(block))
                first = std::min(first, qsizetype(block.blockNumber()));
            --budget;
            characters += block.length();
            if (characters > sliceCharacters || spent.nsecsElapsed() > sliceNanoseconds)
                budget = 0;
            return true;
        };
        // The screens around the place last painted first, where the user is about to look.
        if (m_painted) {
            const QTextBlock at = document()->findBlockByNumber(int(blockAt(*m_painted)));
            qreal reach = 0;
            for (QTextBlock block = at; block.isValid() && reach < aroundHeight && budget > 0;
                 block = block.previous()) {
                lay(block);
                reach += m_extents[std::size_t(block.blockNumber())].height;
            }
            reach = 0;
            for (QTextBlock block = at.next();
                 block.isValid() && reach < 2 * aroundHeight && budget > 0; block = block.next()) {
                lay(block);
                reach += m_extents[std::size_t(block.blockNumber())].height;
            }
        }
        // Then from the top; an edit may have moved the waiting blocks before where the last
        // slice stopped, so the search goes round once.
        QTextBlock block = document()->findBlockByNumber(int(std::min(m_sliceFrom, count - 1)));
        for (qsizetype seen = 0; budget > 0 && m_unlaid > 0 && seen < count; ++seen) {
            if (!block.isValid())
                block = document()->begin();
            lay(block);
            block = block.next();
        }
        m_sliceFrom = block.isValid() ? block.blockNumber() : 0;
        if (first < count) {
            shiftFrom(first);
            // A view that keeps its place is told by reflowed(); any other sees the moved
            // blocks painted again.
            if (!isSignalConnected(QMetaMethod::fromSignal(&PageLayout::reflowed)))
                Q_EMIT update(QRectF(0, top(first) - m_extents[std::size_t(first)].before,
                                     qreal(INT_MAX / 4), qreal(INT_MAX / 4)));
        }
        announceSize();
        Q_EMIT reflowed();
    } else {
        // The lines of a long paragraph once every block has its height.
        sliceFlows();
    }
    if (m_unlaid == 0 && !flowsWaiting()) {
        m_slicer.stop();
        Q_EMIT allLaidOut();
    }
}

void PageLayout::finishLayout()
{
    settle();
    if (m_unlaid > 0) {
        Q_EMIT reflowing();
        const qsizetype count = qsizetype(m_extents.size());
        qsizetype first = count;
        for (QTextBlock block = document()->begin(); block.isValid() && m_unlaid > 0;
             block = block.next()) {
            if (layIn(block))
                first = std::min(first, qsizetype(block.blockNumber()));
        }
        if (first < count)
            shiftFrom(first);
        announceSize();
        Q_EMIT reflowed();
    }
    if (flowsWaiting()) {
        Q_EMIT reflowing();
        for (const Flow &flow : m_flows)
            extend(flow.index, std::numeric_limits<qreal>::max());
        announceSize();
        Q_EMIT reflowed();
    }
    if (m_slicer.isActive()) {
        m_slicer.stop();
        Q_EMIT allLaidOut();
    }
}

void PageLayout::shiftFrom(qsizetype index)
{
    const qsizetype count = qsizetype(m_extents.size());
    m_tops.resize(std::size_t(count));
    qreal y = m_geometry.top;
    if (index > 0 && index <= count)
        y = m_tops[std::size_t(index - 1)] + m_extents[std::size_t(index - 1)].height;
    for (qsizetype i = std::max<qsizetype>(index, 0); i < count; ++i) {
        y += m_extents[std::size_t(i)].before;
        m_tops[std::size_t(i)] = y;
        y += m_extents[std::size_t(i)].height;
    }
    m_contentBottom = y;
}

qreal PageLayout::top(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_tops.size()))
        return m_contentBottom;
    return m_tops[std::size_t(index)];
}

qreal PageLayout::blockTop(qsizetype index) const
{
    settle();
    return top(index);
}

qsizetype PageLayout::blockAt(qreal y) const
{
    settle();
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return std::max<qsizetype>(qsizetype(it - m_tops.begin()) - 1, 0);
}

void PageLayout::place(const QTextBlock &block) const
{
    const qsizetype index = block.blockNumber();
    if (index < 0 || index >= qsizetype(m_tops.size()))
        return;
    QTextLayout *layout = block.layout();
    if (!m_extents[std::size_t(index)].laid)
        self()->ensureLaid(block, true);
    else
        ownLines(block);
    const QPointF position(m_geometry.left, m_tops[std::size_t(index)]);
    if (layout->position() != position)
        layout->setPosition(position);
}

void PageLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (!suits(doc) && !m_framesReported) {
        m_framesReported = true;
        Q_EMIT framesAppeared();
    }
    const qsizetype count = doc->blockCount();
    const qsizetype oldCount = qsizetype(m_extents.size());
    // A change of the root frame's format or the page's size is reported as a change of the
    // whole text.
    const bool whole = from == 0 && (charsRemoved == 0 || charsRemoved == charsAdded)
        && charsAdded >= doc->characterCount() - 1;
    if (whole && oldCount == count && !m_stale && oldCount > 0) {
        if (const Geometry now = geometry(); now != m_geometry && sameColumn(now, m_geometry)) {
            keepColumn();
            return;
        }
    }
    dropFlows(from, from + std::max(charsAdded, charsRemoved));
    // A full layout already waits: it takes this change in as well.
    if (m_stale) {
        m_staleColumn = m_staleColumn && whole && oldCount == count;
        return;
    }
    if (geometry() != m_geometry || oldCount == 0) {
        layoutLater();
        m_staleColumn = whole && oldCount == count && oldCount > 0;
        return;
    }
    // The whole text reported as added with nothing removed is a request to lay out again (a
    // new page size, font or layout), not an edit: nothing moved when nothing it depends on did.
    if (from == 0 && charsRemoved == 0 && charsAdded >= doc->characterCount() && oldCount == count)
        return;

    QTextBlock first = doc->findBlock(from);
    if (!first.isValid())
        first = doc->lastBlock();
    QTextBlock last = doc->findBlock(std::min(from + charsAdded, doc->characterCount() - 1));
    if (!last.isValid())
        last = doc->lastBlock();
    const qsizetype firstIndex = first.blockNumber();
    const qsizetype lastNew = last.blockNumber();
    const qsizetype lastOld = lastNew - (count - oldCount);
    if (lastNew < firstIndex || lastOld < firstIndex - 1 || lastOld >= oldCount) {
        layoutLater();
        return;
    }
    std::vector<Extent> fresh;
    fresh.reserve(std::size_t(lastNew - firstIndex + 1));
    for (QTextBlock block = first; block.isValid() && block.blockNumber() <= lastNew;
         block = block.next())
        fresh.push_back(layoutBlock(block));
    for (qsizetype i = firstIndex; i <= lastOld; ++i)
        m_unlaid -= m_extents[std::size_t(i)].laid ? 0 : 1;
    m_extents.erase(m_extents.begin() + firstIndex, m_extents.begin() + lastOld + 1);
    m_extents.insert(m_extents.begin() + firstIndex, fresh.begin(), fresh.end());
    // The space before the next block depends on the bottom margin of the last changed one.
    if (const QTextBlock next = last.next();
        next.isValid() && m_extents[std::size_t(next.blockNumber())].joinX < 0)
        m_extents[std::size_t(next.blockNumber())].before = spaceBefore(next);
    // A piece goes on from the lines of the paragraph before it, as they are now; those after
    // the change go on from its last line. Either stops at the first piece that starts where it
    // did.
    if (const QTextBlock previous = first.previous(); previous.isValid())
        rejoinAfter(previous);
    rejoinAfter(last);
    shiftFrom(firstIndex);
    announce(top(firstIndex) - m_extents[std::size_t(firstIndex)].before);
}

bool PageLayout::sameColumn(const Geometry &a, const Geometry &b)
{
    // The page's width and its right margin change together when a scroll bar comes or goes:
    // the column, and every line in it, stay where they are.
    if ((a.width < 0) != (b.width < 0) || a.width - a.right != b.width - b.right)
        return false;
    Geometry moved = a;
    moved.width = b.width;
    moved.right = b.right;
    return moved == b;
}

void PageLayout::keepColumn()
{
    m_geometry = geometry();
    announce(0);
}

void PageLayout::layoutLater()
{
    // A new column, font or document is estimated when first asked about (or once the events
    // pending now are handled): a page opened and sized in several steps is laid out once.
    m_stale = true;
    m_slicer.stop();
    QTimer::singleShot(0, this, [this] { settle(); });
    Q_EMIT update(QRectF(0, 0, qreal(INT_MAX / 4), qreal(INT_MAX / 4)));
}

void PageLayout::settle() const
{
    if (!m_stale)
        return;
    PageLayout *layout = self();
    layout->m_stale = false;
    if (std::exchange(layout->m_staleColumn, false) && sameColumn(geometry(), m_geometry)) {
        layout->keepColumn();
        if ((m_unlaid > 0 || flowsWaiting()) && !m_slicer.isActive())
            layout->m_slicer.start();
        return;
    }
    layout->prepare();
    layout->announceSize();
}

void PageLayout::announceSize()
{
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        m_reportedSize = size;
        Q_EMIT documentSizeChanged(size);
    }
}

void PageLayout::announce(qreal fromY)
{
    announceSize();
    Q_EMIT update(QRectF(0, fromY, qreal(INT_MAX / 4), qreal(INT_MAX / 4)));
}

QSizeF PageLayout::documentSize() const
{
    // While a full layout waits, the size last reported stands, as the stock layout's does while
    // it lays out lazily: a view asking while it is being resized does not lay the page out at a
    // column that is about to change again.
    if (m_stale)
        return m_reportedSize;
    // The last block's bottom margin adds nothing: the frame's own bottom margin ends the page.
    return QSizeF(std::max(m_geometry.width, 0.0), m_contentBottom + m_geometry.bottom);
}

int PageLayout::pageCount() const
{
    const qreal page = document()->pageSize().height();
    if (page <= 0)
        return 1;
    return std::max(1, int(std::ceil(documentSize().height() / page)));
}

QRectF PageLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF PageLayout::blockBoundingRect(const QTextBlock &block) const
{
    settle();
    if (!block.isValid() || !block.isVisible() || block.blockNumber() >= qsizetype(m_tops.size()))
        return QRectF();
    // A block asked about (the caret's, a selection's end) is laid out with the screens around
    // it, so a view scrolled there finds them exact; a paint only lays out what it meets.
    if (!m_extents[std::size_t(block.blockNumber())].laid && !m_drawing)
        self()->layoutAround(block.blockNumber());
    place(block);
    const QTextLayout *layout = block.layout();
    // A long paragraph's lines are its pieces', and it reaches below those made so far.
    if (const Flow *flow = flowOf(block.blockNumber())) {
        // The box of its lines, as a layout of the whole paragraph has it.
        const QRectF first = pieceLayout(*flow, flow->pieces.front())->boundingRect();
        const QRectF last = pieceLayout(*flow, flow->pieces.back())->boundingRect();
        QRectF rect(layout->position(), first.united(last).size());
        if (!flow->pen.done)
            rect.setHeight(
                std::max(rect.height(), m_extents[std::size_t(block.blockNumber())].height));
        return rect;
    }
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    return rect;
}

int PageLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    settle();
    const QTextDocument *doc = document();
    if (m_tops.empty())
        return accuracy == Qt::ExactHit ? -1 : 0;
    if (const qsizetype at = blockAt(point.y()); !m_extents[std::size_t(at)].laid && !m_drawing)
        self()->layoutAround(at);
    QTextBlock block = doc->findBlockByNumber(int(blockAt(point.y())));
    if (!block.isValid())
        return -1;
    // Left of where a piece goes on, its first line is the paragraph before's last.
    if (const Extent &extent = m_extents[std::size_t(block.blockNumber())]; extent.joinX >= 0
        && point.y() < top(block.blockNumber()) + extent.joinLine
        && point.x() < m_geometry.left + extent.joinX && block.previous().isValid())
        block = block.previous();
    place(block);
    if (const Flow *lines = flowOf(block.blockNumber())) {
        if (lines->pen.y < point.y() - top(block.blockNumber()))
            extend(block.blockNumber(), point.y() - top(block.blockNumber()) + aroundHeight);
        const int position = hitPieces(block, *lines, point, accuracy);
        return position < 0 ? position : std::clamp(position, 0, doc->characterCount() - 1);
    }
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : block.position();
    const int at = hitLines(*layout, point, accuracy);
    return at < 0 ? at : std::clamp(block.position() + at, 0, doc->characterCount() - 1);
}

int PageLayout::hitLines(const QTextLayout &layout, QPointF point, Qt::HitTestAccuracy accuracy)
{
    const QPointF p = point - layout.position();
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine candidate = layout.lineAt(i);
        if (p.y() < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    if (accuracy == Qt::ExactHit
        && (p.y() < line.y() || p.y() > line.y() + line.height() || p.x() < line.x()
            || p.x() > line.x() + line.naturalTextWidth()))
        return -1;
    return line.xToCursor(p.x());
}

void PageLayout::draw(QPainter *painter, const PaintContext &context)
{
    settle();
    if (m_tops.empty())
        return;
    const QTextDocument *doc = document();
    const bool clipped = context.clip.isValid();
    m_painted = clipped ? context.clip.top() : 0;
    const qsizetype waiting = m_unlaid;
    m_drawing = true;
    QTextBlock block
        = clipped ? doc->findBlockByNumber(int(blockAt(context.clip.top()))) : doc->begin();
    // The block found starts at or above the clip's top; the one before may still reach into it
    // with a line drawn above its top.
    if (clipped && block.previous().isValid())
        block = block.previous();
    for (; block.isValid() && block.blockNumber() < qsizetype(m_tops.size());
         block = block.next()) {
        // Each block met is laid out before the next one's top is read: the blocks after one
        // that was estimated move, and are drawn where they now are.
        const qreal blockTop = m_tops[std::size_t(block.blockNumber())];
        if (clipped && blockTop > context.clip.bottom())
            break;
        if (!block.isVisible())
            continue;
        place(block);
        // A long paragraph's lines are made as far as the paint reaches, and a screen beyond.
        const qsizetype index = block.blockNumber();
        if (const Flow *lines = flowOf(index)) {
            const qreal reach
                = clipped ? context.clip.bottom() - blockTop : std::numeric_limits<qreal>::max();
            if (lines->pen.y < reach)
                extend(index, reach + aroundHeight);
            if (block.contains(context.cursorPosition))
                extendToPosition(index, context.cursorPosition - block.position());
            drawPieces(painter, context, block, *lines);
            continue;
        }
        drawBlock(painter, context, block);
    }
    m_drawing = false;
    // A view never hears of a new size in the middle of its paint: the next slice tells it.
    if ((m_unlaid != waiting || flowsWaiting()) && !m_slicer.isActive())
        m_slicer.start();
}

void PageLayout::drawBlock(QPainter *painter, const PaintContext &context,
                           const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const int position = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection &selection : context.selections) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format = selection.format;
            selections.append(range);
        } else if (!selection.cursor.hasSelection()
                   && selection.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(selection.cursor.position())) {
            // A full-width selection marks the line of its cursor.
            const QTextLine line
                = layout->lineForTextPosition(selection.cursor.position() - position);
            QTextLayout::FormatRange range;
            range.start = line.textStart();
            range.length = line.textLength();
            if (range.start + range.length == length - 1)
                ++range.length;
            range.format = selection.format;
            selections.append(range);
        }
    }
    painter->setPen(context.palette.color(QPalette::Text));
    layout->draw(painter, QPointF(0, 0), selections,
                 context.clip.isValid() ? context.clip : QRectF());
    int caret = context.cursorPosition;
    const bool preedit = caret < -1 && !layout->preeditAreaText().isEmpty();
    if (preedit)
        caret = layout->preeditAreaPosition() - (caret + 2);
    else if (caret >= position && caret < position + length)
        caret -= position;
    else
        return;
    const QVariant width = property("cursorWidth");
    painter->setPen(context.palette.color(QPalette::Text));
    layout->drawCursor(painter, QPointF(0, 0), caret, width.isValid() ? width.toInt() : 1);
}

} // namespace Quillora

#include "moc_PageLayout.cpp"
