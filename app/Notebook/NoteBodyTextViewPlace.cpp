// The text view keeps the text in view in place while the page layout lays out blocks above it,
// and has the caret's lines laid out wherever the caret goes.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageLayout.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <utility>

namespace Quillora {

void NoteBodyTextView::holdPlace()
{
    // Never scrolled in the middle of a paint: what it lays out lies outside what it paints.
    if (m_painting)
        return;
    auto *layout = qobject_cast<PageLayout *>(document()->documentLayout());
    const int scroll = verticalScrollBar()->value();
    // The place is kept from slice to slice while nothing else scrolled or changed the page,
    // so the rounding of each step never adds up.
    if (!layout
        || (m_place && m_place->scroll == scroll && m_place->revision == document()->revision()))
        return;
    const qsizetype block = layout->blockAt(scroll);
    m_place = Place { block, scroll - layout->blockTop(block), scroll, document()->revision() };
}

void NoteBodyTextView::keepPlace()
{
    auto *layout = qobject_cast<PageLayout *>(document()->documentLayout());
    if (m_painting || !layout || !m_place)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int wanted = int(std::lround(layout->blockTop(m_place->block) + m_place->above));
    m_keepingPlace = true;
    bar->setValue(wanted);
    m_keepingPlace = false;
    // A scroll bar at its end cannot follow all the way: the text in view moved after all.
    if (bar->value() != wanted)
        viewport()->update();
    m_place->scroll = bar->value();
}

void NoteBodyTextView::placeCaret()
{
    // In the middle of an edit the caret passes through places the edit then moves it from (the
    // end of a paragraph written anew): it is placed once the edit is complete.
    if (m_applying > 0) {
        // Asked for while the view is held, the placement after the edit is held as well.
        m_caretQueuedHeld = m_scrollHeld > 0;
        if (!std::exchange(m_caretQueued, true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_caretQueued = false;
                    layCaret(!std::exchange(m_caretQueuedHeld, false));
                },
                Qt::QueuedConnection);
        return;
    }
    layCaret(m_scrollHeld == 0);
}

void NoteBodyTextView::layCaret(bool scrolls)
{
    auto *layout = qobject_cast<PageLayout *>(document()->documentLayout());
    if (layout && layout->ensureLaidTo(textCursor().position(), hasFocus()) && scrolls)
        ensureCursorVisible();
}

void NoteBodyTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    placeCaret();
}

NoteBodyTextView::ScrollHeld::ScrollHeld(NoteBodyTextView &view)
    : m_view(&view)
    , m_outermost(view.m_scrollHeld++ == 0)
{
    if (!m_outermost)
        return;
    // Placing the caret asks the bars to show it (QTextEdit always does): while held they take
    // each value without telling the view, which goes on showing what it showed.
    int i = 0;
    for (QScrollBar *bar : { view.verticalScrollBar(), view.horizontalScrollBar() }) {
        m_bars[i++] = Bar { bar->value(), bar->minimum(), bar->maximum() };
        bar->blockSignals(true);
    }
}

NoteBodyTextView::ScrollHeld::~ScrollHeld()
{
    if (!m_view)
        return;
    --m_view->m_scrollHeld;
    if (!m_outermost)
        return;
    int i = 0;
    for (QScrollBar *bar : { m_view->verticalScrollBar(), m_view->horizontalScrollBar() }) {
        const Bar held = m_bars[i++];
        bar->setValue(held.value);
        bar->blockSignals(false);
        // What the view missed while held: a page that grew or shrank shows or hides its bar,
        // and one now shorter than where it stood moves to its new end as for any scroll.
        if (bar->minimum() != held.minimum || bar->maximum() != held.maximum)
            Q_EMIT bar->rangeChanged(bar->minimum(), bar->maximum());
        if (bar->value() != held.value)
            Q_EMIT bar->valueChanged(bar->value());
    }
}

} // namespace Quillora
