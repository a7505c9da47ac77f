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

NotebookPage::~NotebookPage() = default;

NotebookModel::NotebookModel(NotebookEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_clock(m_env.clock)
    , m_store(std::make_unique<NoteStore>(m_env.root, m_env.fileSystem))
    , m_search(std::make_unique<NoteSearch>(m_env.indexPath))
    , m_folderSync(std::make_unique<NotesFolderSync>(*m_store, m_env.watchFolder))
    , m_quickOpen(std::make_unique<QuickOpenModel>(*m_search, m_notes, m_clock))
{
    m_search->setRecentSpan(m_env.recentSearchSpan);
    if (m_env.home)
        NotesFolderAccess::ensureDefaultFolderExists(*m_env.home);
    connect(m_folderSync.get(), &NotesFolderSync::notesChangedElsewhere, this,
            &NotebookModel::notesChangedElsewhere);
    connect(m_quickOpen.get(), &QuickOpenModel::openRequested, this,
            [this](const QUuid &id, const QString &path) { openFound(id, path); });
    if (m_env.defaults) {
        // The pins are an array of strings; anything else in it is not a pin.
        if (const auto stored = m_env.defaults->value(pinnedNotesKey);
            stored && stored->isArray()) {
            QStringList ids;
            for (const QJsonValue &id : stored->toArray()) {
                if (id.isString())
                    ids.append(id.toString());
            }
            m_pins = NotePins(ids);
        }
        // The step is a whole number; a fraction or a text is no step.
        if (const auto stored = m_env.defaults->value(documentStepKey);
            stored && stored->isDouble()) {
            const double step = stored->toDouble();
            if (step == std::floor(step) && std::abs(step) <= 1e6)
                m_stepIndex = int(step);
        }
        // A move of the notes that the end of the last run cut short is finished first: what
        // is left of them in the former folder comes across, and the list shows them all.
        if (const auto move = m_env.defaults->value(unfinishedMoveKey); move && move->isObject()) {
            const QString from = move->toObject().value(QStringLiteral("from")).toString();
            const QString into = move->toObject().value(QStringLiteral("into")).toString();
            if (!from.isEmpty() && NotesFolder::isSameFolder(into, m_env.root))
                adoptTask(m_env.root, from, true);
            else
                forgetMove();
        }
    }
}

NotebookModel::~NotebookModel()
{
    m_ticker.cancel();
    m_typingJob.cancel();
    m_caretJob.cancel();
    m_trashNoticeJob.cancel();
}

QString NotebookModel::root() const
{
    return m_store->root();
}

std::optional<NoteRecord> NotebookModel::note(std::optional<QUuid> id) const
{
    if (!id)
        return std::nullopt;
    for (const NoteRecord &record : m_notes) {
        if (record.id == *id)
            return record;
    }
    return std::nullopt;
}

std::optional<QString> NotebookModel::url(const QUuid &id) const
{
    if (auto record = note(id))
        return m_store->path(record->relativePath);
    return std::nullopt;
}

QString NotebookModel::folderName() const
{
    return QFileInfo(NotesFolder::standardPath(root())).fileName();
}

// Setters that notify only on a change.

void NotebookModel::setNotes(QList<NoteRecord> notes)
{
    assignIfChanged(m_notes, std::move(notes), this, &NotebookModel::notesChanged);
}

void NotebookModel::setGroups(QList<NoteGroup> groups)
{
    assignIfChanged(m_groups, std::move(groups), this, &NotebookModel::groupsChanged);
}

void NotebookModel::setDraft(const QString &draft, std::optional<quint64> revision)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    m_draftRevision = revision;
    Q_EMIT draftChanged();
}

void NotebookModel::setDirty(bool dirty)
{
    assignIfChanged(m_isDraftDirty, dirty, this, &NotebookModel::isDraftDirtyChanged);
}

