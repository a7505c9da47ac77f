// The page layout's lines: each block's lines made with its QTextLayout, and a long block's made
// a screenful at a time.

#include "app/Notebook/PageLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillora {

namespace {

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

PageLayout::Extent PageLayout::layoutBlock(const QTextBlock &block) const
{
    ++m_blocksLaidOut;
    Extent extent;
    extent.before = spaceBefore(block);
    extent.laid = true;
    QTextLayout *layout = block.layout();
    const qsizetype index = block.blockNumber();
    // A flow of this block ends here: its lines are made again from the start.
    std::erase_if(m_flows, [&](const Flow &flow) { return flow.index == index; });
    if (!block.isVisible()) {
        layout->clearLayout();
        return extent;
    }
    const bool pieces = block.length() > longBlock && m_geometry.width >= 0;
    layout->setCacheEnabled(pieces);
    Flow lines = startFlow(block);
    if (pieces) {
        flow(lines, aroundHeight, sliceCharacters);
    } else {
        flow(lines, everything, std::numeric_limits<int>::max());
    }
    extent.height = flowHeight(lines);
    if (!lines.done) {
        m_flows.push_back(lines);
        if (!m_slicer.isActive())
            self()->m_slicer.start();
    }
    return extent;
}

PageLayout::Flow PageLayout::startFlow(const QTextBlock &block) const
{
    Flow flow;
    flow.index = block.blockNumber();
    flow.layout = block.layout();
    flow.length = block.length() - 1;
    flow.format = block.blockFormat();
    const QTextBlockFormat &format = flow.format;
    const Qt::LayoutDirection direction = block.textDirection();
    const QTextOption defaults = document()->defaultTextOption();
    QTextOption &option = flow.option;
    option = defaults;
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = defaults.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || m_geometry.width < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    flow.layout->setTextOption(option);
    flow.wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    qreal extra = 0;
    if (defaults.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extra = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const qreal indent = fixed(format.indent() * m_geometry.indentWidth);
    flow.rtl = direction == Qt::RightToLeft;
    const qreal leftMargin = fixed(format.leftMargin()) + (flow.rtl ? extra : indent);
    const qreal rightMargin = fixed(format.rightMargin()) + (flow.rtl ? indent : extra);
    flow.xLeft = m_geometry.left;
    const qreal xRight = std::max(m_geometry.width, 0.0) - m_geometry.right;
    flow.left = flow.xLeft + leftMargin;
    flow.right = xRight - rightMargin;
    flow.layout->beginLayout();
    return flow;
}

void PageLayout::flow(Flow &flow, qreal untilY, int characters) const
{
    QTextLayout *layout = flow.layout;
    const int stopAt = flow.placed + std::min(characters, flow.length + 1 - flow.placed);
    while (flow.y < untilY && flow.placed < stopAt) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            layout->endLayout();
            flow.done = true;
            return;
        }
        line.setLeadingIncluded(true);
        qreal left = flow.left;
        qreal right = flow.right;
        if (flow.firstLine) {
            const qreal textIndent = fixed(flow.format.textIndent());
            if (flow.rtl)
                right -= textIndent;
            else
                left += textIndent;
            flow.firstLine = false;
        }
        line.setLineWidth(right - left);
        if (fixed(line.naturalTextWidth()) > right - left && flow.wordOrAnywhere) {
            // A word wider than the column: the line takes the whole word, as the stock layout
            // does, and the lines after it wrap at words.
            const qreal natural = line.naturalTextWidth();
            flow.option.setWrapMode(QTextOption::WrapAnywhere);
            layout->setTextOption(flow.option);
            line.setLineWidth(std::max(natural, right - left));
            flow.option.setWrapMode(QTextOption::WordWrap);
            layout->setTextOption(flow.option);
        }
        const LineMetrics m = lineMetrics(flow.format, line);
        line.setPosition(QPointF(left - flow.xLeft, flow.y - m.adjustment));
        flow.bottom = flow.y + m.bottom;
        flow.y += m.height;
        flow.placed = line.textStart() + line.textLength();
    }
}

qreal PageLayout::flowHeight(const Flow &flow)
{
    const qreal made = std::max(flow.y, flow.bottom);
    if (flow.done || flow.placed <= 0)
        return made;
    // The lines still to make are as tall, for their characters, as the ones made.
    const qreal perCharacter = flow.y / flow.placed;
    return fixed(made + perCharacter * std::max(0, flow.length - flow.placed));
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
    if (!lines || lines->y >= untilY)
        return false;
    const int before = lines->placed;
    flow(*lines, untilY, characters);
    const bool made = lines->placed != before || lines->done;
    PageLayout *layout = self();
    layout->m_extents[std::size_t(index)].height = flowHeight(*lines);
    if (lines->done)
        std::erase_if(m_flows, [&](const Flow &flow) { return flow.index == index; });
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
    if (lines->placed <= local)
        made = extend(index, everything, local - lines->placed + 1);
    // A screen beyond the caret's line too, so moving down a line finds it.
    if (const Flow *rest = flowOf(index)) {
        const QTextLine line = rest->layout->lineForTextPosition(local);
        made = extend(index, (line.isValid() ? line.y() : rest->y) + aroundHeight) || made;
    }
    return made;
}

bool PageLayout::ensureLaidTo(int position)
{
    settle();
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !flowOf(block.blockNumber()))
        return false;
    Q_EMIT reflowing();
    const bool made = extendToPosition(block.blockNumber(), position - block.position());
    announceSize();
    Q_EMIT reflowed();
    return made;
}

void PageLayout::dropFlows(int from, int to)
{
    // Qt clears a changed block's layout: its flow cannot go on.
    const QTextDocument *doc = document();
    std::erase_if(m_flows, [&](const Flow &flow) {
        const QTextBlock block = doc->findBlockByNumber(int(flow.index));
        if (!block.isValid() || block.layout() != flow.layout)
            return true;
        const bool changed = block.position() <= to && block.position() + block.length() >= from;
        if (changed && flow.index < qsizetype(m_extents.size())) {
            // Made again when next asked about.
            if (m_extents[std::size_t(flow.index)].laid)
                ++m_unlaid;
            m_extents[std::size_t(flow.index)].laid = false;
        }
        return changed;
    });
}

bool PageLayout::sliceFlows()
{
    if (m_flows.empty())
        return false;
    const qsizetype index = m_flows.front().index;
    Q_EMIT reflowing();
    extend(index, everything, sliceCharacters);
    announceSize();
    Q_EMIT reflowed();
    return true;
}

} // namespace Quillora
