/*
 * Keeps the history room's state in step with the store: the loaded rows, their day sections, the
 * total, the paging cursor, the notice and the rows Undo can restore. Public calls start
 * coroutines that queue on m_turn, so one at a time works on the store. After a suspension a
 * coroutine checks that the model still exists before it touches a member. Deleting, undoing and
 * clearing end in reload(), which reads the first page afresh, while loadMoreTask() continues from
 * m_cursor.
 */
#include "History/HistoryRoomModel.h"

#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "History/HistoryCopy.h"
#include "History/HistoryService.h"

#include <algorithm>

namespace Quillora {

// Counts an operation from the call until it has taken effect; knows whether the model is still
// there after a suspension.
class HistoryRoomModel::Pending final {
public:
    // Tasks create this before they wait for their turn, so waiting operations count too. Being
    // declared first, it is destroyed after the guard, and the count drops only once the turn is
    // released.
    explicit Pending(HistoryRoomModel *model)
        : m_model(model)
        , m_alive(model->m_lifetime.watch())
    {
        ++model->m_pending;
    }
    ~Pending()
    {
        // The coroutine can outlive the model, and then there is no counter left to lower.
        if (m_alive)
            --m_model->m_pending;
    }
    // Each instance lowers the count once, so a copy would lower it twice.
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;
    explicit operator bool() const { return bool(m_alive); }

private:
    HistoryRoomModel *m_model;
    Lifetime::Watch m_alive;
};

HistoryRoomModel::HistoryRoomModel(HistoryService *service, std::shared_ptr<Clock> clock,
                                   LocalCalendar calendar, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
}

HistoryRoomModel::~HistoryRoomModel()
{
    // Ends the lifetime before the members go, so that tasks still suspended stop at their next
    // check instead of using them.
    m_lifetime.end();
    m_undoJob.cancel();
}

void HistoryRoomModel::setQuery(const QString &query)
{
    // The text is compared untrimmed: a trailing space still starts a refresh, though readPage()
    // then searches for the same words.
    if (!assignIfChanged(m_query, query, this, &HistoryRoomModel::queryChanged))
        return;
    refreshNow();
}

void HistoryRoomModel::setExpanded(const QUuid &id)
{
    assignIfChanged(m_expanded, id, this, &HistoryRoomModel::expandedChanged);
}

void HistoryRoomModel::setShowingRaw(const QUuid &id)
{
    assignIfChanged(m_showingRaw, id, this, &HistoryRoomModel::showingRawChanged);
}

QString HistoryRoomModel::trimmedQuery() const
{
    return Text::trimSpacesAndTabs(m_query);
}

QCoro::Task<HistoryStore *> HistoryRoomModel::openStore()
{
    // Without a service the result is null, which reload() shows as unreadable and the delete,
    // undo and clear tasks take as a reason to stop.
    if (!m_service)
        co_return nullptr;
    QCoro::Task<HistoryStore *> opening = m_service->store();
    HistoryStore *store = co_await std::move(opening);
    co_return store;
}

QCoro::Task<HistoryPage> HistoryRoomModel::readPage(HistoryStore *store,
                                                    std::optional<HistoryCursor> after)
{
    const QString trimmed = trimmedQuery();
    // The query is taken when the page is read, not when the task was queued. One made only of
    // spaces and tabs counts as no search and lists the recent rows.
    if (trimmed.isEmpty()) {
        QCoro::Task<HistoryPage> recent = store->recent(HistoryStore::pageSize, after);
        HistoryPage page = co_await std::move(recent);
        co_return page;
    }
    QCoro::Task<HistoryPage> found = store->search(trimmed, HistoryStore::pageSize, after);
    HistoryPage page = co_await std::move(found);
    co_return page;
}

void HistoryRoomModel::refreshNow()
{
    refresh(m_clock->now(), m_calendar);
}

void HistoryRoomModel::refresh(const QDateTime &now, const LocalCalendar &calendar)
{
    // Each call takes a new number, which makes the refreshes still waiting for their turn
    // outdated.
    refreshTask(now, calendar, ++m_refreshGeneration);
}

QCoro::Task<> HistoryRoomModel::refreshTask(QDateTime now, LocalCalendar calendar,
                                            quint64 generation)
{
    Pending pending(this);
    auto locking = m_turn.lock();
    AsyncMutex::Guard turn = co_await locking;
    // If generations 5, 6 and 7 queue up while another task holds the turn, 5 and 6 leave here and
    // only 7 reads the store.
    if (!pending || generation != m_refreshGeneration)
        co_return;
    QCoro::Task<HistoryStore *> opening = openStore();
    HistoryStore *store = co_await std::move(opening);
    if (!pending)
        co_return;
    QCoro::Task<> reloading = reload(store, now, calendar);
    co_await std::move(reloading);
}

// Runs inside the caller's turn and takes no lock itself, so call it only while holding m_turn. It
// replaces the loaded rows with the first page, which also drops pages added by loadMore().
QCoro::Task<> HistoryRoomModel::reload(HistoryStore *store, QDateTime now, LocalCalendar calendar)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    if (!store) {
        setUnreadable(true);
        co_return;
    }
    // Cleared before reading, so an earlier failure stops showing while this attempt runs; a
    // failure below sets it again.
    setUnreadable(false);
    // The count and the oldest capture read the whole table: they are read on the worker, while
    // the first page, read at once, is shown. Each is applied in turn, as far as they succeed.
    QCoro::Task<HistoryExtent> measuring = store->extent();
    QCoro::Task<HistoryPage> reading = readPage(store, std::nullopt);
    HistoryPage page;
    try {
        page = co_await std::move(reading);
    } catch (const Error &) {
        // Only the flag changes here: rows and sections from the last good read stay in place.
        if (alive)
            setUnreadable(true);
        co_return;
    }
    if (!alive)
        co_return;
    m_loaded = page.rows;
    setSections(HistorySections::sections(m_loaded, now, calendar));
    try {
        const HistoryExtent extent = co_await std::move(measuring);
        if (!alive)
            co_return;
        setTotal(extent.count);
        setEarliest(extent.earliest);
    } catch (const Error &) {
        if (alive)
            setUnreadable(true);
        co_return;
    }
    m_cursor = page.end;
    // A page that read fewer than pageSize rows was the last. When the rows end exactly at a
    // page's end this is still true, and the next loadMore() reads nothing and clears it.
    setHasMore(page.read >= HistoryStore::pageSize);
}

