#pragma once

#include "Base/Coroutines.h"
#include "Base/SharedTask.h"
#include "History/HistoryStore.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Quillora {

// The one history database of the process, or none when it could not be opened: then the whole
// application runs without history and says so once in the system log. Main thread only.
class HistoryService final {
public:
    // Nothing is opened yet; nullopt keeps the database in memory.
    explicit HistoryService(std::optional<QString> path);
    ~HistoryService();
    HistoryService(const HistoryService &) = delete;
    HistoryService &operator=(const HistoryService &) = delete;

    // The open store: the first call opens it, callers arriving meanwhile share that opening, and
    // later calls answer at once. Null when opening failed; it is not tried again, so a database
    // that could not be opened stays unavailable until the next start.
    QCoro::Task<HistoryStore *> store();
    // The store once store() has opened it; null before that and after a failure.
    HistoryStore *openedStore() const { return m_opened ? m_store.get() : nullptr; }
    // Why the database could not be opened; empty when it is open or not tried yet.
    const QString &openError() const { return m_openError; }

private:
    QCoro::Task<HistoryStore *> open();

    // Shared with an opening in flight, which keeps the store until it ends even when the
    // service goes away first.
    std::shared_ptr<HistoryStore> m_store;
    bool m_opened = false;
    bool m_failed = false;
    QString m_openError;
    SharedTask<HistoryStore *> m_opening;
    Lifetime m_lifetime;
};

} // namespace Quillora
