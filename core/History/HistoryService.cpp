#include "History/HistoryService.h"

#include "Diagnostics/DiagnosticsLog.h"

using namespace Qt::StringLiterals;

namespace Quillora {

HistoryService::HistoryService(std::optional<QString> path)
    : m_store(std::make_unique<HistoryStore>(path))
{
}

HistoryService::~HistoryService() = default;

QCoro::Task<HistoryStore *> HistoryService::store()
{
    if (m_opened)
        co_return m_store.get();
    if (m_failed)
        co_return nullptr;
    // named: co_await temporaries
    std::function<QCoro::Task<HistoryStore *>()> start = [this] { return open(); };
    QCoro::Task<HistoryStore *> opening = m_opening.run(std::move(start));
    HistoryStore *store = co_await std::move(opening);
    co_return store;
}

QCoro::Task<HistoryStore *> HistoryService::open()
{
    try {
        QCoro::Task<> opening = m_store->open();
        co_await std::move(opening);
    } catch (const Error &error) {
        m_failed = true;
        m_openError = error.description();
        DiagnosticsLog::always(u"history could not be opened \u2014 "_s + m_openError);
        co_return nullptr;
    }
    m_opened = true;
    co_return m_store.get();
}

} // namespace Quillora
