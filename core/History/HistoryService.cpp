#include "History/HistoryService.h"

#include "Diagnostics/DiagnosticsLog.h"

using namespace Qt::StringLiterals;

namespace Quillora {

HistoryService::HistoryService(const std::optional<QString> &path)
{
    try {
        m_store = std::make_unique<HistoryStore>(path);
    } catch (const Error &error) {
        m_openError = error.description();
        DiagnosticsLog::always(u"history could not be opened \u2014 "_s + m_openError);
    }
}

HistoryService &HistoryService::shared()
{
    static HistoryService service(HistoryStore::defaultPath());
    return service;
}

} // namespace Quillora
