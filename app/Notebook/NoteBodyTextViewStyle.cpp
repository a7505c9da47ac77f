// A change of the page's look (Bigger, Smaller, the appearance) made in place. Drawing the note
// anew into a document of its own costs a long note a tenth of a second and leaves the view at
// its top; the text, the caret, the selection and the marks are the same before and after, only
// the formats change. So the blocks keep their text and take the new formats where they are: the
// ones from the view's top down a screen at once, laid out and shown with the text that was at
// the top still there; the ones a scroll brings into view as it does; the rest in slices on the
// event loop, while the text in view stays where it is.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageLayout.h"

#include "Editor/DocumentRenderer.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace Quillora {

namespace {

// The most blocks one slice gives the new look: each is laid out again as it takes it, and a
// slice of them stays well within a frame beside the layout's own slice.
constexpr qsizetype sliceBlocks = 64;

// Formats already made during one pass: runs that look alike share one format, and the fonts are
// asked for once per look rather than once per run, as a render of the page shares them.
class Formats final {
public:
    explicit Formats(const PageText::Look &look)
        : m_look(look)
    {
    }
    QTextCharFormat operator()(const InlineRun &run, const Block &block)
    {
        // A link carries its destination: its format is its own.
        if (run.link)
            return PageText::attributes(run, block, m_look);
        const Key key { DocumentRenderer::font(run, block, m_look.step), run.style.rawValue,
                        DocumentRenderer::luminance(run, block) };
        for (const auto &[seen, format] : m_formats) {
            if (seen == key)
                return format;
        }
        m_formats.append({ key, PageText::attributes(run, block, m_look) });
        return m_formats.last().second;
    }

private:
    struct Key {
        DocumentRenderer::FontSpec font;
        int style;
        double luminance;
        friend bool operator==(const Key &, const Key &) = default;
    };
    PageText::Look m_look;
    QList<std::pair<Key, QTextCharFormat>> m_formats;
};

// Gives block `index` of `document`, shown by `paragraph`, the formats of `look`. A paragraph
// whose text is not the block's (an edit not read back yet) is left: it is drawn anew with the
// page's look when it is.
void restyle(QTextCursor &cursor, const QTextBlock &paragraph, qsizetype index,
             const NoteDocument &document, const PageText::Look &look, Formats &formats)
{
    const Block &block = document.blocks.at(index);
    qsizetype length = 0;
    for (const InlineRun &run : block.content())
        length += run.text.size();
    if (length != paragraph.length() - 1)
        return;
    cursor.setPosition(paragraph.position());
    PageText::setParagraph(cursor, index, document, look);
    // The paragraph break before a block is drawn as the block's plain text.
    const QTextCharFormat plain = formats(InlineRun(), block);
    if (cursor.blockCharFormat() != plain)
        cursor.setBlockCharFormat(plain);
    int at = paragraph.position();
    for (const InlineRun &run : block.content()) {
        const int end = at + int(run.text.size());
        if (end > at) {
            cursor.setPosition(at);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(formats(run, block));
        }
        at = end;
    }
}

} // namespace

void NoteBodyTextView::setLook(const PageText::Look &look)
{
    if (look == m_look)
        return;
    // A change still under way is taken over by this one.
    m_restyler.stop();
    auto *layout = qobject_cast<PageLayout *>(document()->documentLayout());
    // A page with tables (the stock layout lays out all of it at once anyway), or one whose
    // blocks are not the document's yet, is drawn anew.
    if (!layout || document()->blockCount() != m_document.blocks.size()) {
        m_restyler.stop();
        m_look = look;
        applyPalette();
        applyMetrics();
        if (m_editing) {
            m_editing->rerender();
        } else {
            const int position = textCursor().position();
            showDocument(m_document);
            QTextCursor cursor(document());
            cursor.setPosition(std::min(position, document()->characterCount() - 1));
            setTextCursor(cursor);
        }
        return;
    }
    // Where the view is: the block at its top, and how far down it the view starts as a share of
    // its height, which the new look keeps.
    const int scroll = verticalScrollBar()->value();
    const qsizetype top = layout->blockAt(scroll);
    const QTextBlock topBlock = document()->findBlockByNumber(int(top));
    const qreal height = layout->blockBoundingRect(topBlock).height();
    const qreal share
        = height > 0 ? std::clamp((scroll - layout->blockTop(top)) / height, 0.0, 1.0) : 0.0;

    m_look = look;
    ++m_style;
    m_restyling = document();
    m_restyleClean = 0;
    applyPalette();
    applyMetrics();
    // The block above the top one too: the space between them is its bottom margin.
    restyleDown(std::max<qsizetype>(top - 1, 0), viewport()->height() + height);
    // The text at the top laid out in the new look and put back at the top.
    const qreal newHeight = layout->blockBoundingRect(topBlock).height();
    m_place = Place { top, share * newHeight, -1, -1 };
    keepPlace();
    m_place.reset();
    viewport()->update();
    m_restyleNext = std::min<qsizetype>(top + 1, document()->blockCount() - 1);
    m_restyler.start();
}

