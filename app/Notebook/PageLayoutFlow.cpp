// The page layout's lines: each block's lines made with its QTextLayout, and a long block's made
// in pieces, a screenful at a time.

#include "app/Notebook/PageLayout.h"

#include "app/Notebook/PageText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Quillora {

namespace {

// Where two texts first differ (the shorter one's length when one begins the other). A paragraph
// of megabytes shown again unchanged is compared whole: by blocks of memory, not one character
// after the other.
qsizetype firstDifference(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    constexpr qsizetype stride = 4096;
    qsizetype at = 0;
    while (at + stride <= common
           && std::memcmp(a.data() + at, b.data() + at, stride * sizeof(QChar)) == 0)
        at += stride;
    const qsizetype end = std::min(common, at + stride);
    return std::mismatch(a.begin() + at, a.begin() + end, b.begin() + at).first - a.begin();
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

// The block's character formats as the ranges of a layout of its own, each font as the document
// resolves it, every property set: such a layout would fill the ones left unset from the
// application's font, not the document's. With `limit`, only the ranges of its first `limit`
// characters, the last one cut there.
QList<QTextLayout::FormatRange> formatRanges(const QTextBlock &block,
                                             int limit = std::numeric_limits<int>::max())
{
    QList<QTextLayout::FormatRange> formats;
    const int start = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QTextLayout::FormatRange range;
        range.start = fragment.position() - start;
        if (range.start >= limit)
            break;
        range.length = std::min(fragment.length(), limit - range.start);
        range.format = fragment.charFormat();
        range.format.setFont(range.format.font());
        formats.append(range);
    }
    return formats;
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
    m.height = PageLayout::fixed(format.lineHeight(raw, 1));
    m.bottom = PageLayout::fixed(format.lineHeight(line.height(), 1));
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight) {
        const qreal fifths = std::floor(m.height * 64 * 4 / 5) / 64;
        m.adjustment = PageLayout::fixed(line.ascent() + std::max(line.leading(), 0.0)) - fifths;
    } else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight) {
        m.adjustment = PageLayout::fixed(line.height()) - m.height;
    }
    return m;
}

constexpr qreal everything = std::numeric_limits<qreal>::max();

} // namespace

qreal PageLayout::fixed(qreal value)
{
    return std::trunc(value * 64) / 64;
}

PageLayout::Extent PageLayout::layoutBlock(const QTextBlock &block, const Join *known) const
{
    ++m_blocksLaidOut;
    Extent extent;
    extent.before = spaceBefore(block);
    extent.laid = true;
    QTextLayout *layout = block.layout();
    const qsizetype index = block.blockNumber();
    // A block laid out again starts its pieces again, but for the ones an edit left as they were.
    std::optional<Flow> kept;
    if (m_edited && m_edited->index == index)
        kept.swap(m_edited);
    std::erase_if(m_flows, [&](const Flow &flow) { return flow.index == index; });
    if (!block.isVisible()) {
        layout->clearLayout();
        return extent;
    }
    if (block.length() > longBlock && m_geometry.width >= 0) {
        // The block's own layout is given lines only for the caret.
        layout->clearLayout();
        Flow lines = startFlow(block, kept ? &*kept : nullptr);
        flow(lines, std::max(aroundHeight, lines.pen.y + aroundHeight), sliceCharacters);
        extent.height = flowHeight(lines);
        const bool waiting = !lines.pen.done;
        m_flows.push_back(std::move(lines));
        if (waiting && !m_slicer.isActive())
            self()->m_slicer.start();
        return extent;
    }
    layout->setCacheEnabled(false);
    Lines lines = linesOf(block);
    layout->setTextOption(lines.option);
    if (const Join join = known ? *known : joinOf(block)) {
        // A piece's first line goes on beside the last line of the paragraph before it, up at
        // that line: the two read as one paragraph.
        lines.joinX = join->first;
        extent.joinX = join->first;
        extent.joinLine = join->second;
        extent.before = -join->second;
    }
    layout->beginLayout();
    Pen pen;
    makeLines(layout, lines, pen, everything, std::numeric_limits<int>::max());
    m_longestLayout = std::max<qsizetype>(m_longestLayout, block.length() - 1);
    extent.height = std::max(pen.y, pen.bottom);
    return extent;
}

