#pragma once

#include "Base/Error.h"
#include "Base/LocalCalendar.h"
#include "History/Dictation.h"
#include "History/RetentionPolicy.h"
#include "Storage/Database.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillora {

// A failure of the history database, with a sentence a user may be shown.
class HistoryError final : public Error {
public:
    enum class Kind {
        // The file is not a database, or is damaged.
        unreadable,
        // Another process holds the database locked.
        locked,
        // The file was written by a newer version of Quillora.
        newerSchema,
        other,
    };
    HistoryError(Kind kind, QString description);
    // The same failure told in the history's words.
    static HistoryError from(const DatabaseError &error);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Where a page ended: the capture second and rowid of its last row. The next page continues
// strictly after it in (captured_at, rowid) order, so rows sharing a second are neither skipped
// nor repeated.
struct HistoryCursor {
    qint64 capturedAt = 0;
    qint64 rowid = 0;
    bool operator==(const HistoryCursor &other) const = default;
};

// How many rows there are and when the oldest was captured, read together.
struct HistoryExtent {
    qint64 count = 0;
    std::optional<QDateTime> earliest; // none for an empty history
};

struct HistoryPage {
    QList<Dictation> rows; // newest first
    // The position of the last row read, also when that row could not be turned into a
    // Dictation; none when nothing was read.
    std::optional<HistoryCursor> end;
    // Rows read, the skipped ones included: a page that read `limit` rows may have a successor.
    int read = 0;
};

// The dictation history in "history.sqlite": one table, an external-content FTS5 index over the
// text, the raw transcript and the application name, kept in step by the store in the same
// transaction as every write. WAL, schema versioned by user_version.
//
// Built on the storage layer's Database: writes run on its worker thread, in the order they were
// asked for, so a sweep never blocks the caller's event loop. Page reads, counts and the earliest
// capture read the file at once on the caller's own reader connection (WAL: beside the writer),
// and see every operation whose task has completed; in memory they queue behind the writes. Every
// failure arrives as HistoryError, and a failed write leaves table and index as they were.
class HistoryStore final {
public:
    static constexpr int pageSize = 200;
    static constexpr int schemaVersion = 2;
    static QString filename() { return QStringLiteral("history.sqlite"); }
    // The steps that build the schema; step i takes user_version from i - 1 to i.
    static std::vector<Migration> migrations();

    // Nothing is opened yet; nullopt keeps the database in memory.
    explicit HistoryStore(const std::optional<QString> &path);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Opens or creates the database (and its folder) and brings its schema up to date. Await it
    // once before the other operations. A file that is damaged, locked or of a newer schema is
    // left exactly as it was and reported by the error's kind.
    QCoro::Task<> open();

    // Writes the row and its index entry. A row already stored under the same id is replaced
    // together with its index entry.
    QCoro::Task<> insert(Dictation dictation);
    // Newest first, strictly after `after` when given.
    QCoro::Task<HistoryPage> recent(int limit, std::optional<HistoryCursor> after = std::nullopt);
    // Full-text search over text, raw transcript and application name; an empty page without a
    // database read when the text holds no word.
    QCoro::Task<HistoryPage> search(QString query, int limit,
                                    std::optional<HistoryCursor> after = std::nullopt);
    QCoro::Task<qint64> count();
    QCoro::Task<std::optional<QDateTime>> earliest();
    // The count and the oldest capture from one snapshot, read on the worker: a caller on the
    // interface thread never waits for a count over the whole table.
    QCoro::Task<HistoryExtent> extent();
    QCoro::Task<int> deleteRow(QUuid id);
    // Every row captured on the calendar day of `day` (a day of 23 or 25 hours whole).
    QCoro::Task<int> deleteDay(QDateTime day, LocalCalendar calendar);
    QCoro::Task<int> clearAll();
    // Removes rows captured strictly before now minus the policy's age; 0 for keepForever.
    QCoro::Task<int> sweep(RetentionPolicy retention, QDateTime now);

private:
    // Runs `job` on the worker; a failure of the database arrives as HistoryError.
    template<typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>;
    // Runs a read at once on this thread's reader connection (the worker for a database in
    // memory): it sees every operation already completed.
    template<typename F>
    auto runRead(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>;
    QCoro::Task<int> deleteWhere(std::string clause, QList<qint64> arguments);

    std::unique_ptr<Database> m_database;
};

} // namespace Quillora
