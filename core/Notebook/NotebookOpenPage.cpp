// The open page of the notebook model: typing into it, saving it on its schedule, and taking in
// what changed on disk under it.

#include "NotebookModel.h"
#include "NotebookTasks.h"

#include "Notes/NoteFile.h"

#include <QtCore/QThread>

namespace Quillora {

void NotebookModel::flushPage()
{
    // The page's words younger than its push delay arrive through edit() before this returns.
    if (m_page)
        m_page->flush();
}

void NotebookModel::edit(const QString &text, std::optional<quint64> revision)
{
    if (text == m_draft)
        return;
    // The page of a note on its way to the Trash takes no more edits: nothing may write it back.
    if (m_selection && m_trashed.contains(*m_selection))
        return;
    setDraft(text, revision);
    setDirty(true);
    ++m_edits;
    m_scheduler.edited(now());
    if (!m_ticker.isActive())
        startTicking();
    beginTyping();
}

void NotebookModel::startTicking()
{
    m_ticker = m_clock->schedule(tickSeconds, this, [this] { tick(); });
}

void NotebookModel::stopTicking()
{
    m_ticker.cancel();
    m_ticker = {};
}

void NotebookModel::tick()
{
    Q_ASSERT(thread() == QThread::currentThread());
    // The next tick first, so a save started here can stop it.
    m_ticker = m_clock->schedule(tickSeconds, this, [this] { tick(); });
    if (!m_scheduler.tick(now()))
        return;
    if (auto open = selectedNote())
        persist(m_draft, *open);
}

void NotebookModel::beginTyping()
{
    if (!m_isTyping) {
        m_isTyping = true;
        Q_EMIT isTypingChanged();
    }
    m_typingJob.cancel();
    m_typingJob = m_clock->schedule(typingSeconds, this, [this] {
        if (m_isTyping) {
            m_isTyping = false;
            Q_EMIT isTypingChanged();
        }
    });
}

void NotebookModel::caretMoved(int offset, std::function<std::optional<QString>()> selection)
{
    if (offset != m_caretOffset) {
        m_caretOffset = offset;
        Q_EMIT caretChanged();
    }
    m_caretJob.cancel();
    m_caretJob = m_clock->schedule(caretSeconds, this, [this, selection = std::move(selection)] {
        const std::optional<QString> text = selection ? selection() : std::nullopt;
        if (text != m_selectedText) {
            m_selectedText = text;
            Q_EMIT caretChanged();
        }
    });
}

void NotebookModel::saveDraft(SaveTrigger trigger)
{
    flushPage();
    if (!m_scheduler.event(trigger, now()))
        return;
    if (auto open = selectedNote())
        persist(m_draft, *open);
}

void NotebookModel::saveAgain()
{
    saveDraft(SaveTrigger::blur);
    const QHash<QUuid, Unsaved> left = m_unsaved;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        if (it.key() == m_selection || m_heldForDisk.contains(it.key())
            || m_trashed.contains(it.key()))
            continue;
        if (const std::optional<NoteRecord> record = note(it.key()))
            persistTask(it->text, *record, it->edits, NoteOverwrite::ifUnchanged);
    }
}

void NotebookModel::persist(const QString &text, const NoteRecord &note)
{
    // A note in the Trash is never written back (that would bring it out again).
    if (m_trashed.contains(note.id))
        return;
    // Another program's version of the file waits for the user's answer: no schedule, event or
    // dictation writes over it (Keep mine answers before it writes). The words stay dirty on the
    // page.
    if (m_heldForDisk.contains(note.id)) {
        stopTicking();
        return;
    }
    setDirty(false);
    persistTask(text, note, m_edits, NoteOverwrite::ifUnchanged);
}

void NotebookModel::keepPageVersion()
{
    const std::optional<NoteRecord> open = selectedNote();
    if (!open || m_trashed.contains(open->id))
        return;
    flushPage();
    m_heldForDisk.remove(open->id);
    if (showsDiskQuestion())
        setNotice(std::nullopt);
    m_scheduler.reset();
    setDirty(false);
    persistTask(m_draft, *open, m_edits, NoteOverwrite::always);
}

QCoro::Task<> NotebookModel::persistTask(QString text, NoteRecord note, quint64 editsAtStart,
                                         NoteOverwrite overwrite)
{
    Pending pending(this);
    NoteRecord saved;
    bool changedElsewhere = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<NoteRecord> task = m_store->save(text, note, overwrite);
        saved = co_await std::move(task);
    } catch (const NoteChangedOnDiskError &) {
        changedElsewhere = true;
    } catch (...) {
        failure = NotebookTasks::describeCurrent();
    }
    if (!pending)
        co_return;
    if (changedElsewhere || failure) {
        keepUnwritten(text, note, editsAtStart, changedElsewhere);
        if (failure)
            fail(*failure);
        Q_EMIT wordsOffDiskChanged();
        co_return;
    }
    afterWrite(saved);
    // Words kept aside for an answer about another program's version are newer than these.
    if (!m_heldForDisk.contains(saved.id))
        m_unsaved.remove(saved.id);
    if (m_selection == saved.id)
        m_pageSaveFailed = false;
    for (NoteRecord &record : m_notes) {
        if (record.id == saved.id) {
            record = saved;
            Q_EMIT notesChanged();
            refreshRow(saved);
            break;
        }
    }
    if (m_notice && std::holds_alternative<NoticeBarKind::SaveFailed>(*m_notice))
        setNotice(std::nullopt);
    setSaveFailureReason(std::nullopt);
    if (!m_isDraftDirty)
        stopTicking();
    Q_EMIT wordsOffDiskChanged();
    try {
        QCoro::Task<> indexing = m_search->upsert(saved);
        co_await std::move(indexing);
    } catch (...) {
        // The index catches up at the next load.
    }
}