PageLayout::Join PageLayout::joinOf(const QTextBlock &block) const
{
    if (!block.blockFormat().boolProperty(PageText::pieceProperty) || block.length() <= 1)
        return std::nullopt;
    const QTextBlock previous = block.previous();
    const qsizetype index = previous.blockNumber();
    if (!previous.isValid() || !previous.isVisible() || index >= qsizetype(m_extents.size())
        || !m_extents[std::size_t(index)].laid || flowOf(index))
        return std::nullopt;
    ownLines(previous);
    const QTextLayout *before = previous.layout();
    if (before->lineCount() == 0)
        return std::nullopt;
    const QTextLine last = before->lineAt(before->lineCount() - 1);
    const qreal x = last.cursorToX(last.textStart() + last.textLength());
    const Lines lines = linesOf(block);
    const qreal room = lines.right - lines.xLeft - x;
    if (room <= 0 || lines.rtl)
        return std::nullopt;
    // Does the piece's first word fit there? Then its line takes what a line of the whole
    // paragraph would. The first line of what is left of a line is asked about: the text it can
    // hold, not the piece's. Only the text up to the first space is shaped: the first place that
    // line may end lies within it, and after an edit every piece down to where the lines fall
    // as they did is asked again.
    const QString text = block.text();
    const qsizetype space = text.indexOf(u' ');
    const int length
        = int(std::min<qsizetype>(space < 0 ? text.size() : space + 1, trialCharacters));
    QTextLayout trial(text.left(length), document()->defaultFont());
    QTextOption option = lines.option;
    option.setWrapMode(QTextOption::WordWrap);
    trial.setTextOption(option);
    trial.setFormats(formatRanges(block, length));
    trial.beginLayout();
    QTextLine line = trial.createLine();
    bool fits = false;
    if (line.isValid()) {
        line.setLineWidth(room);
        fits = line.textLength() > 0 && fixed(line.naturalTextWidth()) <= room;
    }
    trial.endLayout();
    if (!fits)
        return std::nullopt;
    return std::pair(x, lineMetrics(previous.blockFormat(), last).height);
}

bool PageLayout::rejoinAfter(const QTextBlock &block)
{
    // A change of a piece's lines may move every line of the paragraph after it, as it would in
    // one paragraph: the next piece is laid out again now, the ones after it wait for a slice
    // (or the paint that meets them), so an edit costs a piece or two whatever follows.
    int eager = rejoinedAtOnce;
    bool changed = false;
    for (QTextBlock next = block.next();
         next.isValid() && next.blockFormat().boolProperty(PageText::pieceProperty);
         next = next.next()) {
        const qsizetype index = next.blockNumber();
        if (index >= qsizetype(m_extents.size()) || !m_extents[std::size_t(index)].laid)
            break;
        Extent &extent = m_extents[std::size_t(index)];
        const auto join = joinOf(next);
        if (join ? (extent.joinX == join->first && extent.joinLine == join->second)
                 : extent.joinX < 0)
            break;
        if (eager-- <= 0) {
            extent.laid = false;
            ++m_unlaid;
            if (!m_slicer.isActive())
                m_slicer.start();
            break;
        }
        const Extent laid = layoutBlock(next, &join);
        changed = changed || laid.height != extent.height || laid.before != extent.before;
        extent = laid;
    }
    return changed;
}

