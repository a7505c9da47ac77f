/*
 * Forwards the search text unchanged, leaving the pattern's rules to FtsPattern.
 */
#include "History/HistoryQuery.h"

#include "Base/FtsPattern.h"

namespace Quillora::HistoryQuery {

std::optional<QString> pattern(QStringView text)
{
    return FtsPattern::pattern(text);
}

} // namespace Quillora::HistoryQuery