void NotebookModel::setNotice(std::optional<NoticeKind> notice)
{
    // A notice that goes while the open note's question is unanswered uncovers the question.
    if (!notice && asksAboutDisk()) {
        if (m_env.fileSystem->exists(m_store->path(selectedNote()->relativePath)))
            notice = NoticeBarKind::ChangedOnDisk {};
        else
            notice = NoticeBarKind::DeletedWithEdits {};
    }
    assignIfChanged(m_notice, std::move(notice), this, &NotebookModel::noticeChanged);
}

void NotebookModel::setSaveFailureReason(std::optional<QString> reason)
{
    assignIfChanged(m_saveFailureReason, std::move(reason), this,
                    &NotebookModel::saveFailureReasonChanged);
}

// Announced at every step of indexing, equal or not.
void NotebookModel::setIndexing(std::optional<IndexingProgress> indexing)
{
    m_indexing = indexing;
    Q_EMIT indexingChanged();
}

void NotebookModel::setPageFocusNote(std::optional<QUuid> id)
{
    assignIfChanged(m_pageFocusNote, id, this, &NotebookModel::pageFocusNoteChanged);
}

// List, selection, search, pins.

void NotebookModel::regroup()
{
    if (isSearching()) {
        refilter();
        return;
    }
    newSearch();
    m_resultsQuery.clear();
    setGroups(NoteGrouping::groups(m_notes, m_pins, m_clock->now(), m_calendar));
}

void NotebookModel::refreshRow(const NoteRecord &saved)
{
    QList<NoteGroup> groups = m_groups;
    for (NoteGroup &group : groups) {
        for (NoteRow &row : group.rows) {
            if (row.id != saved.id)
                continue;
            row.title = saved.title;
            // A search result's preview is the excerpt around its hit, kept until the next search.
            if (row.time)
                row.preview = ExcerptPicker::preview(saved.body, NoteGrouping::previewWidth);
        }
    }
    setGroups(std::move(groups));
}

CancelToken NotebookModel::newSearch()
{
    ++m_searchGeneration;
    // The search still running for the text before is of no use now: the index stops it.
    m_searchCancel.cancel();
    m_searchCancel = CancelSource();
    return m_searchCancel.token();
}

QCoro::Task<> NotebookModel::refilter()
{
    Pending pending(this);
    if (!isSearching()) {
        regroup();
        co_return;
    }
    const CancelToken cancel = newSearch();
    const quint64 generation = m_searchGeneration;
    // As typed: a space after the last word says it is whole, not the start of a longer one.
    const QString query = m_query;
    // In a large notebook the notes written last are searched first, so rows show within a
    // frame or two while every match is still being scored. A search refined key by key already
    // shows rows of its own: they stay until the whole answer replaces them, rather than giving
    // way to other first rows in between.
    std::optional<FoundHits> firstHits;
    if (!refines(query, m_resultsQuery)) {
        QCoro::Task<std::optional<FoundHits>> first
            = m_search->searchRecent(query, cancel, finding());
        firstHits = co_await std::move(first);
        // A later keystroke, load or regrouping has taken over meanwhile.
        if (!pending || generation != m_searchGeneration)
            co_return;
    }
    if (firstHits) {
        QCoro::Task<bool> showing = showHits(std::move(*firstHits), generation);
        const bool current = co_await std::move(showing);
        if (!current || !pending)
            co_return;
    }
    QCoro::Task<FoundHits> searching = m_search->search(query, cancel, finding());
    FoundHits found = co_await std::move(searching);
    if (!pending || generation != m_searchGeneration)
        co_return;
    QCoro::Task<bool> showing = showHits(std::move(found), generation);
    co_await std::move(showing);
}

