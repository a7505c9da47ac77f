#include "History/HistoryPlan.h"

#include "Storage/Database.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <limits>

namespace Quillora::HistoryPlan {

namespace {

constexpr qint64 highest = std::numeric_limits<qint64>::max();
constexpr qint64 lowest = std::numeric_limits<qint64>::min();

// A word in more rows than this many times the page size is read window by window; fewer
// matches are cheaper to sort than to look for among the rows between them.
constexpr qint64 sortedMatchesPerRow = 4;
// A window whose rowids spread over more than this many times its row count holds rows written
// out of capture order (re-inserted or replaced); bounding the match by rowid would not narrow
// it, so the rest of the page is read by sorting instead.
constexpr qint64 spreadPerRow = 4;
// Keeps window arithmetic far from overflow; no history holds this many rows.
constexpr qint64 largestWindow = qint64(1) << 40;

HistoryCursor cursorOrTop(const std::optional<HistoryCursor> &after)
{
    return after.value_or(HistoryCursor { highest, highest });
}

// Hands every row of the statement to the sink; the columns are taken once, not per row.
int drain(SQLite::Statement &query, const RowSink &sink)
{
    if (!query.executeStep())
        return 0;
    const Row row = query.getColumns<Row, columnCount>();
    int read = 0;
    do {
        sink(row);
        ++read;
    } while (query.executeStep());
    return read;
}

// Every match below `below`, sorted by capture time: cheap when the word is rare.
int searchBySorting(SQLite::Database &database, const QString &pattern, int limit,
                    HistoryCursor below, const RowSink &sink)
{
    Sql::Cached query = Sql::prepareCached(
        database,
        "SELECT dictation.rowid, dictation.id, dictation.text, dictation.raw_text, "
        "dictation.captured_at, dictation.app_name, dictation.app_bundle_id, "
        "dictation.was_rescued FROM dictation_fts\n"
        "JOIN dictation ON dictation.rowid = dictation_fts.rowid\n"
        "WHERE dictation_fts MATCH ? AND (dictation.captured_at, dictation.rowid) < (?, ?)\n"
        "ORDER BY dictation.captured_at DESC, dictation.rowid DESC\nLIMIT ?",
        pattern, below.capturedAt, below.rowid, limit);
    return drain(*query, sink);
}

// Matches counted up to `bound` + 1: enough to choose how to read them.
qint64 matchesUpTo(SQLite::Database &database, const QString &pattern, qint64 bound)
{
    Sql::Cached query = Sql::prepareCached(
        database,
        "SELECT count(*) FROM (SELECT 1 FROM dictation_fts WHERE dictation_fts MATCH ? LIMIT ?)",
        pattern, bound + 1);
    return query->executeStep() ? qint64(query->getColumn(0).getInt64()) : 0;
}

// Walks the rows below `position` in capture order, `window` rows at a time. Every row whose key
// lies between a window's last row and `position` belongs to that window, so the matches of the
// window, sorted, are exactly the next matches of the whole history; the window's rowid span
// lets the full-text index skip every match outside it.
int searchByWindows(SQLite::Database &database, const QString &pattern, int limit,
                    HistoryCursor position, const RowSink &sink)
{
    int read = 0;
    qint64 window = std::max<qint64>(2 * qint64(limit), 64);
    while (read < limit) {
        // The window's last row; none when the window reaches the oldest row.
        std::optional<HistoryCursor> floor;
        {
            Sql::Cached edge
                = Sql::prepareCached(database,
                                     "SELECT captured_at, rowid FROM dictation\n"
                                     "WHERE (captured_at, rowid) < (?, ?)\n"
                                     "ORDER BY captured_at DESC, rowid DESC LIMIT 1 OFFSET ?",
                                     position.capturedAt, position.rowid, window - 1);
            if (edge->executeStep())
                floor = HistoryCursor { edge->getColumn(0).getInt64(),
                                        edge->getColumn(1).getInt64() };
        }
        const HistoryCursor bottom = floor.value_or(HistoryCursor { lowest, lowest });
        qint64 firstRowid = 0;
        qint64 lastRowid = 0;
        {
            Sql::Cached span = Sql::prepareCached(
                database,
                "SELECT min(rowid), max(rowid) FROM dictation\n"
                "WHERE (captured_at, rowid) < (?, ?) AND (captured_at, rowid) >= (?, ?)",
                position.capturedAt, position.rowid, bottom.capturedAt, bottom.rowid);
            if (!span->executeStep() || span->getColumn(0).isNull())
                break; // no row below the position
            firstRowid = span->getColumn(0).getInt64();
            lastRowid = span->getColumn(1).getInt64();
        }
        if (lastRowid - firstRowid >= spreadPerRow * window) {
            read += searchBySorting(database, pattern, limit - read, position, sink);
            break;
        }
        int found = 0;
        {
            // The full-text side drives the join, so the rowid bounds narrow the index scan.
            Sql::Cached matches = Sql::prepareCached(
                database,
                "SELECT dictation.rowid, dictation.id, dictation.text, dictation.raw_text, "
                "dictation.captured_at, dictation.app_name, dictation.app_bundle_id, "
                "dictation.was_rescued FROM dictation_fts\n"
                "CROSS JOIN dictation ON dictation.rowid = dictation_fts.rowid\n"
                "WHERE dictation_fts MATCH ? AND dictation_fts.rowid BETWEEN ? AND ?\n"
                "AND (dictation.captured_at, dictation.rowid) < (?, ?)\n"
                "AND (dictation.captured_at, dictation.rowid) >= (?, ?)\n"
                "ORDER BY dictation.captured_at DESC, dictation.rowid DESC\nLIMIT ?",
                pattern, firstRowid, lastRowid, position.capturedAt, position.rowid,
                bottom.capturedAt, bottom.rowid, limit - read);
            found = drain(*matches, sink);
        }
        read += found;
        if (!floor)
            break;
        position = *floor;
        // Sized for the matches still wanted at the density seen, with some room to spare.
        const qint64 wanted = limit - read;
        const qint64 estimate = found > 0
            ? qint64(
                  std::min(double(wanted) * double(window) * 1.25 / found, double(largestWindow)))
                + 1
            : 8 * window;
        window = std::clamp(estimate, window, std::min(8 * window, largestWindow));
    }
    return read;
}

} // namespace

int recent(SQLite::Database &database, int limit, std::optional<HistoryCursor> after,
           const RowSink &sink)
{
    const HistoryCursor below = cursorOrTop(after);
    Sql::Cached query = Sql::prepareCached(database,
                                           "SELECT rowid, id, text, raw_text, captured_at, "
                                           "app_name, app_bundle_id, was_rescued FROM dictation\n"
                                           "WHERE (captured_at, rowid) < (?, ?)\n"
                                           "ORDER BY captured_at DESC, rowid DESC LIMIT ?",
                                           below.capturedAt, below.rowid, limit);
    return drain(*query, sink);
}

int search(SQLite::Database &database, const QString &pattern, int limit,
           std::optional<HistoryCursor> after, const RowSink &sink)
{
    const HistoryCursor below = cursorOrTop(after);
    if (limit <= 0)
        return searchBySorting(database, pattern, limit, below, sink);
    // One snapshot for the statements of the page, so another process's write between them can
    // neither drop nor repeat a row.
    SQLite::Transaction snapshot(database, SQLite::TransactionBehavior::DEFERRED);
    const qint64 few = sortedMatchesPerRow * limit;
    const int read = matchesUpTo(database, pattern, few) <= few
        ? searchBySorting(database, pattern, limit, below, sink)
        : searchByWindows(database, pattern, limit, below, sink);
    snapshot.commit();
    return read;
}

} // namespace Quillora::HistoryPlan
