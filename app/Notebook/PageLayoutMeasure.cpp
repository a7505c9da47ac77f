// The page layout's measured blocks: a block's height from lines made in a layout that goes once
// they are counted, and its own layout's lines made only when it is drawn or hit.

#include "app/Notebook/PageLayout.h"

#include "app/Notebook/PageText.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <limits>

namespace Quillora {

PageLayout::Extent PageLayout::measureBlock(const QTextBlock &block) const
{
    if (!block.isVisible() || block.length() > longBlock
        || block.blockFormat().boolProperty(PageText::pieceProperty)
        || block.next().blockFormat().boolProperty(PageText::pieceProperty))
        return layoutBlock(block);
    ++m_blocksLaidOut;
    const qsizetype index = block.blockNumber();
    if (m_edited && m_edited->index == index)
        m_edited.reset();
    std::erase_if(m_flows, [&](const Flow &flow) { return flow.index == index; });
    // Lines an earlier layout left in the block's own layout would be taken for this one's
    // (clearing makes no layout where there is none).
    QTextBlock(block).clearLayout();
    Extent extent;
    extent.before = spaceBefore(block);
    extent.laid = true;
    // The same layout the block's own is: made from the block, its formats read from the
    // document, so its lines break where the own layout's will.
    QTextLayout measured(block);
    measured.setCacheEnabled(false);
    Lines lines = linesOf(block);
    measured.setTextOption(lines.option);
    measured.beginLayout();
    Pen pen;
    makeLines(&measured, lines, pen, std::numeric_limits<qreal>::max(),
              std::numeric_limits<int>::max());
    m_longestLayout = std::max<qsizetype>(m_longestLayout, block.length() - 1);
    extent.height = std::max(pen.y, pen.bottom);
    return extent;
}

void PageLayout::ownLines(const QTextBlock &block) const
{
    const qsizetype index = block.blockNumber();
    if (index < 0 || index >= qsizetype(m_extents.size()) || !m_extents[std::size_t(index)].laid
        || !block.isVisible() || flowOf(index) || block.layout()->lineCount() > 0)
        return;
    const qsizetype counted = m_blocksLaidOut;
    const Extent laid = layoutBlock(block);
    m_blocksLaidOut = counted;
    Extent &extent = self()->m_extents[std::size_t(index)];
    if (laid.height == extent.height)
        return;
    extent.height = laid.height;
    self()->shiftFrom(index + 1);
    // The view hears of the new size from the next slice.
    if (!m_slicer.isActive())
        self()->m_slicer.start();
}

} // namespace Quillora