std::function<NotebookModel::FoundHits(QList<SearchHit>)> NotebookModel::finding() const
{
    // The search covers every note, not only the loaded ones: a hit in an older note loads it,
    // so that its row opens like any other. Which hits those are, and the rows with their
    // excerpts, are worked out beside the search over a copy of the loaded notes: with thousands
    // loaded and 200 hits that is the cost of several keys, which the keystroke must not wait
    // out, nor a trip to a worker and back after the search's own.
    return
        [notes = m_notes, trashed = m_trashed, query = m_query.trimmed()](QList<SearchHit> hits) {
            FoundHits found { std::move(hits), notes, {}, {} };
            QSet<QString> loaded;
            loaded.reserve(notes.size());
            for (const NoteRecord &record : notes)
                loaded.insert(record.relativePath);
            for (const SearchHit &hit : std::as_const(found.hits)) {
                if (!loaded.contains(hit.path) && !trashed.count(hit.noteID))
                    found.unloaded.append(hit.path);
            }
            if (found.unloaded.isEmpty()) {
                found.results = NoteGrouping::results(found.hits, notes, query);
                // Two hundred hits with their notes' text are as many frees as a key's worth of
                // work: once the rows are made, the hits are let go here, off the window's thread.
                found.hits.clear();
            }
            return found;
        };
}

QCoro::Task<bool> NotebookModel::showHits(FoundHits found, quint64 generation)
{
    // Hits kept for rows still to be made are let go off this thread too.
    const auto releasingHits = qScopeGuard([&found] {
        if (!found.hits.isEmpty())
            releaseOnWorker(std::move(found.hits));
    });
    Pending pending(this);
    if (found.results && !m_notes.isSharedWith(found.notes)) {
        // A note was saved or loaded while the search ran, and the hits its rows were made from
        // are gone: the search runs again over the notes as they are now.
        refilter();
        co_return false;
    }
    if (!found.unloaded.isEmpty()) {
        QCoro::Task<bool> loading = loadFound(found.unloaded);
        // Awaited on a line of its own: GCC 12 mistranslates a co_await inside a condition.
        const bool loaded = co_await std::move(loading);
        if (!loaded || !pending || generation != m_searchGeneration)
            co_return false;
        // The notes found are loaded now: the rows are made with them.
        WorkerCall<NoteGroup> grouping(
            [hits = found.hits, notes = m_notes, query = m_query.trimmed()] {
                return NoteGrouping::results(hits, notes, query);
            });
        found.results = co_await grouping.awaiter();
        if (!pending || generation != m_searchGeneration)
            co_return false;
    }
    m_resultsQuery = m_query;
    setGroups({ std::move(*found.results) });
    co_return true;
}

QCoro::Task<bool> NotebookModel::loadFound(QStringList paths)
{
    Pending pending(this);
    QList<NoteRecord> found;
    try {
        QCoro::Task<QList<NoteRecord>> reading = m_store->read(paths);
        found = co_await std::move(reading);
    } catch (...) {
        // The rows then come from the index alone.
    }
    if (!pending)
        co_return false;
    QSet<QUuid> listed;
    for (const NoteRecord &record : m_notes)
        listed.insert(record.id);
    bool added = false;
    for (const NoteRecord &record : std::as_const(found)) {
        if (listed.contains(record.id) || m_trashed.count(record.id))
            continue;
        m_notes.append(record);
        listed.insert(record.id);
        added = true;
    }
    if (added)
        Q_EMIT notesChanged();
    co_return true;
}

QCoro::Task<> NotebookModel::openFound(QUuid id, QString path)
{
    Pending pending(this);
    if (!note(id)) {
        // A row can outlive its note (trashed or moved away while the palette was up): only a
        // note that is still there opens.
        if (m_trashed.count(id))
            co_return;
        QCoro::Task<bool> loading = loadFound({ path });
        const bool loaded = co_await std::move(loading);
        if (!loaded || !pending || !note(id))
            co_return;
    }
    // The user chose the note to work in it: its page takes the keys.
    setPageFocusNote(id);
    setSelection(id);
}

void NotebookModel::setSelection(std::optional<QUuid> id)
{
    selectFrom(id, selectedNote());
}

void NotebookModel::selectFrom(std::optional<QUuid> id, const std::optional<NoteRecord> &previous)
{
    if (id == m_selection)
        return;
    // The page still shows the note being left: its last words reach that note's draft before
    // anyone hears of the change (a view may put the next note on the page when it does).
    flushPage();
    m_selection = id;
    Q_EMIT selectionChanged();
    switchDraft(previous);
}

