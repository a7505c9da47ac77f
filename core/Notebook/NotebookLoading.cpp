// The notebook model's loading: the first page of notes and the pages after it, and the index
// brought up to date with the folder after every load.

#include "NotebookModel.h"
#include "NotebookTasks.h"
#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "Base/Worker.h"

#include "Notes/ExcerptPicker.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteFileName.h"
#include "Notes/NotesFolder.h"
#include "Notes/NotesPreferences.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace Quillora {

// Loading.

void NotebookModel::load()
{
    if (!m_hasLoaded) {
        m_hasLoaded = true;
        Q_EMIT loadingChanged();
    }
    m_folderSync->follow();
    loadTask();
}

QCoro::Task<> NotebookModel::loadTask()
{
    Pending pending(this);
    QCoro::Task<> readying = m_search->ready();
    co_await std::move(readying);
    if (!pending)
        co_return;

    // Which file is which note when copies carry a note's id: the index remembers from the last
    // run which file had it. Once per run; the store remembers the rest itself.
    if (!m_identitiesLearned) {
        m_identitiesLearned = true;
        QHash<QUuid, QString> indexed;
        try {
            QCoro::Task<QHash<QUuid, QString>> task = m_search->index().allPaths();
            indexed = co_await std::move(task);
        } catch (...) {
        }
        if (!pending)
            co_return;
        QCoro::Task<> learning = m_store->learn(std::move(indexed));
        co_await std::move(learning);
        if (!pending)
            co_return;
    }

    // The open note is kept on the first page even when it lies beyond the 200 newest: a reload
    // never takes the page away from a note that still exists.
    QSet<QUuid> keeping = m_pins.ids();
    QSet<QString> keepingPaths;
    if (!m_pins.ids().isEmpty()) {
        try {
            QCoro::Task<QHash<QUuid, QString>> task = m_search->index().paths(m_pins.ids());
            const QHash<QUuid, QString> known = co_await std::move(task);
            for (const QString &path : known)
                keepingPaths.insert(path);
        } catch (...) {
        }
        if (!pending)
            co_return;
    }
    if (auto open = selectedNote()) {
        keeping.insert(open->id);
        keepingPaths.insert(open->relativePath);
    }

    NotePage page;
    try {
        QCoro::Task<NotePage> task
            = m_store->page(m_clock->now(), pageSize, std::nullopt, keeping, keepingPaths);
        page = co_await std::move(task);
    } catch (...) {
        page = {};
    }
    if (!pending)
        co_return;

    // Captured before the list is replaced: a dirty draft is saved to this record even when the
    // note is no longer listed afterwards.
    const std::optional<NoteRecord> before = selectedNote();
    m_hasMoreNotes = page.hasMore;
    m_oldestLoaded = page.nextBefore;
    Q_EMIT loadingChanged();
    setNotes(page.notes);
    regroup();

    bool selectedIsLoaded = m_selection && note(m_selection);
    if (!selectedIsLoaded) {
        std::optional<QUuid> first;
        if (!m_groups.isEmpty() && !m_groups.first().rows.isEmpty())
            first = m_groups.first().rows.first().id;
        selectFrom(first, before);
    }
    QCoro::Task<> indexing = reindex();
    co_await std::move(indexing);
}

void NotebookModel::loadMoreNotes()
{
    if (!m_hasMoreNotes || m_isLoadingMoreNotes || !m_oldestLoaded)
        return;
    m_isLoadingMoreNotes = true;
    Q_EMIT loadingChanged();
    loadMoreTask(*m_oldestLoaded);
}

QCoro::Task<> NotebookModel::loadMoreTask(NotePageCursor before)
{
    Pending pending(this);
    std::optional<NotePage> page;
    try {
        QCoro::Task<NotePage> task = m_store->page(m_clock->now(), pageSize, before, {}, {});
        page = co_await std::move(task);
    } catch (...) {
    }
    if (!pending)
        co_return;
    if (!page || page->notes.isEmpty()) {
        m_hasMoreNotes = false;
        m_isLoadingMoreNotes = false;
        Q_EMIT loadingChanged();
        co_return;
    }
    // Notes already listed (kept pinned or open notes from the first page) are not listed twice.
    QSet<QUuid> listed;
    for (const NoteRecord &record : m_notes)
        listed.insert(record.id);
    QList<NoteRecord> notes = m_notes;
    for (const NoteRecord &record : page->notes) {
        if (!listed.contains(record.id))
            notes.append(record);
    }
    m_notes = std::move(notes);
    Q_EMIT notesChanged();
    m_hasMoreNotes = page->hasMore;
    m_oldestLoaded = page->nextBefore ? page->nextBefore : lastListed(page->notes);
    if (!isSearching())
        regroup();
    m_isLoadingMoreNotes = false;
    Q_EMIT loadingChanged();
}

