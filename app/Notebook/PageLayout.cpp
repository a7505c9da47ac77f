#include "app/Notebook/PageLayout.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Quillora {

namespace {

// The stock layout computes in 1/64 pixel, truncating; the same rounding keeps every line where
// it has always been drawn.
qreal fixed(qreal value)
{
    return std::trunc(value * 64) / 64;
}

// A paragraph's alignment as drawn: leading and trailing swap in right-to-left text.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft)
            alignment ^= (Qt::AlignLeft | Qt::AlignRight);
        alignment |= Qt::AlignAbsolute;
    }
    return alignment;
}

struct LineMetrics {
    qreal height = 0; // the advance to the next line
    qreal bottom = 0; // how far the line's box reaches below its top
    qreal adjustment = 0; // how far the line is drawn above its top
};

LineMetrics lineMetrics(const QTextBlockFormat &format, const QTextLine &line)
{
    LineMetrics m;
    const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
    m.height = fixed(format.lineHeight(raw, 1));
    m.bottom = fixed(format.lineHeight(line.height(), 1));
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight) {
        const qreal fifths = std::floor(m.height * 64 * 4 / 5) / 64;
        m.adjustment = fixed(line.ascent() + std::max(line.leading(), 0.0)) - fifths;
    } else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight) {
        m.adjustment = fixed(line.height()) - m.height;
    }
    return m;
}

} // namespace

