#include "History/HistoryStore.h"

#include "Base/Uuid.h"
#include "History/HistoryQuery.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace Quillora {

HistoryError::HistoryError(Kind kind, QString description)
    : Error(std::move(description))
    , m_kind(kind)
{
}

HistoryError HistoryError::from(const DatabaseError &error)
{
    const QString detail = error.description();
    switch (error.kind()) {
    case DatabaseError::Kind::locked:
        return HistoryError(Kind::locked,
                            u"The history is in use by another program ("_s + detail + u")."_s);
    case DatabaseError::Kind::unreadable:
        return HistoryError(Kind::unreadable,
                            u"The history file is damaged ("_s + detail + u")."_s);
    case DatabaseError::Kind::newerSchema:
        return HistoryError(Kind::newerSchema,
                            u"The history was written by a newer version of Quillora."_s);
    case DatabaseError::Kind::other:
        break;
    }
    return HistoryError(Kind::other, u"The history could not be used ("_s + detail + u")."_s);
}

namespace {

// Waiting longer than this for another process's lock would hold up every operation queued
// behind it; the store reports the database as locked instead.
constexpr int busyTimeoutMs = 1000;

qint64 wholeSeconds(const QDateTime &date)
{
    // Truncated toward zero, as stored.
    return date.toMSecsSinceEpoch() / 1000;
}

// An external-content index forgets a row only when told, with the values it indexed: this runs
// while the rows it names still exist.
constexpr const char forgetById[]
    = "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, app_name)\n"
      "SELECT 'delete', rowid, text, raw_text, app_name\n"
      "FROM dictation WHERE id = ?";

HistoryPage readPage(SQLite::Statement &query)
{
    HistoryPage page;
    while (query.executeStep()) {
        ++page.read;
        const qint64 capturedAt = query.getColumn(4).getInt64();
        page.end = HistoryCursor { capturedAt, query.getColumn(0).getInt64() };
        const auto id = parseUuid(Sql::text(query.getColumn(1)));
        if (!id)
            continue;
        Dictation row;
        row.id = *id;
        row.text = Sql::text(query.getColumn(2));
        row.rawText = Sql::text(query.getColumn(3));
        row.capturedAt = QDateTime::fromSecsSinceEpoch(capturedAt, Qt::UTC);
        row.appName = Sql::text(query.getColumn(5));
        if (!query.getColumn(6).isNull())
            row.appBundleID = Sql::text(query.getColumn(6));
        row.wasRescued = !query.getColumn(7).isNull() && query.getColumn(7).getInt64() != 0;
        page.rows.append(row);
    }
    return page;
}

// Without a cursor, start above every possible position.
qint64 cursorSecond(const std::optional<HistoryCursor> &after)
{
    return after ? after->capturedAt : std::numeric_limits<qint64>::max();
}

qint64 cursorRow(const std::optional<HistoryCursor> &after)
{
    return after ? after->rowid : std::numeric_limits<qint64>::max();
}

} // namespace

std::vector<Migration> HistoryStore::migrations()
{
    return {
        Migration::sql(u"v1"_s,
                       "CREATE TABLE dictation (\n"
                       "  id            TEXT PRIMARY KEY,\n"
                       "  text          TEXT NOT NULL,\n"
                       "  raw_text      TEXT NOT NULL,\n"
                       "  captured_at   INTEGER NOT NULL,\n"
                       "  app_name      TEXT NOT NULL,\n"
                       "  app_bundle_id TEXT,\n"
                       "  was_rescued   INTEGER NOT NULL DEFAULT 0\n"
                       ");\n"
                       "CREATE VIRTUAL TABLE dictation_fts USING fts5(\n"
                       "  text, raw_text, app_name,\n"
                       "  content='dictation', content_rowid='rowid'\n"
                       ");\n"
                       "CREATE INDEX dictation_captured ON dictation (captured_at DESC);"),
    };
}