void NoteBodyTextView::restyleDown(qsizetype first, qreal height)
{
    auto *layout = qobject_cast<PageLayout *>(document()->documentLayout());
    if (!layout)
        return;
    const qsizetype count = document()->blockCount();
    // A handful at a time: the blocks' heights in the new look are known only once they have it.
    constexpr qsizetype step = 16;
    const qreal from = layout->blockTop(first);
    qsizetype k = first;
    while (k < count && layout->blockTop(k) - from < height) {
        qsizetype budget = step;
        k = restyleBlocks(k, step, budget);
    }
}

void NoteBodyTextView::restyleShown()
{
    auto *layout = qobject_cast<PageLayout *>(document()->documentLayout());
    if (!m_restyler.isActive() || document() != m_restyling || !layout
        || document()->blockCount() != m_document.blocks.size())
        return;
    holdPlace();
    const int scroll = verticalScrollBar()->value();
    const qsizetype top = layout->blockAt(scroll);
    restyleDown(std::max<qsizetype>(top - 1, 0),
                scroll - layout->blockTop(top) + viewport()->height());
    keepPlace();
}

void NoteBodyTextView::restyleSlice()
{
    // Another note is shown: it was drawn in the page's look.
    if (document() != m_restyling) {
        m_restyler.stop();
        return;
    }
    // An edit not read back yet: the slice waits for it.
    const qsizetype count = document()->blockCount();
    if (count != m_document.blocks.size())
        return;
    holdPlace();
    // Round the document from where the last slice stopped, until a whole round finds every
    // block in the look (an edit may have added blocks behind the slices).
    qsizetype budget = sliceBlocks;
    while (budget > 0 && m_restyleClean < count) {
        const qsizetype from = m_restyleNext >= count ? 0 : m_restyleNext;
        const qsizetype before = budget;
        const qsizetype next = restyleBlocks(from, count - from, budget);
        m_restyleClean = budget < before ? 0 : m_restyleClean + (next - from);
        m_restyleNext = next >= count ? 0 : next;
    }
    keepPlace();
    if (m_restyleClean >= count)
        m_restyler.stop();
}

qsizetype NoteBodyTextView::restyleBlocks(qsizetype first, qsizetype scan, qsizetype &budget)
{
    QTextDocument *page = document();
    QTextBlock paragraph = page->findBlockByNumber(int(first));
    // Nothing waiting: no edit is opened.
    {
        QTextBlock block = paragraph;
        qsizetype k = 0;
        while (block.isValid() && k < scan && block.userState() == m_style) {
            block = block.next();
            ++k;
        }
        if (!block.isValid() || k == scan)
            return first + k;
    }
    Formats formats(m_look);
    // Only the formats change: nobody is told the text changed, and nothing is read back.
    const Applying applying(*this);
    const QSignalBlocker quiet(this);
    QTextCursor cursor(page);
    cursor.beginEditBlock();
    qsizetype k = first;
    for (; paragraph.isValid() && scan > 0 && budget > 0;
         paragraph = paragraph.next(), ++k, --scan) {
        if (paragraph.userState() == m_style || k >= m_document.blocks.size())
            continue;
        --budget;
        paragraph.setUserState(m_style);
        restyle(cursor, paragraph, k, m_document, m_look, formats);
    }
    cursor.endEditBlock();
    return k;
}

} // namespace Quillora