PageLayout::Lines PageLayout::linesOf(const QTextBlock &block) const
{
    Lines lines;
    lines.format = block.blockFormat();
    const QTextBlockFormat &format = lines.format;
    const Qt::LayoutDirection direction = block.textDirection();
    const QTextOption defaults = document()->defaultTextOption();
    QTextOption &option = lines.option;
    option = defaults;
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = defaults.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || m_geometry.width < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    lines.wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    qreal extra = 0;
    if (defaults.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extra = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const qreal indent = fixed(format.indent() * m_geometry.indentWidth);
    lines.rtl = direction == Qt::RightToLeft;
    const qreal leftMargin = fixed(format.leftMargin()) + (lines.rtl ? extra : indent);
    const qreal rightMargin = fixed(format.rightMargin()) + (lines.rtl ? indent : extra);
    lines.xLeft = m_geometry.left;
    const qreal xRight = std::max(m_geometry.width, 0.0) - m_geometry.right;
    lines.left = lines.xLeft + leftMargin;
    lines.right = xRight - rightMargin;
    return lines;
}

void PageLayout::makeLines(QTextLayout *layout, Lines &lines, Pen &pen, qreal untilY, int stopAt)
{
    while (pen.y < untilY && pen.placed < stopAt) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            layout->endLayout();
            pen.done = true;
            return;
        }
        line.setLeadingIncluded(true);
        qreal left = lines.left;
        qreal right = lines.right;
        if (pen.firstLine && lines.joinX >= 0) {
            left = lines.xLeft + lines.joinX;
            pen.firstLine = false;
        } else if (pen.firstLine) {
            const qreal textIndent = fixed(lines.format.textIndent());
            if (lines.rtl)
                right -= textIndent;
            else
                left += textIndent;
            pen.firstLine = false;
        }
        line.setLineWidth(right - left);
        if (fixed(line.naturalTextWidth()) > right - left && lines.wordOrAnywhere) {
            // A word wider than the column: the line takes the whole word, as the stock layout
            // does, and the lines after it wrap at words.
            const qreal natural = line.naturalTextWidth();
            lines.option.setWrapMode(QTextOption::WrapAnywhere);
            layout->setTextOption(lines.option);
            line.setLineWidth(std::max(natural, right - left));
            lines.option.setWrapMode(QTextOption::WordWrap);
            layout->setTextOption(lines.option);
        }
        const LineMetrics m = lineMetrics(lines.format, line);
        line.setPosition(QPointF(left - lines.xLeft, pen.y - m.adjustment));
        pen.bottom = pen.y + m.bottom;
        pen.y += m.height;
        pen.placed = line.textStart() + line.textLength();
    }
}

PageLayout::Flow PageLayout::startFlow(const QTextBlock &block, Flow *kept) const
{
    Flow flow;
    flow.index = block.blockNumber();
    flow.own = block.layout();
    flow.lines = linesOf(block);
    flow.text = block.text();
    flow.length = int(flow.text.size());
    flow.font = document()->defaultFont();
    flow.formats = formatRanges(block);
    if (!kept || kept->pieces.empty() || kept->lines.format != flow.lines.format
        || kept->lines.left != flow.lines.left || kept->lines.right != flow.lines.right)
        return flow;
    // Where the text or its formats first differ (the editor writes an edited paragraph anew, so
    // the change reported is the whole paragraph).
    int edited = int(firstDifference(kept->text, flow.text));
    const qsizetype ranges = std::min(kept->formats.size(), flow.formats.size());
    for (qsizetype i = 0; i < ranges; ++i) {
        const QTextLayout::FormatRange &a = kept->formats.at(i);
        const QTextLayout::FormatRange &b = flow.formats.at(i);
        if (a.start >= edited)
            break;
        if (a.format != b.format || a.start != b.start) {
            edited = std::min({ edited, a.start, b.start });
            break;
        }
        if (a.length != b.length)
            edited = std::min(edited, a.start + std::min(a.length, b.length));
    }
    if (ranges < std::max(kept->formats.size(), flow.formats.size()) && ranges > 0)
        edited = std::min(edited, kept->formats.at(ranges - 1).start);
    // The line before the edited one may take a word of it: the pieces before the one holding
    // that line stay as they were.
    std::size_t keep = pieceOf(*kept, edited);
    keep = keep > 0 ? keep - 1 : 0;
    if (keep == 0)
        return flow;
    const Piece &next = kept->pieces[keep];
    for (std::size_t i = 0; i < keep; ++i)
        flow.pieces.push_back(std::move(kept->pieces[i]));
    flow.pen = flow.pieces.back().end;
    flow.pen.placed = next.start;
    return flow;
}

