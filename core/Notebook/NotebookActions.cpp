// The note actions of the notebook model: new, duplicate, rename, trash and restore.

#include "NotebookModel.h"
#include "NotebookTasks.h"

#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteFileName.h"

namespace Quillora {

using NotebookTasks::describeCurrent;

void NotebookModel::newNote(const QString &body)
{
    newNoteTask(body);
}

QCoro::Task<> NotebookModel::newNoteTask(QString body)
{
    Pending pending(this);
    NoteRecord created;
    try {
        QCoro::Task<NoteRecord> task = m_store->newNote(m_clock->now(), body);
        created = co_await std::move(task);
    } catch (...) {
        co_return;
    }
    if (!pending)
        co_return;
    afterWrite(created);
    putLoaded(created);
    if (!isSearching())
        regroup();
    const bool blank = body.trimmed().isEmpty();
    setSelection(created.id);
    if (blank)
        m_blankNote = created.id;
    setPageFocusNote(created.id);
    load();
    m_search->upsert(created);
}

void NotebookModel::leaveBlankNote()
{
    const std::optional<NoteRecord> open = selectedNote();
    if (!open || open->id != m_blankNote)
        return;
    const std::optional<QUuid> next = NoteGrouping::selection(open->id, m_groups);
    selectFrom(next, open);
}

bool NotebookModel::discardIfBlank(const NoteRecord &note)
{
    if (!m_blankNote || *m_blankNote != note.id)
        return false;
    m_blankNote.reset();
    // Written in, it is a note like any other from now on.
    if (!m_draft.trimmed().isEmpty() || m_unsaved.contains(note.id))
        return false;
    m_notes.removeIf([&](const NoteRecord &record) { return record.id == note.id; });
    Q_EMIT notesChanged();
    if (!isSearching())
        regroup();
    discardBlankTask(note);
    return true;
}

QCoro::Task<> NotebookModel::discardBlankTask(NoteRecord note)
{
    Pending pending(this);
    try {
        QCoro::Task<bool> task = m_store->discardBlank(note);
        const bool gone = co_await std::move(task);
        if (!pending)
            co_return;
        if (gone)
            m_search->remove(note.relativePath);
        else
            load();
    } catch (...) {
        // Still on disk: the next load lists it again, as the file it is.
        if (pending)
            load();
    }
}

void NotebookModel::duplicate(const QUuid &id)
{
    const std::optional<NoteRecord> source = note(id);
    if (!source)
        return;
    flushPage();
    std::optional<QString> body;
    if (m_selection == id && m_isDraftDirty) {
        body = m_draft;
        saveDraft(SaveTrigger::blur);
    }
    duplicateTask(*source, body);
}

QCoro::Task<> NotebookModel::duplicateTask(NoteRecord source, std::optional<QString> body)
{
    Pending pending(this);
    try {
        QCoro::Task<NoteRecord> task = m_store->duplicate(source, body, m_clock->now());
        const NoteRecord copy = co_await std::move(task);
        if (!pending)
            co_return;
        putLoaded(copy);
        load();
        setSelection(copy.id);
        setPageFocusNote(copy.id);
        m_search->upsert(copy);
    } catch (...) {
        if (pending)
            fail(describeCurrent());
    }
}

void NotebookModel::renameSelected(const QString &name,
                                   std::function<void(std::optional<QString>)> completion)
{
    const std::optional<NoteRecord> open = selectedNote();
    if (!open) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    saveDraft(SaveTrigger::blur);
    renameTask(*open, name, std::move(completion));
}

QCoro::Task<> NotebookModel::renameTask(NoteRecord note, QString name,
                                        std::function<void(std::optional<QString>)> completion)
{
    Pending pending(this);
    std::optional<QString> message;
    try {
        QCoro::Task<NoteRecord> task = m_store->rename(note, name);
        const NoteRecord renamed = co_await std::move(task);
        if (!pending)
            co_return;
        if (renamed.relativePath != note.relativePath) {
            m_search->remove(note.relativePath);
            m_search->upsert(renamed);
            // The draft may have moved on while the file moved: keep it with the note.
            const QString draft = m_draft;
            const bool dirty = m_isDraftDirty;
            const bool wasOpen = m_selection == note.id;
            putLoaded(renamed, note.relativePath);
            if (wasOpen && renamed.id != note.id) {
                m_selection = renamed.id;
                Q_EMIT selectionChanged();
            }
            setDraft(draft);
            setDirty(dirty);
            load();
        }
    } catch (const NoteRenameError &error) {
        message = error.kind() == NoteRenameError::Kind::emptyName
            ? QStringLiteral("That name has nothing in it.")
            : error.description();
    } catch (...) {
        message = describeCurrent();
    }
    if (pending && completion)
        completion(message);
}

void NotebookModel::trash(const QUuid &id)
{
    const std::optional<NoteRecord> target = note(id);
    if (!target)
        return;
    const std::optional<QUuid> next = NoteGrouping::selection(id, m_groups);
    std::optional<QString> keptDraft;
    if (m_selection == id) {
        flushPage();
        // The draft is written into the note before it goes, so an undo brings the words back;
        // until then the page is cleared and no tick, push or event can write the note again.
        // While the page asks about another program's version, that version is what goes to the
        // Trash: the page's words wait aside, as a failed save's do, and come back with an undo.
        if (m_isDraftDirty && m_heldForDisk.contains(id))
            keepAside(id, m_draft, m_edits);
        else if (m_isDraftDirty)
            keptDraft = m_draft;
        stopTicking();
        m_scheduler.reset();
        setDirty(false);
        setDraft(QString());
    }
    m_trashed.insert(id);
    trashTask(*target, next, keptDraft);
}

QCoro::Task<> NotebookModel::trashTask(NoteRecord note, std::optional<QUuid> next,
                                       std::optional<QString> keptDraft)
{
    Pending pending(this);
    NoteRecord toTrash = note;
    bool draftSaved = !keptDraft;
    if (keptDraft) {
        try {
            QCoro::Task<NoteRecord> saving
                = m_store->save(*keptDraft, note, NoteOverwrite::ifUnchanged);
            toTrash = co_await std::move(saving);
            draftSaved = true;
            if (pending)
                afterWrite(toTrash);
        } catch (const NoteChangedOnDiskError &) {
            // Another program wrote the file meanwhile: its version is what goes, the words wait
            // aside for the answer.
            if (pending) {
                m_heldForDisk.insert(note.id);
                keepAside(note.id, *keptDraft, m_edits);
                keptDraft.reset();
                draftSaved = true;
            }
        } catch (...) {
            // Still trashed as it is on disk; the words come back to the page if the trash fails.
        }
        if (!pending)
            co_return;
    }
    if (m_heldForDisk.contains(note.id)) {
        // The receipt holds the words the file has, so an undo writes nothing over them.
        QCoro::Task<QList<NoteRecord>> reading = m_store->read({ note.relativePath });
        const QList<NoteRecord> onDisk = co_await std::move(reading);
        if (!pending)
            co_return;
        if (!onDisk.isEmpty())
            toTrash.body = onDisk.first().body;
    }
    try {
        QCoro::Task<NoteTrashReceipt> task = m_store->trash(toTrash);
        NoteTrashReceipt receipt = co_await std::move(task);
        if (!pending)
            co_return;
        if (!draftSaved)
            receipt.record.body = *keptDraft; // nowhere else now; an undo puts it back
        m_search->remove(note.relativePath);
        if (m_selection == note.id)
            selectFrom(next, std::nullopt);
        // Off the list at once, so the page cannot open it again before the reload arrives; from
        // here on only an undo (or the user, outside) brings it back.
        QList<NoteRecord> rest;
        for (const NoteRecord &record : m_notes) {
            if (record.id != note.id)
                rest.append(record);
        }
        setNotes(rest);
        regroup();
        m_trashed.erase(note.id);
        load();
        Q_EMIT trashUndoable(receipt);
        setNotice(NoticeBarKind::NoteTrashed { NoteDeletion::undoMessage(note.title) });
        m_lastTrashed = receipt;
        Q_EMIT lastTrashedChanged();
        dismissTrashNoticeLater();
    } catch (...) {
        if (!pending)
            co_return;
        const QString reason = describeCurrent();
        m_trashed.erase(note.id);
        load();
        if (m_selection == note.id) {
            // The note stays: its page comes back with the words it had.
            if (m_unsaved.contains(note.id)) {
                setDraft(m_unsaved.take(note.id).text);
                setDirty(true);
                askAboutDisk();
            } else {
                setDraft(keptDraft ? *keptDraft : toTrash.body);
                if (keptDraft && !draftSaved) {
                    setDirty(true);
                    m_scheduler.edited(now());
                    startTicking();
                }
            }
        }
        setNotice(
            NoticeBarKind::NoteTrashFailed { NoteDeletion::failureMessage(note.title, reason) });
    }
}

void NotebookModel::dismissTrashNoticeLater()
{
    m_trashNoticeJob.cancel();
    m_trashNoticeJob = m_clock->schedule(trashNoticeSeconds, this, [this] {
        if (m_notice && std::holds_alternative<NoticeBarKind::NoteTrashed>(*m_notice))
            setNotice(std::nullopt);
    });
}

void NotebookModel::restore(const NoteTrashReceipt &receipt)
{
    m_trashNoticeJob.cancel();
    restoreTask(receipt);
}

QCoro::Task<> NotebookModel::restoreTask(NoteTrashReceipt receipt)
{
    Pending pending(this);
    try {
        QCoro::Task<NoteRecord> task = m_store->restore(receipt);
        NoteRecord record = co_await std::move(task);
        if (!pending)
            co_return;
        m_trashed.erase(receipt.record.id);
        m_trashed.erase(record.id);
        if (record.body != receipt.record.body) {
            // Words that could not be written before the trash go back into the note now.
            try {
                QCoro::Task<NoteRecord> saving = m_store->save(receipt.record.body, record);
                record = co_await std::move(saving);
                if (!pending)
                    co_return;
                afterWrite(record);
            } catch (...) {
            }
        }
        m_search->upsert(record);
        putLoaded(record);
        load();
        setSelection(record.id);
        m_lastTrashed.reset();
        Q_EMIT lastTrashedChanged();
        setNotice(std::nullopt);
    } catch (...) {
        if (!pending)
            co_return;
        setNotice(NoticeBarKind::NoteTrashFailed {
            NoteDeletion::failureMessage(receipt.record.title, describeCurrent()) });
    }
}

} // namespace Quillora
