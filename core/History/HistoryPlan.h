#pragma once

// The statements behind one page of the history, apart from what is made of the rows: the store
// turns each row into a Dictation, the benchmark reads the same rows from the same statements
// without building Qt values.
//
// Every page is in (captured_at, rowid) order, newest first, strictly below an optional cursor.
// Runs inside a Database job (the kept statements need the job's statement cache).

#include "History/HistoryStore.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>

#include <QtCore/QString>

#include <array>
#include <functional>
#include <optional>

namespace Quillora::HistoryPlan {

// The columns of a page's rows, in the order every page statement selects them.
enum Column : int {
    rowidColumn,
    idColumn,
    textColumn,
    rawTextColumn,
    capturedAtColumn,
    appNameColumn,
    appBundleIDColumn,
    wasRescuedColumn,
    columnCount,
};

// The current row of a page statement, indexed by Column; valid while the sink runs.
using Row = std::array<SQLite::Column, columnCount>;
using RowSink = std::function<void(const Row &)>;

// Each returns the number of rows handed to the sink (at most `limit`).
int recent(SQLite::Database &database, int limit, std::optional<HistoryCursor> after,
           const RowSink &sink);

// `pattern` is a MATCH pattern from HistoryQuery::pattern. A word found in only a few rows is
// read by sorting its matches; a word found in many is read by walking the rows in capture order
// a window at a time and matching within each window, so the first page of a common word costs
// about as much as the rows it shows, not every row that holds it. Both give the same rows in the
// same order.
int search(SQLite::Database &database, const QString &pattern, int limit,
           std::optional<HistoryCursor> after, const RowSink &sink);

} // namespace Quillora::HistoryPlan