void HistoryRoomModel::loadMore(const QDateTime &now, const LocalCalendar &calendar)
{
    if (!m_hasMore || m_isLoadingMore || !m_service || !m_cursor)
        return;
    // Set before the task waits for its turn, so further calls in the meantime are dropped instead
    // of queueing the same page again. Each exit of the task that leaves a living model must reset
    // it, or paging would stay blocked.
    m_isLoadingMore = true;
    loadMoreTask(now, calendar);
}

QCoro::Task<> HistoryRoomModel::loadMoreTask(QDateTime now, LocalCalendar calendar)
{
    Pending pending(this);
    auto locking = m_turn.lock();
    AsyncMutex::Guard turn = co_await locking;
    if (!pending)
        co_return;
    QCoro::Task<HistoryStore *> opening = openStore();
    HistoryStore *store = co_await std::move(opening);
    if (!pending)
        co_return;
    // A refresh that ran meanwhile may have ended paging.
    if (!store || !m_hasMore || !m_cursor) {
        m_isLoadingMore = false;
        co_return;
    }
    HistoryPage page;
    try {
        QCoro::Task<HistoryPage> reading = readPage(store, m_cursor);
        page = co_await std::move(reading);
    } catch (const Error &) {
        if (!pending)
            co_return;
        // A failed page ends paging, so scrolling does not repeat the failing read; a later
        // reload() that succeeds sets the flag anew.
        setHasMore(false);
        m_isLoadingMore = false;
        co_return;
    }
    if (!pending)
        co_return;
    if (page.read == 0) {
        setHasMore(false);
        m_isLoadingMore = false;
        co_return;
    }
    // Pages come newest first and each is older than the last, so the new rows extend the last
    // day or start older ones: grouping the page alone keeps paging cheap however much is loaded.
    const auto newest = std::max_element(
        page.rows.cbegin(), page.rows.cend(),
        [](const Dictation &a, const Dictation &b) { return a.capturedAt < b.capturedAt; });
    // Checks that order before relying on it. With the last loaded row at 10:00, a page whose
    // newest is 09:58 can be appended, while one at 10:05 forces a regrouping of everything. Equal
    // times pass, since the store orders those by rowid.
    const bool older = m_loaded.isEmpty() || newest == page.rows.cend()
        || newest->capturedAt <= m_loaded.last().capturedAt;
    m_loaded += page.rows;
    // Growing the sections in place emits sectionsAppended instead of sectionsChanged, so
    // listeners hear of an addition and not of a whole new list.
    if (older && !m_sections.isEmpty()) {
        const std::pair<int, int> start
            = HistorySections::append(m_sections, page.rows, now, calendar);
        Q_EMIT sectionsAppended(start.first, start.second);
    } else {
        setSections(HistorySections::sections(m_loaded, now, calendar));
    }
    m_cursor = page.end;
    setHasMore(page.read >= HistoryStore::pageSize);
    m_isLoadingMore = false;
}

