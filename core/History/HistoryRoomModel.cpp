#include "History/HistoryRoomModel.h"

#include "Base/Text.h"
#include "History/HistoryCopy.h"
#include "History/HistoryService.h"

namespace Quillora {

HistoryRoomModel::HistoryRoomModel(HistoryStore *store, std::shared_ptr<Clock> clock,
                                   LocalCalendar calendar, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
}

HistoryRoomModel::~HistoryRoomModel()
{
    m_undoJob.cancel();
}

HistoryRoomModel &HistoryRoomModel::shared()
{
    static HistoryRoomModel *model = new HistoryRoomModel(
        HistoryService::shared().store(), Clock::system(), LocalCalendar::current());
    return *model;
}

void HistoryRoomModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refreshNow();
}

void HistoryRoomModel::setExpanded(const QUuid &id)
{
    if (id == m_expanded)
        return;
    m_expanded = id;
    Q_EMIT expandedChanged();
}

void HistoryRoomModel::setShowingRaw(const QUuid &id)
{
    if (id == m_showingRaw)
        return;
    m_showingRaw = id;
    Q_EMIT showingRawChanged();
}

QString HistoryRoomModel::trimmedQuery() const
{
    return Text::trimSpacesAndTabs(m_query);
}

HistoryPage HistoryRoomModel::readPage(const std::optional<HistoryCursor> &after)
{
    const QString trimmed = trimmedQuery();
    if (trimmed.isEmpty())
        return m_store->recent(HistoryStore::pageSize, after);
    return m_store->search(trimmed, HistoryStore::pageSize, after);
}

void HistoryRoomModel::refreshNow()
{
    refresh(m_clock->now(), m_calendar);
}

void HistoryRoomModel::refresh(const QDateTime &now, const LocalCalendar &calendar)
{
    if (!m_store) {
        setUnreadable(true);
        return;
    }
    setUnreadable(false);
    HistoryPage page;
    try {
        page = readPage(std::nullopt);
    } catch (const Error &) {
        setUnreadable(true);
        return;
    }
    m_loaded = page.rows;
    setSections(HistorySections::sections(m_loaded, now, calendar));
    try {
        setTotal(m_store->count());
    } catch (const Error &) {
        setUnreadable(true);
        return;
    }
    try {
        setEarliest(m_store->earliest());
    } catch (const Error &) {
        setUnreadable(true);
        return;
    }
    m_cursor = page.end;
    setHasMore(page.read >= HistoryStore::pageSize);
}

void HistoryRoomModel::loadMore(const QDateTime &now, const LocalCalendar &calendar)
{
    if (!m_hasMore || m_isLoadingMore || !m_store || !m_cursor)
        return;
    m_isLoadingMore = true;
    HistoryPage page;
    try {
        page = readPage(m_cursor);
    } catch (const Error &) {
        setHasMore(false);
        m_isLoadingMore = false;
        return;
    }
    if (page.read == 0) {
        setHasMore(false);
        m_isLoadingMore = false;
        return;
    }
    m_loaded += page.rows;
    setSections(HistorySections::sections(m_loaded, now, calendar));
    m_cursor = page.end;
    setHasMore(page.read >= HistoryStore::pageSize);
    m_isLoadingMore = false;
}

void HistoryRoomModel::say(const QString &text, double seconds)
{
    setNotice(text);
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
    if (!m_store)
        return;
    try {
        m_store->deleteRow(row.id);
    } catch (const Error &) {
        // The refresh below shows what the database really holds.
    }
    setUndoable({ row });
    say(HistoryCopy::deleted, HistoryCopy::undoWindow);
    refreshNow();
}

void HistoryRoomModel::deleteDay(const HistorySection &section)
{
    if (!m_store)
        return;
    // Only the rows the section shows, so the count offered and the Undo cover the same rows.
    setUndoable(section.rows);
    for (const Dictation &row : section.rows) {
        try {
            m_store->deleteRow(row.id);
        } catch (const Error &) {
        }
    }
    say(HistoryCopy::deleted, HistoryCopy::undoWindow);
    refreshNow();
}

void HistoryRoomModel::undoDelete()
{
    if (!m_store || m_undoable.isEmpty())
        return;
    for (const Dictation &row : std::as_const(m_undoable)) {
        try {
            m_store->insert(row);
        } catch (const Error &) {
        }
    }
    setUndoable({});
    setNotice({});
    m_undoJob.cancel();
    refreshNow();
}

void HistoryRoomModel::dismissNotice()
{
    m_undoJob.cancel();
    setNotice({});
    setUndoable({});
}

void HistoryRoomModel::clearAll()
{
    if (!m_store || m_total < 1)
        return;
    // Count again just before asking: rows may have been added or swept since the last refresh,
    // and the prompt must name the number that will really go.
    qint64 count = 0;
    std::optional<QDateTime> since;
    try {
        count = m_store->count();
        since = m_store->earliest();
    } catch (const Error &) {
        refreshNow();
        return;
    }
    if (count < 1) {
        refreshNow();
        return;
    }
    const QString message
        = HistoryCopy::clearAllPrompt(count, since.value_or(m_clock->now()), m_calendar);
    if (!m_confirm || !m_confirm(message, HistoryCopy::clearAllDetail))
        return;
    try {
        m_store->clearAll();
    } catch (const Error &) {
    }
    setUndoable({});
    refreshNow();
}

void HistoryRoomModel::setSections(QList<HistorySection> sections)
{
    if (sections == m_sections)
        return;
    m_sections = std::move(sections);
    Q_EMIT sectionsChanged();
}

void HistoryRoomModel::setHasMore(bool value)
{
    if (value == m_hasMore)
        return;
    m_hasMore = value;
    Q_EMIT hasMoreChanged();
}

void HistoryRoomModel::setTotal(qint64 value)
{
    if (value == m_total)
        return;
    m_total = value;
    Q_EMIT totalChanged();
}

void HistoryRoomModel::setEarliest(const std::optional<QDateTime> &value)
{
    if (value == m_earliest)
        return;
    m_earliest = value;
    Q_EMIT earliestChanged();
}

void HistoryRoomModel::setNotice(const QString &value)
{
    if (value == m_notice)
        return;
    m_notice = value;
    Q_EMIT noticeChanged();
}

void HistoryRoomModel::setUndoable(QList<Dictation> rows)
{
    if (rows == m_undoable)
        return;
    m_undoable = std::move(rows);
    Q_EMIT undoableChanged();
}

void HistoryRoomModel::setUnreadable(bool value)
{
    if (value == m_isUnreadable)
        return;
    m_isUnreadable = value;
    Q_EMIT isUnreadableChanged();
}

} // namespace Quillora
