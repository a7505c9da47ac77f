/*
 * Opens the history store on first use and remembers success. Until then store() sends callers
 * through m_opening, which runs open(). Both coroutines take a lifetime watch before suspending
 * and check it before touching members again.
 */
#include "History/HistoryService.h"

#include "Diagnostics/DiagnosticsLog.h"

using namespace Qt::StringLiterals;

namespace Quillora {

// m_store is declared before m_path, so the store reads `path` before it is moved from.
HistoryService::HistoryService(std::optional<QString> path)
    : m_store(std::make_shared<HistoryStore>(path))
    , m_path(std::move(path))
{
}

HistoryService::~HistoryService() = default;

QCoro::Task<HistoryStore *> HistoryService::store()
{
    if (m_opened)
        co_return m_store.get();
    const Lifetime::Watch alive = m_lifetime.watch();
    // named: co_await temporaries
    std::function<QCoro::Task<HistoryStore *>()> start = [this] { return open(); };
    QCoro::Task<HistoryStore *> opening = m_opening.run(std::move(start));
    HistoryStore *store = co_await std::move(opening);
    // A service that went away meanwhile took its store with it.
    co_return alive ? store : nullptr;
}

QCoro::Task<HistoryStore *> HistoryService::open()
{
    const Lifetime::Watch alive = m_lifetime.watch();
    const std::shared_ptr<HistoryStore> store = m_store;
    try {
        QCoro::Task<> opening = store->open();
        co_await std::move(opening);
    } catch (const Error &error) {
        if (!alive)
            co_return nullptr;
        m_openError = error.description();
        DiagnosticsLog::always(u"history could not be opened \u2014 "_s + m_openError);
        co_return nullptr;
    }
    if (!alive)
        co_return nullptr;
    // Set only on success: after a failure it stays false, so the next store() call goes through
    // open() again.
    m_opened = true;
    m_openError.clear();
    co_return m_store.get();
}

} // namespace Quillora
