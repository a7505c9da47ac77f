#include "NoteIndex.h"

#include "FTSQuery.h"

#include "Notes/NotesFolder.h"

#include "Base/Uuid.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <exception>

namespace Quillora {

namespace {

// Whole seconds since 1970, the fraction dropped toward zero.
qint64 seconds(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() / 1000;
}

// Index entries go first, while the note rows still hold the text that was indexed. Without an
// id only the path matches.
void forget(SQLite::Database &db, const QString &path, const std::optional<QUuid> &id)
{
    const std::optional<QString> idText = id ? std::optional<QString>(uuidText(*id)) : std::nullopt;
    Sql::run(db,
             "DELETE FROM note_fts WHERE rowid IN\n"
             "    (SELECT rowid FROM note WHERE path = ? OR id = ?)",
             path, idText);
    Sql::run(db, "DELETE FROM note WHERE path = ? OR id = ?", path, idText);
}

void insert(SQLite::Database &db, const NoteRecord &record)
{
    SQLite::Transaction transaction(db);
    forget(db, record.relativePath, record.id);
    Sql::run(db,
             "INSERT INTO note (id, path, title, body, created_at, modified_at,\n"
             "                  file_size, file_mtime)\n"
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             uuidText(record.id), record.relativePath, record.title, record.body,
             seconds(record.created), seconds(record.modified), record.size,
             seconds(record.modified));
    Sql::run(db,
             "INSERT INTO note_fts (rowid, title, body)\n"
             "SELECT rowid, title, body FROM note WHERE path = ?",
             record.relativePath);
    transaction.commit();
}

} // namespace

namespace NoteIndexSchema {
std::vector<Migration> migrations()
{
    const std::string fts = QStringLiteral("CREATE VIRTUAL TABLE note_fts USING fts5(\n"
                                           "  title, body,\n"
                                           "  content='note', content_rowid='rowid',\n"
                                           "  tokenize=\"")
                                .toStdString()
        + std::string(ftsTokenizer.data(), size_t(ftsTokenizer.size())) + "\"\n)";
    return {
        Migration { QStringLiteral("v1"),
                    [fts](SQLite::Database &db) {
                        db.exec("CREATE TABLE note (\n"
                                "  id          TEXT PRIMARY KEY,\n"
                                "  path        TEXT NOT NULL UNIQUE,\n"
                                "  title       TEXT NOT NULL,\n"
                                "  body        TEXT NOT NULL,\n"
                                "  created_at  INTEGER NOT NULL,\n"
                                "  modified_at INTEGER NOT NULL,\n"
                                "  file_size   INTEGER NOT NULL,\n"
                                "  file_mtime  INTEGER NOT NULL\n"
                                ")");
                        db.exec(fts);
                        db.exec("CREATE INDEX note_modified ON note (modified_at DESC)");
                    } },
        Migration::sql(QStringLiteral("v2"), "DROP TABLE IF EXISTS raw_capture"),
    };
}
} // namespace NoteIndexSchema

NoteIndex::NoteIndex(const std::optional<QString> &path)
    : m_database(std::make_shared<Database>(path ? *path : Database::inMemory()))
{
}

NoteIndex::~NoteIndex() = default;

QCoro::Task<> NoteIndex::open()
{
    // Nothing of this index is touched after the first wait: it may be gone by then.
    const std::shared_ptr<Database> database = m_database;
    QCoro::Task<int> migrated = database->migrate(NoteIndexSchema::migrations());
    co_await std::move(migrated);
    // The index can always be rebuilt from the note files: a commit need not wait for the disk
    // (in WAL mode a crash of the process still loses nothing; only a power cut may drop the
    // last few upserts).
    QCoro::Task<> relaxed
        = database->write([](SQLite::Database &db) { db.exec("PRAGMA synchronous = NORMAL"); });
    co_await std::move(relaxed);
}

QCoro::Task<> NoteIndex::upsert(NoteRecord record)
{
    QCoro::Task<> written
        = m_database->write([record](SQLite::Database &db) { insert(db, record); });
    co_await std::move(written);
}

QCoro::Task<> NoteIndex::remove(QString path)
{
    QCoro::Task<> written = m_database->write([path](SQLite::Database &db) {
        SQLite::Transaction transaction(db);
        forget(db, path, std::nullopt);
        transaction.commit();
    });
    co_await std::move(written);
}

QCoro::Task<> NoteIndex::rebuild(QList<NoteRecord> records,
                                 std::function<void(qsizetype, qsizetype)> progress)
{
    QCoro::Task<> cleared = m_database->write([](SQLite::Database &db) {
        SQLite::Transaction transaction(db);
        db.exec("DELETE FROM note_fts");
        db.exec("DELETE FROM note");
        transaction.commit();
    });
    co_await std::move(cleared);

    // Each note is its own transaction, but a few hundred go to the worker in one job: a round
    // trip per note would cost more than the writes themselves.
    constexpr qsizetype chunk = 256;
    struct Outcome {
        qsizetype written = 0;
        std::exception_ptr error;
    };
    for (qsizetype from = 0; from < records.size(); from += chunk) {
        const QList<NoteRecord> part = records.mid(from, chunk);
        QCoro::Task<Outcome> job = m_database->write([part](SQLite::Database &db) {
            Outcome outcome;
            try {
                for (const NoteRecord &record : part) {
                    insert(db, record);
                    ++outcome.written;
                }
            } catch (const SQLite::Exception &error) {
                outcome.error = std::make_exception_ptr(
                    DatabaseError(QStringLiteral("The note index failed: %1")
                                      .arg(QString::fromUtf8(error.what()))));
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
        const Outcome outcome = co_await std::move(job);
        if (progress) {
            for (qsizetype i = 0; i < outcome.written; ++i)
                progress(from + i + 1, records.size());
        }
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    }
}

QCoro::Task<QList<SearchHit>> NoteIndex::search(QString text, int limit)
{
    const std::optional<QString> pattern = FTSQuery::pattern(text);
    if (!pattern)
        co_return QList<SearchHit>();
    // On this thread's own read-only connection: a search keystroke waits for its answer, and
    // the hop to the worker and back cost more than the query itself. It sees every write that
    // has completed.
    QCoro::Task<QList<SearchHit>> found
        = m_database->readCommitted([pattern = *pattern, limit](SQLite::Database &db) {
              QList<SearchHit> hits;
              SQLite::Statement statement
                  = Sql::prepare(db,
                                 "SELECT note.id, note.path, note.title, note.body, note_fts.rank\n"
                                 "FROM note_fts\n"
                                 "JOIN note ON note.rowid = note_fts.rowid\n"
                                 "WHERE note_fts MATCH ?\n"
                                 "ORDER BY note_fts.rank\n"
                                 "LIMIT ?",
                                 pattern, limit);
              while (statement.executeStep()) {
                  const auto id = parseUuid(Sql::text(statement.getColumn("id")));
                  if (!id)
                      continue;
                  hits.append(SearchHit { *id, Sql::text(statement.getColumn("path")),
                                          statement.getColumn("rank").getDouble(),
                                          Sql::text(statement.getColumn("title")),
                                          Sql::text(statement.getColumn("body")) });
              }
              return hits;
          });
    QList<SearchHit> hits = co_await std::move(found);
    co_return hits;
}

QCoro::Task<QStringList> NoteIndex::staleness(QList<NoteFileStat> files, QString root)
{
    QCoro::Task<QStringList> found = m_database->read([files, root](SQLite::Database &db) {
        QStringList stale;
        const QStringList spellings = NotesFolder::spellings(root);
        SQLite::Statement statement(db, "SELECT file_size, file_mtime FROM note WHERE path = ?");
        for (const NoteFileStat &file : files) {
            const auto relative = NotesFolder::relativePath(file.path, spellings);
            if (!relative)
                continue;
            statement.reset();
            Sql::Internal::bind(statement, 1, *relative);
            if (!statement.executeStep()) {
                stale.append(*relative);
                continue;
            }
            const bool fresh = statement.getColumn(0).getInt64() == file.size
                && statement.getColumn(1).getInt64() == seconds(file.modified);
            if (!fresh)
                stale.append(*relative);
        }
        return stale;
    });
    QStringList stale = co_await std::move(found);
    co_return stale;
}

QCoro::Task<QStringList> NoteIndex::orphans(QList<NoteFileStat> files, QString root)
{
    QSet<QString> present;
    const QStringList spellings = NotesFolder::spellings(root);
    for (const NoteFileStat &file : std::as_const(files)) {
        if (const auto relative = NotesFolder::relativePath(file.path, spellings))
            present.insert(*relative);
    }
    QCoro::Task<QStringList> found = m_database->read([present](SQLite::Database &db) {
        QStringList result;
        SQLite::Statement statement(db, "SELECT path FROM note");
        while (statement.executeStep()) {
            const QString path = Sql::text(statement.getColumn(0));
            if (!present.contains(path))
                result.append(path);
        }
        std::sort(result.begin(), result.end());
        return result;
    });
    QStringList orphaned = co_await std::move(found);
    co_return orphaned;
}

QCoro::Task<QHash<QUuid, QString>> NoteIndex::paths(QSet<QUuid> ids)
{
    QCoro::Task<QHash<QUuid, QString>> found = m_database->read([ids](SQLite::Database &db) {
        QHash<QUuid, QString> result;
        SQLite::Statement statement(db, "SELECT path FROM note WHERE id = ?");
        for (const QUuid &id : ids) {
            statement.reset();
            Sql::Internal::bind(statement, 1, uuidText(id));
            if (statement.executeStep())
                result.insert(id, Sql::text(statement.getColumn(0)));
        }
        return result;
    });
    QHash<QUuid, QString> paths = co_await std::move(found);
    co_return paths;
}

} // namespace Quillora