std::unique_ptr<QTextLayout> PageLayout::pieceText(const Flow &flow, int start, int length) const
{
    auto layout = std::make_unique<QTextLayout>(flow.text.mid(start, length), flow.font);
    layout->setTextOption(flow.lines.option);
    layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> formats;
    for (const QTextLayout::FormatRange &range : flow.formats) {
        const int from = std::max(range.start, start);
        const int to = std::min(range.start + range.length, start + length);
        if (from < to)
            formats.append({ from - start, to - from, range.format });
    }
    layout->setFormats(formats);
    m_longestLayout = std::max<qsizetype>(m_longestLayout, length);
    ++m_piecesLaidOut;
    return layout;
}

void PageLayout::addPiece(Flow &flow) const
{
    const int start = flow.pen.placed;
    int window = pieceCharacters;
    for (;;) {
        const int end = int(std::min<qint64>(flow.length, qint64(start) + window));
        const bool last = end >= flow.length;
        std::unique_ptr<QTextLayout> layout = pieceText(flow, start, end - start);
        Pen pen = flow.pen;
        pen.placed = 0;
        pen.done = false;
        Lines lines = flow.lines;
        layout->beginLayout();
        makeLines(layout.get(), lines, pen, everything, std::numeric_limits<int>::max());
        int length = end - start;
        if (!last) {
            // The window's last line may end only because its text does: the next piece starts
            // with it. One line longer than the window is given a wider one.
            const int count = layout->lineCount();
            if (count < 2) {
                window *= 2;
                continue;
            }
            length = layout->lineAt(count - 1).textStart();
            layout = pieceText(flow, start, length);
            pen = flow.pen;
            pen.placed = 0;
            pen.done = false;
            lines = flow.lines;
            layout->beginLayout();
            makeLines(layout.get(), lines, pen, everything, length);
            if (!pen.done)
                layout->endLayout();
        }
        Piece piece;
        piece.start = start;
        piece.length = length;
        piece.y = flow.pen.y;
        piece.end = pen;
        piece.used = ++m_pieceUse;
        piece.layout = std::move(layout);
        flow.pen = pen;
        flow.pen.placed = start + length;
        flow.pen.done = last;
        flow.pieces.push_back(std::move(piece));
        keepLayouts();
        return;
    }
}

void PageLayout::keepLayouts() const
{
    // Lets go of the pieces used longest ago; each is laid out again as it was when next asked.
    for (;;) {
        const Piece *oldest = nullptr;
        int kept = 0;
        const auto count = [&](const Flow &flow) {
            for (const Piece &piece : flow.pieces) {
                if (!piece.layout)
                    continue;
                ++kept;
                if (!oldest || piece.used < oldest->used)
                    oldest = &piece;
            }
        };
        for (const Flow &flow : m_flows)
            count(flow);
        if (m_edited)
            count(*m_edited);
        if (kept <= keptPieces || !oldest)
            return;
        oldest->layout.reset();
    }
}

QTextLayout *PageLayout::pieceLayout(const Flow &flow, const Piece &piece) const
{
    piece.used = ++m_pieceUse;
    if (!piece.layout) {
        piece.layout = pieceText(flow, piece.start, piece.length);
        Pen pen;
        pen.firstLine = piece.start == 0;
        pen.y = piece.y;
        Lines lines = flow.lines;
        piece.layout->beginLayout();
        makeLines(piece.layout.get(), lines, pen, everything, piece.length);
        if (!pen.done)
            piece.layout->endLayout();
        keepLayouts();
    }
    const QPointF position(m_geometry.left, top(flow.index));
    if (piece.layout->position() != position)
        piece.layout->setPosition(position);
    return piece.layout.get();
}

