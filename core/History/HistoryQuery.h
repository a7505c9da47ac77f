#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace Quillora::HistoryQuery {

// Turns a search text into an FTS5 MATCH pattern that is never a syntax error and never lets the
// user's words act as operators: every word becomes quoted phrases of its runs of letters,
// numbers, "#" and "_", words joined with AND. nullopt when the text holds no word at all; the
// empty phrase (matching nothing) when it holds only punctuation and symbols. The same pattern as
// the note search's (FtsPattern).
std::optional<QString> pattern(QStringView text);

} // namespace Quillora::HistoryQuery
