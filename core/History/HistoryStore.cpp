#include "History/HistoryStore.h"

#include "Base/DataFolder.h"
#include "Base/Files.h"
#include "Base/Uuid.h"
#include "History/HistoryQuery.h"

#include <QtCore/QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace Quillora {

HistoryError::HistoryError(Kind kind, QString description)
    : Error(std::move(description))
    , m_kind(kind)
{
}

namespace {

// Waiting longer than this for another process's lock would freeze the caller; the store reports
// the database as locked instead.
constexpr int busyTimeoutMs = 1000;

HistoryError translate(const SQLite::Exception &error)
{
    const QString detail = QString::fromUtf8(error.what());
    switch (error.getErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return HistoryError(HistoryError::Kind::locked,
                            u"The history is in use by another program ("_s + detail + u")."_s);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return HistoryError(HistoryError::Kind::unreadable,
                            u"The history file is damaged ("_s + detail + u")."_s);
    default:
        return HistoryError(HistoryError::Kind::other,
                            u"The history could not be used ("_s + detail + u")."_s);
    }
}

template<typename F> auto guarded(F &&body)
{
    try {
        return body();
    } catch (const SQLite::Exception &error) {
        throw translate(error);
    }
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromColumn(const SQLite::Column &column)
{
    return QString::fromUtf8(column.getText(), column.getBytes());
}

qint64 wholeSeconds(const QDateTime &date)
{
    // Truncated toward zero, as stored.
    return date.toMSecsSinceEpoch() / 1000;
}

const char *const schemaV1[] = {
    "CREATE TABLE dictation (\n"
    "  id            TEXT PRIMARY KEY,\n"
    "  text          TEXT NOT NULL,\n"
    "  raw_text      TEXT NOT NULL,\n"
    "  captured_at   INTEGER NOT NULL,\n"
    "  app_name      TEXT NOT NULL,\n"
    "  app_bundle_id TEXT,\n"
    "  was_rescued   INTEGER NOT NULL DEFAULT 0\n"
    ")",
    "CREATE VIRTUAL TABLE dictation_fts USING fts5(\n"
    "  text, raw_text, app_name,\n"
    "  content='dictation', content_rowid='rowid'\n"
    ")",
    "CREATE INDEX dictation_captured ON dictation (captured_at DESC)",
};

} // namespace

QString HistoryStore::defaultPath()
{
    return dataFilePath(filename());
}

HistoryStore::HistoryStore(const std::optional<QString> &path)
{
    if (path)
        Files::ensureFolder(QFileInfo(*path).absolutePath());
    guarded([&] {
        m_db = std::make_unique<SQLite::Database>(path ? utf8(*path) : std::string(":memory:"),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                  busyTimeoutMs);
        // Reading the version first touches nothing, so a damaged or newer file stays as it is.
        const int version = m_db->execAndGet("PRAGMA user_version").getInt();
        if (version > schemaVersion) {
            throw HistoryError(HistoryError::Kind::newerSchema,
                               u"The history was written by a newer version of Quillora."_s);
        }
        if (path)
            m_db->exec("PRAGMA journal_mode=WAL");
        m_db->exec("PRAGMA synchronous=NORMAL");
        migrate();
        return 0;
    });
}

HistoryStore::~HistoryStore() = default;

void HistoryStore::migrate()
{
    // Each step brings the schema from version i to i + 1; a later schema appends a step.
    const std::vector<std::vector<const char *>> steps {
        { std::begin(schemaV1), std::end(schemaV1) },
    };
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    // Read again inside the write lock: another process may have migrated meanwhile.
    const int version = m_db->execAndGet("PRAGMA user_version").getInt();
    if (version > schemaVersion) {
        throw HistoryError(HistoryError::Kind::newerSchema,
                           u"The history was written by a newer version of Quillora."_s);
    }
    for (size_t step = size_t(version); step < steps.size(); ++step) {
        for (const char *sql : steps[step])
            m_db->exec(sql);
    }
    if (version < schemaVersion)
        m_db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    transaction.commit();
}

void HistoryStore::insert(const Dictation &dictation)
{
    guarded([&] {
        const std::string id = utf8(uuidText(dictation.id));
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        // An external-content index forgets a row only when told, with the values it indexed:
        // drop the old entry before the row it describes is replaced.
        SQLite::Statement forget(*m_db,
                                 "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, "
                                 "app_name)\nSELECT 'delete', rowid, text, raw_text, app_name\n"
                                 "FROM dictation WHERE id = ?");
        forget.bind(1, id);
        forget.exec();
        SQLite::Statement remove(*m_db, "DELETE FROM dictation WHERE id = ?");
        remove.bind(1, id);
        remove.exec();

        SQLite::Statement write(*m_db,
                                "INSERT INTO dictation\n"
                                "    (id, text, raw_text, captured_at, app_name, app_bundle_id, "
                                "was_rescued)\nVALUES (?, ?, ?, ?, ?, ?, ?)");
        write.bind(1, id);
        write.bind(2, utf8(dictation.text));
        write.bind(3, utf8(dictation.rawText));
        write.bind(4, int64_t(wholeSeconds(dictation.capturedAt)));
        write.bind(5, utf8(dictation.appName));
        if (dictation.appBundleID)
            write.bind(6, utf8(*dictation.appBundleID));
        else
            write.bind(6);
        write.bind(7, dictation.wasRescued ? 1 : 0);
        write.exec();

        SQLite::Statement index(
            *m_db,
            "INSERT INTO dictation_fts (rowid, text, raw_text, app_name)\n"
            "SELECT rowid, text, raw_text, app_name FROM dictation WHERE id = ?");
        index.bind(1, id);
        index.exec();
        transaction.commit();
        return 0;
    });
}

HistoryPage HistoryStore::readPage(const char *sql, const std::optional<QString> &pattern,
                                   int limit, const std::optional<HistoryCursor> &after)
{
    return guarded([&] {
        HistoryPage page;
        SQLite::Statement query(*m_db, sql);
        int index = 1;
        if (pattern)
            query.bind(index++, utf8(*pattern));
        // Without a cursor, start above every possible position.
        query.bind(index++,
                   int64_t(after ? after->capturedAt : std::numeric_limits<qint64>::max()));
        query.bind(index++, int64_t(after ? after->rowid : std::numeric_limits<qint64>::max()));
        query.bind(index++, limit);
        while (query.executeStep()) {
            ++page.read;
            page.end
                = HistoryCursor { query.getColumn(4).getInt64(), query.getColumn(0).getInt64() };
            const auto id = parseUuid(fromColumn(query.getColumn(1)));
            if (!id)
                continue;
            Dictation row;
            row.id = *id;
            row.text = fromColumn(query.getColumn(2));
            row.rawText = fromColumn(query.getColumn(3));
            row.capturedAt = QDateTime::fromSecsSinceEpoch(query.getColumn(4).getInt64(), Qt::UTC);
            row.appName = fromColumn(query.getColumn(5));
            if (!query.getColumn(6).isNull())
                row.appBundleID = fromColumn(query.getColumn(6));
            row.wasRescued = !query.getColumn(7).isNull() && query.getColumn(7).getInt64() != 0;
            page.rows.append(row);
        }
        return page;
    });
}

HistoryPage HistoryStore::recent(int limit, const std::optional<HistoryCursor> &after)
{
    return readPage("SELECT rowid, id, text, raw_text, captured_at, app_name, app_bundle_id, "
                    "was_rescued FROM dictation\n"
                    "WHERE (captured_at, rowid) < (?, ?)\n"
                    "ORDER BY captured_at DESC, rowid DESC LIMIT ?",
                    std::nullopt, limit, after);
}

HistoryPage HistoryStore::search(const QString &query, int limit,
                                 const std::optional<HistoryCursor> &after)
{
    const auto pattern = HistoryQuery::pattern(query);
    if (!pattern)
        return {};
    return readPage(
        "SELECT dictation.rowid, dictation.id, dictation.text, dictation.raw_text, "
        "dictation.captured_at, dictation.app_name, dictation.app_bundle_id, "
        "dictation.was_rescued FROM dictation_fts\n"
        "JOIN dictation ON dictation.rowid = dictation_fts.rowid\n"
        "WHERE dictation_fts MATCH ? AND (dictation.captured_at, dictation.rowid) < (?, ?)\n"
        "ORDER BY dictation.captured_at DESC, dictation.rowid DESC\nLIMIT ?",
        pattern, limit, after);
}

qint64 HistoryStore::count()
{
    return guarded([&] {
        SQLite::Statement query(*m_db, "SELECT COUNT(*) FROM dictation");
        return query.executeStep() ? qint64(query.getColumn(0).getInt64()) : qint64(0);
    });
}

std::optional<QDateTime> HistoryStore::earliest()
{
    return guarded([&]() -> std::optional<QDateTime> {
        SQLite::Statement query(*m_db, "SELECT MIN(captured_at) FROM dictation");
        if (!query.executeStep() || query.getColumn(0).isNull())
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(query.getColumn(0).getInt64(), Qt::UTC);
    });
}

int HistoryStore::deleteWhere(const char *clause, const QList<qint64> &arguments)
{
    return guarded([&] {
        const std::string where(clause);
        const auto bindAll = [&](SQLite::Statement &statement) {
            for (int i = 0; i < arguments.size(); ++i)
                statement.bind(i + 1, int64_t(arguments[i]));
        };
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement counting(*m_db, "SELECT COUNT(*) FROM dictation WHERE " + where);
        bindAll(counting);
        const int removed = counting.executeStep() ? counting.getColumn(0).getInt() : 0;
        SQLite::Statement forget(*m_db,
                                 "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, "
                                 "app_name)\nSELECT 'delete', rowid, text, raw_text, app_name\n"
                                 "FROM dictation WHERE "
                                     + where);
        bindAll(forget);
        forget.exec();
        SQLite::Statement remove(*m_db, "DELETE FROM dictation WHERE " + where);
        bindAll(remove);
        remove.exec();
        transaction.commit();
        return removed;
    });
}

int HistoryStore::deleteRow(const QUuid &id)
{
    return guarded([&] {
        const std::string key = utf8(uuidText(id));
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement forget(*m_db,
                                 "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, "
                                 "app_name)\nSELECT 'delete', rowid, text, raw_text, app_name\n"
                                 "FROM dictation WHERE id = ?");
        forget.bind(1, key);
        forget.exec();
        SQLite::Statement remove(*m_db, "DELETE FROM dictation WHERE id = ?");
        remove.bind(1, key);
        const int removed = remove.exec();
        transaction.commit();
        return removed;
    });
}

int HistoryStore::deleteDay(const QDateTime &day, const LocalCalendar &calendar)
{
    const QDateTime start = calendar.startOfDay(day);
    const auto end = calendar.startOfDay(day, 1);
    if (!start.isValid() || !end)
        return 0;
    return deleteWhere("captured_at >= ? AND captured_at < ?",
                       { wholeSeconds(start), wholeSeconds(*end) });
}

int HistoryStore::clearAll()
{
    return deleteWhere("1 = 1", {});
}

int HistoryStore::sweep(RetentionPolicy retention, const QDateTime &now)
{
    const auto age = sweepAgeSeconds(retention);
    if (!age)
        return 0;
    return deleteWhere("captured_at < ?", { wholeSeconds(now) - *age });
}

} // namespace Quillora