void HistoryRoomModel::say(const QString &text, double seconds)
{
    setNotice(text);
    // One timer ends both the notice and the undo rows, so the old one must go first. A copy
    // notice at second 0 would otherwise, at second 3, wipe a deletion notice said at second 2
    // that is due to last until second 10.
    m_undoJob.cancel();
    // Bound to this model, so a model that is gone is never touched.
    m_undoJob = m_clock->schedule(seconds, this, [this] {
        setNotice({});
        setUndoable({});
    });
}

void HistoryRoomModel::copy(const Dictation &row)
{
    if (m_copyText)
        m_copyText(row.text);
    say(HistoryCopy::copied, HistoryCopy::copiedWindow);
}

void HistoryRoomModel::deleteRow(const Dictation &row)
{
    if (!m_service)
        return;
    deleteRowTask(row);
}

// Takes the row by value: the coroutine goes on after the caller has returned, when a reference
// might point at a row that reload() has replaced. deleteDayTask() copies its section for the same
// reason.
QCoro::Task<> HistoryRoomModel::deleteRowTask(Dictation row)
{
    Pending pending(this);
    auto locking = m_turn.lock();
    AsyncMutex::Guard turn = co_await locking;
    if (!pending)
        co_return;
    QCoro::Task<HistoryStore *> opening = openStore();
    HistoryStore *store = co_await std::move(opening);
    if (!pending || !store)
        co_return;
    try {
        QCoro::Task<int> removing = store->deleteRow(row.id);
        co_await std::move(removing);
    } catch (const Error &) {
        // The refresh below shows what the database really holds.
    }
    if (!pending)
        co_return;
    // Replaces the rows of an earlier deletion, so Undo brings back only the latest one.
    setUndoable({ row });
    say(HistoryCopy::deleted, HistoryCopy::undoWindow);
    QCoro::Task<> reloading = reload(store, m_clock->now(), m_calendar);
    co_await std::move(reloading);
}

void HistoryRoomModel::deleteDay(const HistorySection &section)
{
    if (!m_service)
        return;
    deleteDayTask(section);
}

QCoro::Task<> HistoryRoomModel::deleteDayTask(HistorySection section)
{
    Pending pending(this);
    auto locking = m_turn.lock();
    AsyncMutex::Guard turn = co_await locking;
    if (!pending)
        co_return;
    QCoro::Task<HistoryStore *> opening = openStore();
    HistoryStore *store = co_await std::move(opening);
    if (!pending || !store)
        co_return;
    // Only the rows the section shows, so the count offered and the Undo cover the same rows.
    setUndoable(section.rows);
    // Rows go one by one, and a failure does not stop the rest; the reload at the end shows which
    // ones remain.
    for (const Dictation &row : std::as_const(section.rows)) {
        try {
            QCoro::Task<int> removing = store->deleteRow(row.id);
            co_await std::move(removing);
        } catch (const Error &) {
        }
        if (!pending)
            co_return;
    }
    // The timer starts after the loop, so the time spent deleting is not taken from the undo
    // window.
    say(HistoryCopy::deleted, HistoryCopy::undoWindow);
    QCoro::Task<> reloading = reload(store, m_clock->now(), m_calendar);
    co_await std::move(reloading);
}

void HistoryRoomModel::undoDelete()
{
    if (!m_service)
        return;
    undoTask();
}

QCoro::Task<> HistoryRoomModel::undoTask()
{
    Pending pending(this);
    auto locking = m_turn.lock();
    AsyncMutex::Guard turn = co_await locking;
    if (!pending)
        co_return;
    QCoro::Task<HistoryStore *> opening = openStore();
    HistoryStore *store = co_await std::move(opening);
    // Checked once the turn has come: the window may have run out meanwhile, or an earlier Undo
    // may have restored the rows already, so a double press inserts them once.
    if (!pending || !store || m_undoable.isEmpty())
        co_return;
    // Works on a copy, because the timer or dismissNotice() can empty m_undoable while an insert
    // is awaited, and the remaining rows must still be restored.
    const QList<Dictation> rows = m_undoable;
    for (const Dictation &row : rows) {
        try {
            QCoro::Task<> inserting = store->insert(row);
            co_await std::move(inserting);
        } catch (const Error &) {
        }
        if (!pending)
            co_return;
    }
    setUndoable({});
    setNotice({});
    m_undoJob.cancel();
    QCoro::Task<> reloading = reload(store, m_clock->now(), m_calendar);
    co_await std::move(reloading);
}

