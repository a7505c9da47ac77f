#pragma once

#include "Base/Error.h"
#include "Base/LocalCalendar.h"
#include "History/Dictation.h"
#include "History/RetentionPolicy.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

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
class HistoryStore final {
public:
    static constexpr int pageSize = 200;
    static constexpr int schemaVersion = 1;
    static QString filename() { return QStringLiteral("history.sqlite"); }
    static QString defaultPath();

    // Opens or creates the database and brings its schema up to date; nullopt keeps it in memory.
    // Throws HistoryError, and Files::FileError when the folder cannot be created. A file that is
    // damaged, locked or of a newer schema is left exactly as it was.
    explicit HistoryStore(const std::optional<QString> &path);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Writes the row and its index entry. A row already stored under the same id is replaced
    // together with its index entry.
    void insert(const Dictation &dictation);
    // Newest first, strictly after `after` when given.
    HistoryPage recent(int limit, const std::optional<HistoryCursor> &after = std::nullopt);
    // Full-text search over text, raw transcript and application name; an empty page without a
    // database read when the text holds no word.
    HistoryPage search(const QString &query, int limit,
                       const std::optional<HistoryCursor> &after = std::nullopt);
    qint64 count();
    std::optional<QDateTime> earliest();
    int deleteRow(const QUuid &id);
    // Every row captured on the calendar day of `day` (a day of 23 or 25 hours whole).
    int deleteDay(const QDateTime &day, const LocalCalendar &calendar);
    int clearAll();
    // Removes rows captured strictly before now minus the policy's age; 0 for keepForever.
    int sweep(RetentionPolicy retention, const QDateTime &now);

private:
    HistoryPage readPage(const char *sql, const std::optional<QString> &pattern, int limit,
                         const std::optional<HistoryCursor> &after);
    int deleteWhere(const char *clause, const QList<qint64> &arguments);
    void migrate();

    std::unique_ptr<SQLite::Database> m_db;
};

} // namespace Quillora