HistoryStore::HistoryStore(const std::optional<QString> &path)
    : m_database(std::make_unique<Database>(path ? *path : Database::inMemory(), busyTimeoutMs))
{
}

HistoryStore::~HistoryStore() = default;

template<typename F>
auto HistoryStore::run(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
{
    using R = std::invoke_result_t<F &, SQLite::Database &>;
    QCoro::Task<R> task = m_database->write(std::move(job));
    try {
        if constexpr (std::is_void_v<R>) {
            co_await std::move(task);
        } else {
            R result = co_await std::move(task);
            co_return result;
        }
    } catch (const DatabaseError &error) {
        throw HistoryError::from(error);
    }
}

QCoro::Task<> HistoryStore::open()
{
    try {
        QCoro::Task<int> migrated = m_database->migrate(migrations());
        co_await std::move(migrated);
    } catch (const DatabaseError &error) {
        throw HistoryError::from(error);
    }
    // In WAL mode a crash of the process loses no commit with this; only a power cut may drop
    // the last few, and it spares every dictation a wait for the disk.
    QCoro::Task<> relaxed
        = run([](SQLite::Database &db) { db.exec("PRAGMA synchronous = NORMAL"); });
    co_await std::move(relaxed);
}

QCoro::Task<> HistoryStore::insert(Dictation dictation)
{
    QCoro::Task<> written = run([dictation](SQLite::Database &db) {
        const QString id = uuidText(dictation.id);
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // A row under the same id goes with its index entry, so re-inserting never leaves an
        // orphaned or duplicate entry behind.
        Sql::runCached(db, forgetById, id);
        Sql::runCached(db, "DELETE FROM dictation WHERE id = ?", id);
        Sql::runCached(
            db,
            "INSERT INTO dictation\n"
            "    (id, text, raw_text, captured_at, app_name, app_bundle_id, was_rescued)\n"
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            id, dictation.text, dictation.rawText, wholeSeconds(dictation.capturedAt),
            dictation.appName, dictation.appBundleID, dictation.wasRescued ? 1 : 0);
        Sql::runCached(db,
                       "INSERT INTO dictation_fts (rowid, text, raw_text, app_name)\n"
                       "SELECT rowid, text, raw_text, app_name FROM dictation WHERE id = ?",
                       id);
        transaction.commit();
    });
    co_await std::move(written);
}

QCoro::Task<HistoryPage> HistoryStore::recent(int limit, std::optional<HistoryCursor> after)
{
    QCoro::Task<HistoryPage> read = run([limit, after](SQLite::Database &db) {
        Sql::Cached query
            = Sql::prepareCached(db,
                                 "SELECT rowid, id, text, raw_text, captured_at, app_name, "
                                 "app_bundle_id, was_rescued FROM dictation\n"
                                 "WHERE (captured_at, rowid) < (?, ?)\n"
                                 "ORDER BY captured_at DESC, rowid DESC LIMIT ?",
                                 cursorSecond(after), cursorRow(after), limit);
        return readPage(*query);
    });
    HistoryPage page = co_await std::move(read);
    co_return page;
}

QCoro::Task<HistoryPage> HistoryStore::search(QString text, int limit,
                                              std::optional<HistoryCursor> after)
{
    const auto pattern = HistoryQuery::pattern(text);
    if (!pattern)
        co_return HistoryPage {};
    QCoro::Task<HistoryPage> read = run([pattern = *pattern, limit, after](SQLite::Database &db) {
        Sql::Cached query = Sql::prepareCached(
            db,
            "SELECT dictation.rowid, dictation.id, dictation.text, dictation.raw_text, "
            "dictation.captured_at, dictation.app_name, dictation.app_bundle_id, "
            "dictation.was_rescued FROM dictation_fts\n"
            "JOIN dictation ON dictation.rowid = dictation_fts.rowid\n"
            "WHERE dictation_fts MATCH ? AND (dictation.captured_at, dictation.rowid) < (?, ?)\n"
            "ORDER BY dictation.captured_at DESC, dictation.rowid DESC\nLIMIT ?",
            pattern, cursorSecond(after), cursorRow(after), limit);
        return readPage(*query);
    });
    HistoryPage page = co_await std::move(read);
    co_return page;
}

QCoro::Task<qint64> HistoryStore::count()
{
    QCoro::Task<qint64> read = run([](SQLite::Database &db) -> qint64 {
        SQLite::Statement query(db, "SELECT COUNT(*) FROM dictation");
        return query.executeStep() ? qint64(query.getColumn(0).getInt64()) : qint64(0);
    });
    const qint64 rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<std::optional<QDateTime>> HistoryStore::earliest()
{
    QCoro::Task<std::optional<QDateTime>> read
        = run([](SQLite::Database &db) -> std::optional<QDateTime> {
              SQLite::Statement query(db, "SELECT MIN(captured_at) FROM dictation");
              if (!query.executeStep() || query.getColumn(0).isNull())
                  return std::nullopt;
              return QDateTime::fromSecsSinceEpoch(query.getColumn(0).getInt64(), Qt::UTC);
          });
    std::optional<QDateTime> first = co_await std::move(read);
    co_return first;
}

QCoro::Task<int> HistoryStore::deleteWhere(std::string clause, QList<qint64> arguments)
{
    // The clauses are this file's own fixed texts; every value is bound.
    QCoro::Task<int> written = run([clause, arguments](SQLite::Database &db) {
        const auto bindAll = [&](SQLite::Statement &statement) {
            for (int i = 0; i < arguments.size(); ++i)
                statement.bind(i + 1, int64_t(arguments[i]));
        };
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement counting(db, "SELECT COUNT(*) FROM dictation WHERE " + clause);
        bindAll(counting);
        const int removed = counting.executeStep() ? counting.getColumn(0).getInt() : 0;
        SQLite::Statement forget(db,
                                 "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, "
                                 "app_name)\nSELECT 'delete', rowid, text, raw_text, app_name\n"
                                 "FROM dictation WHERE "
                                     + clause);
        bindAll(forget);
        forget.exec();
        SQLite::Statement remove(db, "DELETE FROM dictation WHERE " + clause);
        bindAll(remove);
        remove.exec();
        transaction.commit();
        return removed;
    });
    const int removed = co_await std::move(written);
    co_return removed;
}

QCoro::Task<int> HistoryStore::deleteRow(QUuid id)
{
    QCoro::Task<int> written = run([id](SQLite::Database &db) {
        const QString key = uuidText(id);
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        Sql::runCached(db, forgetById, key);
        const int removed = Sql::runCached(db, "DELETE FROM dictation WHERE id = ?", key);
        transaction.commit();
        return removed;
    });
    const int removed = co_await std::move(written);
    co_return removed;
}

QCoro::Task<int> HistoryStore::deleteDay(QDateTime day, LocalCalendar calendar)
{
    const QDateTime start = calendar.startOfDay(day);
    const auto end = calendar.startOfDay(day, 1);
    if (!start.isValid() || !end)
        co_return 0;
    QCoro::Task<int> removing = deleteWhere("captured_at >= ? AND captured_at < ?",
                                            { wholeSeconds(start), wholeSeconds(*end) });
    const int removed = co_await std::move(removing);
    co_return removed;
}

QCoro::Task<int> HistoryStore::clearAll()
{
    QCoro::Task<int> removing = deleteWhere("1 = 1", {});
    const int removed = co_await std::move(removing);
    co_return removed;
}

QCoro::Task<int> HistoryStore::sweep(RetentionPolicy retention, QDateTime now)
{
    const auto age = sweepAgeSeconds(retention);
    if (!age)
        co_return 0;
    QCoro::Task<int> removing = deleteWhere("captured_at < ?", { wholeSeconds(now) - *age });
    const int removed = co_await std::move(removing);
    co_return removed;
}

} // namespace Quillora