void NotebookModel::keepUnwritten(const QString &text, const NoteRecord &note, quint64 editsAtStart,
                                  bool changedElsewhere)
{
    if (changedElsewhere)
        m_heldForDisk.insert(note.id);
    if (m_selection == note.id) {
        // Back on this note before the answer came: the page shows the words again.
        if (m_draft != text && m_edits == editsAtStart)
            setDraft(text);
        setDirty(true);
        if (changedElsewhere) {
            askAboutDisk();
        } else {
            m_pageSaveFailed = true;
            m_scheduler.edited(now());
        }
    } else {
        // The page has moved on: the words wait here and come back with the note.
        keepAside(note.id, text, editsAtStart);
    }
    stopTicking();
}

void NotebookModel::keepAside(const QUuid &id, const QString &text, quint64 edits)
{
    const auto kept = m_unsaved.constFind(id);
    if (kept == m_unsaved.cend() || kept->edits <= edits)
        m_unsaved.insert(id, Unsaved { text, edits });
}

void NotebookModel::afterWrite(const NoteRecord &)
{
    if (auto write = m_store->lastWrite())
        m_folderSync->fence().expect(write->path, write->size, write->modified);
}

QString NotebookModel::titleOf(const QUuid &id, const QString &words) const
{
    // A note the list no longer holds (its file went meanwhile) is named by its words.
    if (const auto record = note(id))
        return record->title;
    return NoteFileCodec::title(words).value_or(QString());
}

QList<std::pair<QString, QString>> NotebookModel::unsavedWork() const
{
    QList<std::pair<QString, QString>> work;
    if (m_selection && m_isDraftDirty)
        work.append({ titleOf(*m_selection, m_draft), m_draft });
    for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it) {
        if (it.key() != m_selection)
            work.append({ titleOf(it.key(), it->text), it->text });
    }
    return work;
}

bool NotebookModel::asksAboutDisk() const
{
    return m_selection && m_heldForDisk.contains(*m_selection);
}

bool NotebookModel::showsDiskQuestion() const
{
    return m_notice
        && (std::holds_alternative<NoticeBarKind::ChangedOnDisk>(*m_notice)
            || std::holds_alternative<NoticeBarKind::DeletedWithEdits>(*m_notice));
}

bool NotebookModel::keepsWordsOffDisk() const
{
    for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it) {
        if (it.key() != m_selection)
            return true;
    }
    return m_isDraftDirty && (asksAboutDisk() || m_pageSaveFailed);
}

QStringList NotebookModel::heldForDisk() const
{
    QStringList titles;
    if (m_isDraftDirty && asksAboutDisk())
        titles.append(titleOf(*m_selection, m_draft));
    for (const QUuid &id : m_heldForDisk) {
        const auto kept = m_unsaved.constFind(id);
        if (id != m_selection && kept != m_unsaved.cend())
            titles.append(titleOf(id, kept->text));
    }
    return titles;
}

void NotebookModel::askAboutDisk()
{
    const std::optional<NoteRecord> open = selectedNote();
    if (!open)
        return;
    if (m_env.fileSystem->exists(m_store->path(open->relativePath)))
        setNotice(NoticeBarKind::ChangedOnDisk {});
    else
        setNotice(NoticeBarKind::DeletedWithEdits {});
}

void NotebookModel::fail(const QString &reason)
{
    setSaveFailureReason(reason);
    setNotice(NoticeBarKind::SaveFailed { folderName() });
}

void NotebookModel::reloadOpenNoteFromDisk()
{
    if (!m_selection)
        return;
    reloadTask(*m_selection, m_edits, true);
}

QCoro::Task<> NotebookModel::reloadTask(QUuid id, quint64 editsAtStart, bool answer)
{
    Pending pending(this);
    QList<NoteRecord> all;
    try {
        QCoro::Task<QList<NoteRecord>> task = m_store->loadAll(m_clock->now());
        all = co_await std::move(task);
    } catch (...) {
        all = {};
    }
    if (!pending)
        co_return;
    // Every note is loaded now: nothing older is left to page in (which would list notes
    // twice), and the list keeps its pinned section and the active search.
    setNotes(all);
    m_hasMoreNotes = false;
    m_oldestLoaded = lastListed(all);
    Q_EMIT loadingChanged();
    regroup();
    for (const NoteRecord &record : all) {
        if (record.id != id || m_selection != id)
            continue;
        if (m_isDraftDirty && (m_edits != editsAtStart || !answer)) {
            // The user typed while the file was read, or a save of the page's words did not go
            // through meanwhile: keep those words and ask.
            m_heldForDisk.insert(id);
            askAboutDisk();
            co_return;
        }
        m_heldForDisk.remove(id);
        m_pageSaveFailed = false;
        setDraft(record.body);
        setDirty(false);
        m_scheduler.reset();
        break;
    }
    if (showsDiskQuestion())
        setNotice(std::nullopt);
}

void NotebookModel::discardDeletedNote()
{
    const std::optional<NoteRecord> open = selectedNote();
    if (open)
        m_heldForDisk.remove(open->id);
    m_pageSaveFailed = false;
    setNotice(std::nullopt);
    setDirty(false);
    m_scheduler.reset();
    stopTicking();
    setDraft(QString());
    if (open) {
        m_search->remove(open->relativePath);
        setSelection(NoteGrouping::selection(open->id, m_groups));
    }
    load();
}

QString NotebookModel::trimKeepingTrailingBreaks(const QString &text)
{
    qsizetype breaks = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && text.at(i) == QLatin1Char('\n'); --i)
        ++breaks;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    return trimmed + QString(breaks, QLatin1Char('\n'));
}

} // namespace Quillora
