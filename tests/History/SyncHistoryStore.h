/*
 * Turns the store's tasks into blocking calls: a method starts one store operation, waits in
 * runTask until it has finished, and returns its result, so an expectation can follow on the next
 * line.
 */
#pragma once

// A history store opened and migrated, its operations run to completion for assertions.

#include "History/HistoryStore.h"

#include "support/RunTask.h"

#include <memory>

namespace Quillora::Tests {

// Works in two ways: over a store it creates and opens itself, or over one that someone else has
// already opened. The methods go through m_store alone and so needn't know which.
class SyncHistoryStore {
public:
    // Opens its own store; throws HistoryError when it cannot.
    explicit SyncHistoryStore(const std::optional<QString> &path)
        : m_owned(std::make_unique<HistoryStore>(path))
        , m_store(*m_owned)
    {
        runTask(m_store.open());
    }
    // Drives a store that is already open.
    explicit SyncHistoryStore(HistoryStore &store)
        : m_store(store)
    {
    }

    void insert(const Dictation &dictation) { runTask(m_store.insert(dictation)); }
    HistoryPage recent(int limit, const std::optional<HistoryCursor> &after = std::nullopt)
    {
        return runTask(m_store.recent(limit, after));
    }
    HistoryPage search(const QString &query, int limit,
                       const std::optional<HistoryCursor> &after = std::nullopt)
    {
        return runTask(m_store.search(query, limit, after));
    }
    qint64 count() { return runTask(m_store.count()); }
    std::optional<QDateTime> earliest() { return runTask(m_store.earliest()); }
    HistoryExtent extent() { return runTask(m_store.extent()); }
    int deleteRow(const QUuid &id) { return runTask(m_store.deleteRow(id)); }
    int deleteDay(const QDateTime &day, const LocalCalendar &calendar)
    {
        return runTask(m_store.deleteDay(day, calendar));
    }
    int clearAll() { return runTask(m_store.clearAll()); }
    int sweep(RetentionPolicy retention, const QDateTime &now)
    {
        return runTask(m_store.sweep(retention, now));
    }

private:
    // Null when the store is borrowed. It has to stay declared before m_store, since members are
    // initialised in declaration order and the reference is bound to *m_owned.
    std::unique_ptr<HistoryStore> m_owned;
    // A borrowed store has to outlive this object.
    HistoryStore &m_store;
};

} // namespace Quillora::Tests
