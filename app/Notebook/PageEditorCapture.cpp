// The page editor's side of a live dictation: one undo step from its start to its settle, and a
// cancel that gives back the page as it was without leaving a step.

#include "app/Notebook/PageEditor.h"

namespace Quillora {

void PageEditor::beginCapture()
{
    beginStep(true);
}

void PageEditor::beginGroup()
{
    beginStep(false);
}

void PageEditor::beginStep(bool exclusive)
{
    if (!m_view || m_capture)
        return;
    m_coalescing = false;
    m_capture = Capture { m_view->noteDocument(), selectedRange().value_or(DocumentRange()),
                          m_undoIndex, exclusive };
}

void PageEditor::endCapture()
{
    if (!m_view)
        return;
    if (!m_capture)
        return;
    const Capture capture = *std::exchange(m_capture, std::nullopt);
    const NoteDocument &now = m_view->noteDocument();
    if (const Span span = difference(capture.document, now); !span.isEmpty())
        record(span, capture.document.blocks.mid(span.first, span.oldCount),
               now.blocks.mid(span.first, span.newCount), capture.selection,
               selectedRange().value_or(capture.selection), false);
    m_coalescing = false;
}

void PageEditor::cancelCapture()
{
    if (!m_view)
        return;
    if (!m_capture)
        return;
    const Capture capture = *std::exchange(m_capture, std::nullopt);
    m_view->setPendingCaptureRange(std::nullopt);
    const Span span = difference(m_view->noteDocument(), capture.document);
    if (spliceBlocks(span, capture.document.blocks.mid(span.first, span.newCount)))
        select(capture.selection);
    schedulePush();
    Q_EMIT documentChanged();
}

} // namespace Quillora