void NotebookModel::switchDraft(const std::optional<NoteRecord> &previous)
{
    // The question was about the note the page leaves.
    const bool asked = previous && m_heldForDisk.contains(previous->id);
    m_pageSaveFailed = false;
    if (previous && discardIfBlank(*previous)) {
        // Nothing of it is kept, so nothing is saved.
    } else if (m_isDraftDirty && previous && !m_trashed.contains(previous->id)) {
        if (asked) {
            // Unanswered, both versions stay: the other program's in the file, the page's words
            // here as a failed save's are, asked about again when the page comes back to them
            // and copied aside when the window goes.
            keepAside(previous->id, m_draft, m_edits);
        } else {
            m_scheduler.event(SaveTrigger::selectionChanged, now());
            persist(m_draft, *previous);
        }
    } else if (asked && !m_unsaved.contains(previous->id)) {
        // No words of the page wait for the answer any more.
        m_heldForDisk.remove(previous->id);
    }
    if (showsDiskQuestion())
        setNotice(std::nullopt);
    m_scheduler.reset();
    const std::optional<NoteRecord> open = selectedNote();
    if (open && m_unsaved.contains(open->id)) {
        // Words whose save failed, or that wait for an answer about another program's version,
        // after the page left this note: back on the page, still dirty.
        setDraft(m_unsaved.take(open->id).text);
        setDirty(true);
        if (m_heldForDisk.contains(open->id)) {
            askAboutDisk();
        } else {
            m_scheduler.edited(now());
            if (!m_ticker.isActive())
                startTicking();
        }
    } else {
        setDraft(open ? open->body : QString());
        setDirty(false);
    }
    Q_EMIT wordsOffDiskChanged();
    // The caret and the selection were the last note's: the status line counts nothing of them.
    m_caretJob.cancel();
    if (m_caretOffset != 0 || m_selectedText) {
        m_caretOffset = 0;
        m_selectedText.reset();
        Q_EMIT caretChanged();
    }
}

void NotebookModel::step(int by)
{
    QList<QUuid> ids;
    for (const NoteGroup &group : m_groups) {
        for (const NoteRow &row : group.rows)
            ids.append(row.id);
    }
    if (ids.isEmpty())
        return;
    const qsizetype at = m_selection ? ids.indexOf(*m_selection) : -1;
    if (at < 0) {
        setSelection(ids.first());
        return;
    }
    setSelection(ids.at(std::clamp<qsizetype>(at + by, 0, ids.size() - 1)));
}

bool NotebookModel::searches(const QString &query)
{
    // Only blank text is no search; punctuation is searched for, and matches no note.
    return !Text::trimWhitespaceAndNewlines(query).isEmpty();
}

bool NotebookModel::refines(const QString &query, const QString &shown)
{
    return searches(query) && searches(shown)
        && (query.startsWith(shown) || shown.startsWith(query));
}

void NotebookModel::setQuery(const QString &query)
{
    if (!assignIfChanged(m_query, query, this, &NotebookModel::queryChanged))
        return;
    refilter();
}

void NotebookModel::togglePin(const QUuid &id)
{
    m_pins.toggle(id);
    Q_EMIT pinsChanged();
    if (m_env.defaults)
        m_env.defaults->setValue(pinnedNotesKey, QJsonArray::fromStringList(m_pins.stored()));
    if (!isSearching())
        regroup();
}

void NotebookModel::setStepIndex(int step)
{
    const bool changed = step != m_stepIndex;
    m_stepIndex = step;
    if (m_env.defaults)
        m_env.defaults->setValue(documentStepKey, step);
    if (changed)
        Q_EMIT stepIndexChanged();
}

// Note actions.

void NotebookModel::putLoaded(const NoteRecord &record, const std::optional<QString> &replacingPath)
{
    QList<NoteRecord> notes = m_notes;
    bool placed = false;
    for (NoteRecord &existing : notes) {
        if (existing.id == record.id
            || (replacingPath && existing.relativePath == *replacingPath)) {
            existing = record;
            placed = true;
            break;
        }
    }
    if (!placed)
        notes.append(record);
    setNotes(notes);
}

} // namespace Quillora

#include "moc_NotebookModel.cpp"
