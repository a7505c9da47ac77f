#pragma once

#include "Base/Coroutines.h"
#include "Base/SharedTask.h"
#include "History/HistoryStore.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Quillora {

// The one history database of the process, or none while it cannot be opened: then the
// application runs without history and says so in the system log. A failed opening is not final
// (the file may only have been locked for a moment by another program): the next use tries
// again. Main thread only.
class HistoryService final {
public:
    // Nothing is opened yet; nullopt keeps the database in memory.
    explicit HistoryService(std::optional<QString> path);
    ~HistoryService();
    HistoryService(const HistoryService &) = delete;
    HistoryService &operator=(const HistoryService &) = delete;

    // The open store: the first call opens it, callers arriving meanwhile share that opening, and
    // later calls answer at once. Null when this opening failed; the next call tries again.
    QCoro::Task<HistoryStore *> store();
    // The store once store() has opened it; null before that and while opening fails.
    HistoryStore *openedStore() const { return m_opened ? m_store.get() : nullptr; }
    // The database file; none for a history kept in memory.
    const std::optional<QString> &path() const { return m_path; }
    // Why the last opening failed; empty when it is open or not tried yet.
    const QString &openError() const { return m_openError; }
    // Reads false once this service is gone: a caller resumed after store() asks it before it
    // asks the service anything else.
    Lifetime::Watch watch() const { return m_lifetime.watch(); }

private:
    QCoro::Task<HistoryStore *> open();

    // Shared with an opening in flight, which keeps the store until it ends even when the
    // service goes away first.
    std::shared_ptr<HistoryStore> m_store;
    std::optional<QString> m_path;
    bool m_opened = false;
    QString m_openError;
    SharedTask<HistoryStore *> m_opening;
    Lifetime m_lifetime;
};

} // namespace Quillora
