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

void NotebookModel::setPage(NotebookPage *page)
{
    if (page == m_page)
        return;
    // The words streamed so far stay where they are; autosave runs again at once.
    if (m_live)
        keepPending(finishStreaming());
    m_page = page;
}

bool NotebookModel::beginStreamingCapture()
{
    if (m_live || !m_page || !m_selection || m_trashed.contains(*m_selection))
        return false;
    const auto start = m_page->beginLiveCapture();
    if (!start)
        return false;
    m_scheduler.suspendForCapture();
    m_live.emplace(*start, true);
    flushPage();
    return true;
}

bool NotebookModel::pageIsGone()
{
    if (!m_live || (m_page && m_page->isOpen()))
        return false;
    // The page closed mid-dictation: the capture ends here, autosave runs again.
    keepPending(finishStreaming());
    return true;
}

void NotebookModel::updateStreamingCapture(const PolishPreview &preview)
{
    if (!m_live || pageIsGone())
        return;
    if (const auto edit = m_live->update(preview)) {
        m_page->applyLive(*edit, false);
        flushPage();
    }
}

void NotebookModel::settleStreamingCapture(const QString &text)
{
    if (!m_live || pageIsGone())
        return;
    const QString final = trimKeepingTrailingBreaks(text);
    m_page->applyLive(m_live->settle(final), true);
    m_page->endLiveCapture(false);
    flushPage();
    // The settled words are on disk right away.
    if (finishStreaming()) {
        if (const auto open = selectedNote(); open && !m_trashed.contains(open->id))
            persist(m_draft, *open);
    } else {
        saveDraft(SaveTrigger::captureSettled);
    }
}

void NotebookModel::cancelStreamingCapture()
{
    if (!m_live || pageIsGone())
        return;
    m_page->endLiveCapture(true);
    flushPage();
    keepPending(finishStreaming());
}

bool NotebookModel::finishStreaming()
{
    m_live.reset();
    return m_scheduler.resumeAfterCapture(now());
}

void NotebookModel::keepPending(bool pending)
{
    // Edits that waited for the dictation to end are saved by the ticker in its own time.
    if (!pending)
        return;
    m_scheduler.edited(now());
    if (!m_ticker.isActive())
        startTicking();
}

} // namespace Quillora