void HistoryRoomModel::dismissNotice()
{
    // Dismissing the notice also gives up the undo rows. It does not wait for the turn, so it
    // takes effect while a task is suspended.
    m_undoJob.cancel();
    setNotice({});
    setUndoable({});
}

void HistoryRoomModel::clearAll()
{
    if (!m_service || m_total < 1)
        return;
    clearAllTask();
}

QCoro::Task<> HistoryRoomModel::clearAllTask()
{
    Pending pending(this);
    auto locking = m_turn.lock();
    AsyncMutex::Guard turn = co_await locking;
    if (!pending)
        co_return;
    QCoro::Task<HistoryStore *> opening = openStore();
    HistoryStore *store = co_await std::move(opening);
    // The total is tested again because a task ahead in the queue may have emptied the history
    // since the call.
    if (!pending || !store || m_total < 1)
        co_return;
    // Count again just before asking: rows may have been added or swept since the last refresh,
    // and the prompt must name the number that will really go.
    qint64 count = 0;
    std::optional<QDateTime> since;
    bool failed = false;
    try {
        QCoro::Task<HistoryExtent> measuring = store->extent();
        const HistoryExtent extent = co_await std::move(measuring);
        count = extent.count;
        since = extent.earliest;
    } catch (const Error &) {
        // Carries the failure out of the handler, since C++ allows no co_await inside one and the
        // reload below needs it.
        failed = true;
    }
    if (!pending)
        co_return;
    // With nothing to delete, or no count to name, the question is skipped and the list is brought
    // up to date instead.
    if (failed || count < 1) {
        QCoro::Task<> reloading = reload(store, m_clock->now(), m_calendar);
        co_await std::move(reloading);
        co_return;
    }
    const QString message
        = HistoryCopy::clearAllPrompt(count, since.value_or(m_clock->now()), m_calendar);
    // Without a confirm callback nothing is deleted. The turn stays held during the question, so
    // no other task of this model changes the rows behind the prompt.
    if (!m_confirm || !m_confirm(message, HistoryCopy::clearAllDetail))
        co_return;
    try {
        QCoro::Task<int> clearing = store->clearAll();
        co_await std::move(clearing);
    } catch (const Error &) {
    }
    if (!pending)
        co_return;
    // Rows from an earlier deletion lose their Undo too, so nothing comes back after a full clear.
    setUndoable({});
    QCoro::Task<> reloading = reload(store, m_clock->now(), m_calendar);
    co_await std::move(reloading);
}

void HistoryRoomModel::setSections(QList<HistorySection> sections)
{
    // Assigns and signals only on a difference, so a reload that finds the same sections does not
    // make listeners rebuild. The setters below follow the same rule.
    assignIfChanged(m_sections, std::move(sections), this, &HistoryRoomModel::sectionsChanged);
}

void HistoryRoomModel::setHasMore(bool value)
{
    assignIfChanged(m_hasMore, value, this, &HistoryRoomModel::hasMoreChanged);
}

void HistoryRoomModel::setTotal(qint64 value)
{
    assignIfChanged(m_total, value, this, &HistoryRoomModel::totalChanged);
}

void HistoryRoomModel::setEarliest(const std::optional<QDateTime> &value)
{
    assignIfChanged(m_earliest, value, this, &HistoryRoomModel::earliestChanged);
}

void HistoryRoomModel::setNotice(const QString &value)
{
    assignIfChanged(m_notice, value, this, &HistoryRoomModel::noticeChanged);
}

void HistoryRoomModel::setUndoable(QList<Dictation> rows)
{
    assignIfChanged(m_undoable, std::move(rows), this, &HistoryRoomModel::undoableChanged);
}

void HistoryRoomModel::setUnreadable(bool value)
{
    assignIfChanged(m_isUnreadable, value, this, &HistoryRoomModel::isUnreadableChanged);
}

} // namespace Quillora

#include "moc_HistoryRoomModel.cpp"