std::size_t PageLayout::pieceAt(const Flow &flow, qreal y)
{
    const auto it = std::upper_bound(flow.pieces.begin(), flow.pieces.end(), y,
                                     [](qreal y, const Piece &piece) { return y < piece.y; });
    return it == flow.pieces.begin() ? 0 : std::size_t(it - flow.pieces.begin()) - 1;
}

std::size_t PageLayout::pieceOf(const Flow &flow, int local)
{
    const auto it
        = std::upper_bound(flow.pieces.begin(), flow.pieces.end(), local,
                           [](int local, const Piece &piece) { return local < piece.start; });
    return it == flow.pieces.begin() ? 0 : std::size_t(it - flow.pieces.begin()) - 1;
}

void PageLayout::flow(Flow &flow, qreal untilY, int characters) const
{
    const int stopAt = int(std::min<qint64>(qint64(flow.pen.placed) + characters, flow.length));
    while (!flow.pen.done
           && (flow.pieces.empty() || (flow.pen.y < untilY && flow.pen.placed < stopAt)))
        addPiece(flow);
}

bool PageLayout::flowsWaiting() const
{
    return std::any_of(m_flows.begin(), m_flows.end(),
                       [](const Flow &flow) { return !flow.pen.done; });
}

qreal PageLayout::flowHeight(const Flow &flow)
{
    const qreal made = std::max(flow.pen.y, flow.pen.bottom);
    if (flow.pen.done || flow.pen.placed <= 0)
        return made;
    // The lines still to make are as tall, for their characters, as the ones made.
    const qreal perCharacter = flow.pen.y / flow.pen.placed;
    return fixed(made + perCharacter * std::max(0, flow.length - flow.pen.placed));
}

PageLayout::Flow *PageLayout::flowOf(qsizetype index) const
{
    for (Flow &flow : m_flows) {
        if (flow.index == index)
            return &flow;
    }
    return nullptr;
}

bool PageLayout::extend(qsizetype index, qreal untilY, int characters) const
{
    Flow *lines = flowOf(index);
    if (!lines || lines->pen.done || lines->pen.y >= untilY)
        return false;
    const int before = lines->pen.placed;
    flow(*lines, untilY, characters);
    const bool made = lines->pen.placed != before;
    PageLayout *layout = self();
    layout->m_extents[std::size_t(index)].height = flowHeight(*lines);
    layout->shiftFrom(index + 1);
    // A view hears of the new size from the next slice, never in the middle of a paint.
    if (!m_slicer.isActive())
        layout->m_slicer.start();
    return made;
}

bool PageLayout::extendToPosition(qsizetype index, int local) const
{
    const Flow *lines = flowOf(index);
    if (!lines)
        return false;
    bool made = false;
    if (lines->pen.placed <= local && !lines->pen.done)
        made = extend(index, everything, local - lines->pen.placed + 1);
    // A screen beyond the caret's line too, so moving down a line finds it.
    const Piece &piece = lines->pieces[pieceOf(*lines, local)];
    const QTextLine line = pieceLayout(*lines, piece)->lineForTextPosition(local - piece.start);
    return extend(index, (line.isValid() ? line.y() : lines->pen.y) + aroundHeight) || made;
}

void PageLayout::caretLines(Flow &flow, const QTextBlock &block, int local) const
{
    QTextLayout *own = block.layout();
    if (!flow.caretOpen || own->lineCount() == 0) {
        own->clearLayout();
        own->setCacheEnabled(true);
        own->setTextOption(flow.lines.option);
        own->beginLayout();
        flow.caretOpen = true;
        flow.caret = Pen();
    }
    if (flow.caret.done)
        return;
    const Piece &piece = flow.pieces[pieceOf(flow, local)];
    const QTextLine line = pieceLayout(flow, piece)->lineForTextPosition(local - piece.start);
    const qreal untilY = (line.isValid() ? line.y() : flow.pen.y) + aroundHeight;
    Lines lines = flow.lines;
    if (flow.caret.placed <= local)
        makeLines(own, lines, flow.caret, everything, local + 1);
    makeLines(own, lines, flow.caret, untilY, std::numeric_limits<int>::max());
}

