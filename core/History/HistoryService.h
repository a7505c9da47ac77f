#pragma once

#include "History/HistoryStore.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace Quillora {

// The one history database of the process, or none when it could not be opened: then the whole
// application runs without history and says so once in the system log.
class HistoryService final {
public:
    // Opens the database at `path` (in memory for nullopt); logs and keeps none on failure.
    explicit HistoryService(const std::optional<QString> &path);

    // The process's service over "history.sqlite" in the data folder, opened on first use.
    static HistoryService &shared();

    HistoryStore *store() const { return m_store.get(); }
    // Why the database could not be opened; empty when it is open.
    const QString &openError() const { return m_openError; }

private:
    std::unique_ptr<HistoryStore> m_store;
    QString m_openError;
};

} // namespace Quillora
