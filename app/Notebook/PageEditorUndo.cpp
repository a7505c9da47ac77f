// The page editor's undo: each step keeps the blocks an edit replaced and the blocks it put in
// their place, so undoing gives back document values (a rule's block kind, a list item's
// structure), not just characters. Typing coalesces into one step until the caret moves by
// anything but typing.

#include "app/Notebook/PageEditor.h"

namespace Quillora {

void PageEditor::record(const Span &span, const QList<Block> &before, const QList<Block> &after,
                        const DocumentRange &selectionBefore, const DocumentRange &selectionAfter,
                        bool typing)
{
    Entry entry { span.first, before, after, selectionBefore, selectionAfter, typing };
    if (m_capture) // the whole dictation becomes one step when it ends
        return;
    m_undo.resize(m_undoIndex);
    if (typing && m_coalescing && !m_undo.isEmpty()) {
        Entry &last = m_undo.last();
        if (last.typing && last.first == entry.first && last.after.size() == entry.before.size()
            && entry.before == last.after) {
            last.after = entry.after;
            last.selectionAfter = entry.selectionAfter;
            return;
        }
    }
    m_undo.append(entry);
    m_undoIndex = m_undo.size();
    m_coalescing = typing;
}

bool PageEditor::undo()
{
    if (!m_view)
        return false;
    if (isCapturing() || m_undoIndex == 0)
        return false;
    const Entry entry = m_undo.at(m_undoIndex - 1);
    if (!spliceBlocks(Span { entry.first, entry.after.size(), entry.before.size() }, entry.before))
        return false;
    --m_undoIndex;
    m_coalescing = false;
    select(entry.selectionBefore);
    schedulePush();
    Q_EMIT documentChanged();
    return true;
}

bool PageEditor::redo()
{
    if (!m_view)
        return false;
    if (isCapturing() || m_undoIndex >= m_undo.size())
        return false;
    const Entry entry = m_undo.at(m_undoIndex);
    if (!spliceBlocks(Span { entry.first, entry.before.size(), entry.after.size() }, entry.after))
        return false;
    ++m_undoIndex;
    m_coalescing = false;
    select(entry.selectionAfter);
    schedulePush();
    Q_EMIT documentChanged();
    return true;
}

} // namespace Quillora