// Brings the index up to date with the folder: every stale file is read (by the store, off this
// thread) and indexed, loaded or not, so search finds old notes after a fresh index.
QCoro::Task<> NotebookModel::reindex()
{
    Pending pending(this);
    const QString folder = root();
    std::shared_ptr<NoteFileSystem> fs = m_env.fileSystem;
    QList<NoteFileStat> files;
    try {
        QFuture<QList<NoteFileStat>> listing
            = onWorker<QList<NoteFileStat>>([fs, folder] { return fs->enumerate(folder); });
        files = co_await listing;
    } catch (...) {
    }
    if (!pending)
        co_return;
    QStringList stale;
    try {
        QCoro::Task<QStringList> task = m_search->index().staleness(files, folder);
        stale = co_await std::move(task);
    } catch (...) {
    }
    if (!pending)
        co_return;
    if (stale.isEmpty()) {
        setIndexing(std::nullopt);
        co_return;
    }
    const qsizetype total = stale.size();
    setIndexing(IndexingProgress { 0, total });
    // The stale notes in batches: each batch is read by the store and written by the index in one
    // job and one transaction on their threads, and the list hears of the progress once a batch.
    // Loaded notes are read again too: the page may have saved one since it was listed.
    const qsizetype batch = std::max(1, m_env.indexBatch);
    const auto batches = [&stale, batch] {
        QList<QStringList> result;
        for (qsizetype from = 0; from < stale.size(); from += batch)
            result.append(stale.mid(from, batch));
        return result;
    }();
    // A folder of more than a batch is searchable by its notes' titles first: quick open finds a
    // note by name long before every word of the folder is indexed.
    if (batches.size() > 1) {
        QCoro::Task<bool> titles = indexBatches(batches, true, total);
        const bool present = co_await std::move(titles);
        if (!present)
            co_return;
    }
    QCoro::Task<bool> notes = indexBatches(batches, false, total);
    const bool present = co_await std::move(notes);
    if (!present)
        co_return;
    try {
        QCoro::Task<QStringList> task = m_search->index().orphans(files, folder);
        const QStringList orphans = co_await std::move(task);
        for (const QString &path : orphans) {
            QCoro::Task<> removing = m_search->remove(path);
            co_await std::move(removing);
        }
    } catch (...) {
    }
    if (!pending)
        co_return;
    setIndexing(std::nullopt);
}

QCoro::Task<bool> NotebookModel::indexBatches(QList<QStringList> batches, bool titlesOnly,
                                              qsizetype total)
{
    Pending pending(this);
    std::optional<QCoro::Task<QList<NoteRecord>>> next;
    if (!batches.isEmpty())
        next.emplace(m_store->read(batches.first()));
    qsizetype done = 0;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        QCoro::Task<QList<NoteRecord>> reading = std::move(*next);
        QList<NoteRecord> records = co_await std::move(reading);
        if (!pending)
            co_return false;
        // The store reads the next batch while the index writes this one.
        if (i + 1 < batches.size())
            next.emplace(m_store->read(batches.at(i + 1)));
        if (titlesOnly) {
            for (NoteRecord &record : records)
                record.body.clear();
            QCoro::Task<> placing = m_search->change(
                [records](NoteIndex &index) { return index.placeTitles(records); });
            co_await std::move(placing);
        } else {
            QCoro::Task<> writing = upsertBatch(records);
            co_await std::move(writing);
        }
        if (!pending)
            co_return false;
        if (!titlesOnly) {
            done += batches.at(i).size();
            setIndexing(IndexingProgress { done, total });
        }
    }
    co_return true;
}

QCoro::Task<> NotebookModel::upsertBatch(QList<NoteRecord> records)
{
    Pending pending(this);
    bool written = false;
    try {
        QCoro::Task<> readying = m_search->ready();
        co_await std::move(readying);
        if (!pending)
            co_return;
        QCoro::Task<> task = m_search->index().upsertAll(records);
        co_await std::move(task);
        written = true;
    } catch (...) {
    }
    if (written || !pending)
        co_return;
    // One note the index refuses does not keep the others of its batch out.
    for (const NoteRecord &record : std::as_const(records)) {
        QCoro::Task<> task = m_search->upsert(record);
        co_await std::move(task);
        if (!pending)
            co_return;
    }
}

} // namespace Quillora
