// Dictation into the notebook: a finished dictation routed to a note, and the live dictation
// that streams into the open page.

#include "NotebookModel.h"
#include "NotebookTasks.h"

#include "Notes/Index/NoteIndex.h"

namespace Quillora {

using NotebookTasks::describeCurrent;

// Dictation routed to a note.

void NotebookModel::writeDictation(const QString &text, NoteTarget target)
{
    const QString final = trimKeepingTrailingBreaks(text);
    if (final.isEmpty())
        return;
    if (target == NoteTarget::openNote && m_page && m_selection && !m_trashed.contains(*m_selection)
        && m_page->insertDictation(final)) {
        flushPage();
        saveDraft(SaveTrigger::captureSettled);
        return;
    }
    dictationTask(final + QLatin1Char('\n'));
}

QCoro::Task<> NotebookModel::dictationTask(QString body)
{
    Pending pending(this);
    try {
        // One write: the note never exists on disk without the words.
        QCoro::Task<NoteRecord> task = m_store->newNote(m_clock->now(), body);
        const NoteRecord created = co_await std::move(task);
        if (!pending)
            co_return;
        afterWrite(created);
        m_search->upsert(created);
        putLoaded(created);
        setSelection(created.id);
        load();
    } catch (...) {
        const QString reason = describeCurrent();
        if (m_env.rescueDictation)
            m_env.rescueDictation(body);
        if (pending)
            fail(reason);
    }
}

} // namespace Quillora