bool PageLayout::ensureLaidTo(int position, bool caret)
{
    settle();
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return false;
    if (!m_extents.empty() && !m_extents[std::size_t(block.blockNumber())].laid)
        ensureLaid(block);
    Flow *flow = flowOf(block.blockNumber());
    if (!flow)
        return false;
    Q_EMIT reflowing();
    const int local = position - block.position();
    bool made = extendToPosition(block.blockNumber(), local);
    if (caret) {
        const int before = block.layout()->lineCount();
        caretLines(*flow, block, local);
        made = made || block.layout()->lineCount() != before;
    }
    announceSize();
    Q_EMIT reflowed();
    return made;
}

void PageLayout::dropFlows(int from, int to)
{
    // Qt clears a changed block's layout: its pieces from the edited line on are made again.
    const QTextDocument *doc = document();
    std::erase_if(m_flows, [&](Flow &flow) {
        const QTextBlock block = doc->findBlockByNumber(int(flow.index));
        if (!block.isValid() || block.layout() != flow.own) {
            // Written anew as another block: what it can keep is found by its text.
            m_edited = std::move(flow);
            return true;
        }
        const bool changed = block.position() <= to && block.position() + block.length() >= from;
        if (changed && flow.index < qsizetype(m_extents.size())) {
            // Made again when next asked about.
            if (m_extents[std::size_t(flow.index)].laid)
                ++m_unlaid;
            m_extents[std::size_t(flow.index)].laid = false;
        }
        if (changed)
            m_edited = std::move(flow);
        return changed;
    });
}

bool PageLayout::sliceFlows()
{
    const auto waiting = std::find_if(m_flows.begin(), m_flows.end(),
                                      [](const Flow &flow) { return !flow.pen.done; });
    if (waiting == m_flows.end())
        return false;
    const qsizetype index = waiting->index;
    Q_EMIT reflowing();
    extend(index, everything, sliceCharacters);
    announceSize();
    Q_EMIT reflowed();
    return true;
}

int PageLayout::lineCount(const QTextBlock &block) const
{
    settle();
    if (const Flow *flow = flowOf(block.blockNumber())) {
        int count = 0;
        for (const Piece &piece : flow->pieces)
            count += pieceLayout(*flow, piece)->lineCount();
        return count;
    }
    ownLines(block);
    return block.layout()->lineCount();
}

QRectF PageLayout::lineRect(int position) const
{
    settle();
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QRectF();
    const int local = position - block.position();
    QTextLine line;
    QPointF at;
    if (const Flow *flow = flowOf(block.blockNumber())) {
        const Piece &piece = flow->pieces[pieceOf(*flow, local)];
        const QTextLayout *layout = pieceLayout(*flow, piece);
        line = layout->lineForTextPosition(local - piece.start);
        at = layout->position();
    } else {
        ownLines(block);
        line = block.layout()->lineForTextPosition(local);
        at = block.layout()->position();
    }
    if (!line.isValid())
        return QRectF();
    return line.rect().translated(at);
}

QRectF PageLayout::caretRect(int position) const
{
    settle();
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QRectF();
    int local = position - block.position();
    const QTextLayout *layout = block.layout();
    if (const Flow *flow = flowOf(block.blockNumber())) {
        if (flow->pen.placed <= local)
            extendToPosition(block.blockNumber(), local);
        const Piece &piece = flow->pieces[pieceOf(*flow, local)];
        layout = pieceLayout(*flow, piece);
        local -= piece.start;
    } else {
        blockBoundingRect(block);
    }
    const QTextLine line = layout->lineForTextPosition(local);
    if (!line.isValid())
        return QRectF();
    const QVariant width = property("cursorWidth");
    return QRectF(layout->position() + QPointF(line.cursorToX(local), line.y()),
                  QSizeF(width.isValid() ? width.toInt() : 1, line.height()));
}