PageLayout::PageLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{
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
        document->setDocumentLayout(new PageLayout(document));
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

PageLayout::Extent PageLayout::layoutBlock(const QTextBlock &block) const
{
    ++m_blocksLaidOut;
    Extent extent;
    extent.before = spaceBefore(block);
    QTextLayout *layout = block.layout();
    if (!block.isVisible()) {
        layout->clearLayout();
        return extent;
    }
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    const QTextOption defaults = document()->defaultTextOption();
    QTextOption option = defaults;
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = defaults.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || m_geometry.width < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    qreal extra = 0;
    if (defaults.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extra = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const qreal indent = fixed(format.indent() * m_geometry.indentWidth);
    const bool rtl = direction == Qt::RightToLeft;
    const qreal leftMargin = fixed(format.leftMargin()) + (rtl ? extra : indent);
    const qreal rightMargin = fixed(format.rightMargin()) + (rtl ? indent : extra);
    const qreal xLeft = m_geometry.left;
    const qreal xRight = std::max(m_geometry.width, 0.0) - m_geometry.right;
    const qreal l = xLeft + leftMargin;
    const qreal r = xRight - rightMargin;

    qreal y = 0;
    qreal bottom = 0;
    bool firstLine = true;
    layout->beginLayout();
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        qreal left = l;
        qreal right = r;
        if (firstLine) {
            const qreal textIndent = fixed(format.textIndent());
            if (rtl)
                right -= textIndent;
            else
                left += textIndent;
            firstLine = false;
        }
        line.setLineWidth(right - left);
        if (fixed(line.naturalTextWidth()) > right - left && wordOrAnywhere) {
            // A word wider than the column: the line takes the whole word, as the stock layout
            // does, and the lines after it wrap at words.
            const qreal natural = line.naturalTextWidth();
            option.setWrapMode(QTextOption::WrapAnywhere);
            layout->setTextOption(option);
            line.setLineWidth(std::max(natural, right - left));
            option.setWrapMode(QTextOption::WordWrap);
            layout->setTextOption(option);
        }
        const LineMetrics m = lineMetrics(format, line);
        line.setPosition(QPointF(left - xLeft, y - m.adjustment));
        bottom = y + m.bottom;
        y += m.height;
    }
    layout->endLayout();
    extent.height = std::max(y, bottom);
    return extent;
}

void PageLayout::layoutAll()
{
    m_geometry = geometry();
    const QTextDocument *doc = document();
    m_extents.clear();
    m_extents.reserve(std::size_t(doc->blockCount()));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        m_extents.push_back(layoutBlock(block));
    m_tops.assign(m_extents.size(), 0);
    shiftFrom(0);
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

qsizetype PageLayout::blockAt(qreal y) const
{
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return std::max<qsizetype>(qsizetype(it - m_tops.begin()) - 1, 0);
}

void PageLayout::place(const QTextBlock &block) const
{
    const qsizetype index = block.blockNumber();
    if (index < 0 || index >= qsizetype(m_tops.size()))
        return;
    QTextLayout *layout = block.layout();
    // A block whose lines were dropped behind the layout's back (nothing on the page does that)
    // is laid out again; its height cannot change without a document change.
    if (layout->lineCount() == 0 && block.isVisible())
        layoutBlock(block);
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
    // A full layout already waits: it takes this change in as well.
    if (m_stale)
        return;
    const qsizetype count = doc->blockCount();
    const qsizetype oldCount = qsizetype(m_extents.size());
    if (geometry() != m_geometry || oldCount == 0) {
        layoutLater();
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
    m_extents.erase(m_extents.begin() + firstIndex, m_extents.begin() + lastOld + 1);
    m_extents.insert(m_extents.begin() + firstIndex, fresh.begin(), fresh.end());
    // The space before the next block depends on the bottom margin of the last changed one.
    if (const QTextBlock next = last.next(); next.isValid())
        m_extents[std::size_t(next.blockNumber())].before = spaceBefore(next);
    shiftFrom(firstIndex);
    announce(top(firstIndex) - m_extents[std::size_t(firstIndex)].before);
}

void PageLayout::layoutLater()
{
    // A new column, font or document is laid out when first asked about (or once the events
    // pending now are handled): a page opened and sized in several steps is laid out once.
    m_stale = true;
    QTimer::singleShot(0, this, [this] { settle(); });
    Q_EMIT update(QRectF(0, 0, qreal(INT_MAX / 4), qreal(INT_MAX / 4)));
}

void PageLayout::settle() const
{
    if (!m_stale)
        return;
    auto *self = const_cast<PageLayout *>(this);
    self->m_stale = false;
    self->layoutAll();
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        self->m_reportedSize = size;
        Q_EMIT self->documentSizeChanged(size);
    }
}

void PageLayout::announce(qreal fromY)
{
    const QSizeF size = documentSize();
    if (size != m_reportedSize) {
        m_reportedSize = size;
        Q_EMIT documentSizeChanged(size);
    }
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
    place(block);
    const QTextLayout *layout = block.layout();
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
    const QTextBlock block = doc->findBlockByNumber(int(blockAt(point.y())));
    if (!block.isValid())
        return -1;
    place(block);
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : block.position();
    const QPointF p = point - layout->position();
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine candidate = layout->lineAt(i);
        if (p.y() < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    if (accuracy == Qt::ExactHit
        && (p.y() < line.y() || p.y() > line.y() + line.height() || p.x() < line.x()
            || p.x() > line.x() + line.naturalTextWidth()))
        return -1;
    const int position = block.position() + line.xToCursor(p.x());
    return std::clamp(position, 0, doc->characterCount() - 1);
}

void PageLayout::draw(QPainter *painter, const PaintContext &context)
{
    settle();
    if (m_tops.empty())
        return;
    const QTextDocument *doc = document();
    const bool clipped = context.clip.isValid();
    QTextBlock block
        = clipped ? doc->findBlockByNumber(int(blockAt(context.clip.top()))) : doc->begin();
    // The block found starts at or above the clip's top; the one before may still reach into it
    // with a line drawn above its top.
    if (clipped && block.previous().isValid())
        block = block.previous();
    for (; block.isValid() && block.blockNumber() < qsizetype(m_tops.size());
         block = block.next()) {
        const qreal blockTop = m_tops[std::size_t(block.blockNumber())];
        if (clipped && blockTop > context.clip.bottom())
            break;
        if (!block.isVisible())
            continue;
        place(block);
        drawBlock(painter, context, block);
    }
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