QRectF PageLayout::lineRect(const QTextBlock &block, int line) const
{
    settle();
    ownLines(block);
    const QTextLayout *layout = block.layout();
    if (const Flow *flow = flowOf(block.blockNumber())) {
        for (const Piece &piece : flow->pieces) {
            layout = pieceLayout(*flow, piece);
            if (line < layout->lineCount())
                break;
            line -= layout->lineCount();
        }
    }
    if (line < 0 || line >= layout->lineCount())
        return QRectF();
    return layout->lineAt(line).rect().translated(layout->position());
}

void PageLayout::drawPieces(QPainter *painter, const PaintContext &context, const QTextBlock &block,
                            const Flow &flow) const
{
    const qreal blockTop = top(flow.index);
    const bool clipped = context.clip.isValid();
    const int position = block.position();
    const int length = block.length();
    std::size_t first = clipped ? pieceAt(flow, context.clip.top() - blockTop) : 0;
    // A line may be drawn a little above its top.
    if (first > 0)
        --first;
    int caret = context.cursorPosition - position;
    for (std::size_t i = first; i < flow.pieces.size(); ++i) {
        const Piece &piece = flow.pieces[i];
        if (clipped && blockTop + piece.y > context.clip.bottom())
            break;
        QTextLayout *layout = pieceLayout(flow, piece);
        const bool last = i + 1 == flow.pieces.size() && flow.pen.done;
        // A selection reaching past the block's end covers its separator on the last piece.
        const int end = piece.start + piece.length + (last ? 1 : 0);
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &selection : context.selections) {
            const int start = selection.cursor.selectionStart() - position;
            const int stop = selection.cursor.selectionEnd() - position;
            if (stop > start && start < end && stop > piece.start) {
                QTextLayout::FormatRange range;
                range.start = std::max(start, piece.start) - piece.start;
                range.length = std::min(stop, end) - piece.start - range.start;
                range.format = selection.format;
                selections.append(range);
            } else if (!selection.cursor.hasSelection()
                       && selection.format.hasProperty(QTextFormat::FullWidthSelection)
                       && block.contains(selection.cursor.position())) {
                const int at = selection.cursor.position() - position - piece.start;
                if (at < 0 || at > piece.length || (at == piece.length && !last))
                    continue;
                const QTextLine line = layout->lineForTextPosition(at);
                QTextLayout::FormatRange range;
                range.start = line.textStart();
                range.length = line.textLength();
                if (last && range.start + range.length == length - 1 - piece.start)
                    ++range.length;
                range.format = selection.format;
                selections.append(range);
            }
        }
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, QPointF(0, 0), selections, clipped ? context.clip : QRectF());
        const bool holdsCaret = caret >= piece.start
            && (caret < piece.start + piece.length
                || (last && caret <= piece.start + piece.length));
        if (holdsCaret && context.cursorPosition >= 0) {
            const QVariant width = property("cursorWidth");
            painter->setPen(context.palette.color(QPalette::Text));
            layout->drawCursor(painter, QPointF(0, 0), caret - piece.start,
                               width.isValid() ? width.toInt() : 1);
        }
    }
}

int PageLayout::hitPieces(const QTextBlock &block, const Flow &flow, QPointF point,
                          Qt::HitTestAccuracy accuracy) const
{
    const qreal y = point.y() - top(flow.index);
    if (flow.pieces.empty())
        return accuracy == Qt::ExactHit ? -1 : block.position();
    const Piece &piece = flow.pieces[pieceAt(flow, y)];
    const QTextLayout *layout = pieceLayout(flow, piece);
    if (layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : block.position() + piece.start;
    const int at = hitLines(*layout, point, accuracy);
    return at < 0 ? at : block.position() + piece.start + at;
}

} // namespace Quillora
