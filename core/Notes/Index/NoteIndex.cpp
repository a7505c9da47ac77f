#include "NoteIndex.h"

#include "FTSQuery.h"
#include "NoteRanking.h"

#include "Notes/NotesFolder.h"

#include "Base/Uuid.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>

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
    // A row placed with its title alone (a size of -1) has no index entry to remove.
    Sql::runCached(db,
                   "DELETE FROM note_fts WHERE rowid IN\n"
                   "    (SELECT rowid FROM note WHERE (path = ? OR id = ?) AND file_size >= 0)",
                   path, idText);
    Sql::runCached(db, "DELETE FROM note WHERE path = ? OR id = ?", path, idText);
}

// Writes one note's row and index entry; the caller holds the transaction. The statements are
// kept on the connection: a folder indexed note by note would otherwise prepare four a note.
void write(SQLite::Database &db, const NoteRecord &record)
{
    forget(db, record.relativePath, record.id);
    Sql::runCached(db,
                   "INSERT INTO note (id, path, title, body, created_at, modified_at,\n"
                   "                  file_size, file_mtime)\n"
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   uuidText(record.id), record.relativePath, record.title, record.body,
                   seconds(record.created), seconds(record.modified), record.size,
                   seconds(record.modified));
    Sql::runCached(db,
                   "INSERT INTO note_fts (rowid, title, body)\n"
                   "SELECT rowid, title, body FROM note WHERE path = ?",
                   record.relativePath);
}

void insert(SQLite::Database &db, const NoteRecord &record)
{
    SQLite::Transaction transaction(db);
    write(db, record);
    transaction.commit();
}

// A failure inside a job, as the index reports it.
DatabaseError indexFailure(const SQLite::Exception &error)
{
    return DatabaseError(
        QStringLiteral("The note index failed: %1").arg(QString::fromUtf8(error.what())));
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
        // Notes placed with their title alone (file_size -1) are few and only there while a
        // folder is being indexed, yet every search with fewer hits than its limit looks for
        // them: without this index that look is a scan of every note.
        Migration::sql(QStringLiteral("v3"),
                       "CREATE INDEX IF NOT EXISTS note_placed ON note (file_size)\n"
                       "WHERE file_size = -1"),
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

QCoro::Task<> NoteIndex::upsertAll(QList<NoteRecord> records)
{
    if (records.isEmpty())
        co_return;
    QCoro::Task<> written = m_database->write([records](SQLite::Database &db) {
        SQLite::Transaction transaction(db);
        for (const NoteRecord &record : records)
            write(db, record);
        transaction.commit();
    });
    co_await std::move(written);
}

QCoro::Task<> NoteIndex::placeTitles(QList<NoteRecord> records)
{
    if (records.isEmpty())
        co_return;
    QCoro::Task<> written = m_database->write([records](SQLite::Database &db) {
        SQLite::Transaction transaction(db);
        for (const NoteRecord &record : records) {
            // A note the index holds already keeps its row (and its words) until its upsert.
            const QString id = uuidText(record.id);
            Sql::Cached known = Sql::prepareCached(
                db, "SELECT 1 FROM note WHERE path = ? OR id = ?", record.relativePath, id);
            if (known->executeStep())
                continue;
            // A size no file has: staleness lists the note until its words are indexed. The row
            // gets no full-text entry (one put in now would only be taken out again at the
            // upsert, at the cost of indexing it twice): searches match such titles themselves.
            Sql::runCached(db,
                           "INSERT INTO note (id, path, title, body, created_at, modified_at,\n"
                           "                  file_size, file_mtime)\n"
                           "VALUES (?, ?, ?, '', ?, ?, -1, ?)",
                           id, record.relativePath, record.title, seconds(record.created),
                           seconds(record.modified), seconds(record.modified));
        }
        transaction.commit();
    });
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
                outcome.error = std::make_exception_ptr(indexFailure(error));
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

namespace {

// Ends the statements of one search early once its caller no longer wants the answer (a later
// keystroke asked again): SQLite checks between steps of its virtual machine, so a query scoring
// thousands of matches stops within a fraction of a millisecond.
class StopWhenCancelled final {
public:
    StopWhenCancelled(SQLite::Database &db, const CancelToken &cancel)
        : m_handle(db.getHandle())
        , m_cancel(cancel)
    {
        sqlite3_progress_handler(m_handle, 1000, &StopWhenCancelled::stop, this);
    }
    ~StopWhenCancelled() { sqlite3_progress_handler(m_handle, 0, nullptr, nullptr); }
    StopWhenCancelled(const StopWhenCancelled &) = delete;
    StopWhenCancelled &operator=(const StopWhenCancelled &) = delete;

private:
    static int stop(void *self)
    {
        return static_cast<StopWhenCancelled *>(self)->m_cancel.isCancelled() ? 1 : 0;
    }
    sqlite3 *m_handle;
    CancelToken m_cancel;
};

void appendHits(SQLite::Statement &statement, QList<SearchHit> &hits)
{
    while (statement.executeStep()) {
        const auto id = parseUuid(Sql::text(statement.getColumn("id")));
        if (!id)
            continue;
        hits.append(SearchHit {
            *id, Sql::text(statement.getColumn("path")), statement.getColumn("rank").getDouble(),
            Sql::text(statement.getColumn("title")), Sql::text(statement.getColumn("body")) });
    }
}

// Whether a title holds every word of the search text: a word as a whole word of the title (or
// its tag), the last one, while it is still being typed, as the start of one.
bool titleMatches(const QStringList &words, bool lastIsTyped, const QString &title)
{
    const QStringList titleWords = FTSQuery::terms(title);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const QString tag = word.startsWith(QLatin1Char('#')) ? word : QLatin1Char('#') + word;
        const bool prefix = lastIsTyped && i == words.size() - 1;
        const bool found = std::any_of(titleWords.begin(), titleWords.end(), [&](const QString &w) {
            return prefix ? w.startsWith(word) || w.startsWith(tag) : w == word || w == tag;
        });
        if (!found)
            return false;
    }
    return true;
}

// The notes placed with their title alone whose titles hold the search text, after the hits of
// the full-text index, up to `limit` hits in all. Only while a folder is being indexed are there
// any such notes.
void appendTitleHits(SQLite::Database &db, const QString &text, const CancelToken &cancel,
                     int limit, QList<SearchHit> &hits)
{
    const QStringList words = FTSQuery::terms(text);
    if (words.isEmpty() || hits.size() >= limit)
        return;
    const bool lastIsTyped = !text.isEmpty() && !text.back().isSpace();
    Sql::Cached statement
        = Sql::prepareCached(db, "SELECT id, path, title FROM note WHERE file_size = -1");
    while (hits.size() < limit && !cancel.isCancelled() && statement->executeStep()) {
        const QString title = Sql::text(statement->getColumn(2));
        if (!titleMatches(words, lastIsTyped, title))
            continue;
        if (const auto id = parseUuid(Sql::text(statement->getColumn(0))))
            hits.append(SearchHit { *id, Sql::text(statement->getColumn(1)), 0, title, {} });
    }
}

// Runs one search's statements; a search cancelled before or while it runs answers nothing.
template<typename F>
QList<SearchHit> unlessCancelled(SQLite::Database &db, const CancelToken &cancel, F &&query)
{
    QList<SearchHit> hits;
    if (cancel.isCancelled())
        return hits;
    const StopWhenCancelled stop(db, cancel);
    try {
        query(hits);
    } catch (const SQLite::Exception &) {
        if (!cancel.isCancelled())
            throw;
        hits.clear();
    }
    return hits;
}

// A statement that ranks with note_rank, kept on the connection; the connection learns the
// function the first time (a statement naming it cannot be prepared before).
template<std::size_t N> Sql::Cached prepareRanking(SQLite::Database &db, const char (&statement)[N])
{
    try {
        return Sql::prepareCached(db, statement);
    } catch (const SQLite::Exception &error) {
        if (std::string_view(error.what()).find("note_rank") == std::string_view::npos)
            throw;
        NoteRanking::install(db);
        return Sql::prepareCached(db, statement);
    }
}

// The best `limit` matches of the rows above `after`, best first, ranked by note_rank in one pass
// over the matches; only the notes kept are read.
void appendRankedHits(SQLite::Database &db, const QString &pattern, qint64 after, int limit,
                      QList<SearchHit> &hits)
{
    Sql::Cached statement
        = prepareRanking(db,
                         "SELECT note.id, note.path, note.title, note.body, ranked.rank\n"
                         "FROM (SELECT note_fts.rowid AS rowid,\n"
                         "             note_rank(note_fts, note_fts_docsize.sz) AS rank\n"
                         "      FROM note_fts\n"
                         "      JOIN note_fts_docsize ON note_fts_docsize.id = note_fts.rowid\n"
                         "      WHERE note_fts MATCH ? AND note_fts.rowid > ?\n"
                         "      ORDER BY rank\n"
                         "      LIMIT ?) AS ranked\n"
                         "JOIN note ON note.rowid = ranked.rowid\n"
                         "ORDER BY ranked.rank");
    Sql::Internal::bind(*statement, 1, pattern);
    Sql::Internal::bind(*statement, 2, after);
    Sql::Internal::bind(*statement, 3, limit);
    appendHits(*statement, hits);
}

} // namespace

QList<SearchHit> NoteIndex::hits(SQLite::Database &db, const QString &pattern, const QString &text,
                                 int limit, const CancelToken &cancel)
{
    return unlessCancelled(db, cancel, [&](QList<SearchHit> &hits) {
        // FTS5's own order and ranks, each match ranked in one pass (NoteRanking).
        appendRankedHits(db, pattern, std::numeric_limits<qint64>::min(), limit, hits);
        appendTitleHits(db, text, cancel, limit, hits);
    });
}

std::optional<QList<SearchHit>> NoteIndex::recentHits(SQLite::Database &db, const QString &pattern,
                                                      const QString &text, int limit, int span,
                                                      const CancelToken &cancel)
{
    // Every save gives its note a new row, so the highest rows are the notes written last.
    // Where the index holds no more than the span, the whole search is as quick.
    SQLite::Statement first
        = Sql::prepare(db, "SELECT rowid FROM note ORDER BY rowid DESC LIMIT 1 OFFSET ?", span);
    if (!first.executeStep())
        return std::nullopt;
    const qint64 lowest = first.getColumn(0).getInt64();
    first.reset();
    return unlessCancelled(db, cancel, [&](QList<SearchHit> &hits) {
        // FTS5 walks only the rows above the bound, ranked as a whole search ranks them.
        appendRankedHits(db, pattern, lowest, limit, hits);
        appendTitleHits(db, text, cancel, limit, hits);
    });
}

std::optional<QString> NoteIndex::pattern(const QString &text)
{
    return FTSQuery::pattern(text);
}

QCoro::Task<QList<SearchHit>> NoteIndex::search(QString text, int limit, CancelToken cancel)
{
    QCoro::Task<QList<SearchHit>> found = search(std::move(text), limit, std::move(cancel),
                                                 [](QList<SearchHit> hits) { return hits; });
    QList<SearchHit> hits = co_await std::move(found);
    co_return hits;
}

QCoro::Task<std::optional<QList<SearchHit>>> NoteIndex::searchRecent(QString text, int limit,
                                                                     int span, CancelToken cancel)
{
    QCoro::Task<std::optional<QList<SearchHit>>> found
        = searchRecent(std::move(text), limit, span, std::move(cancel),
                       [](QList<SearchHit> hits) { return hits; });
    std::optional<QList<SearchHit>> hits = co_await std::move(found);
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
    // The files' relative paths are worked out on the worker too: a folder of tens of thousands
    // of notes would hold the caller's thread for a while.
    QCoro::Task<QStringList> found = m_database->read([files, root](SQLite::Database &db) {
        QSet<QString> present;
        present.reserve(files.size());
        const QStringList spellings = NotesFolder::spellings(root);
        for (const NoteFileStat &file : files) {
            if (const auto relative = NotesFolder::relativePath(file.path, spellings))
                present.insert(*relative);
        }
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

QCoro::Task<QHash<QUuid, QString>> NoteIndex::allPaths()
{
    QCoro::Task<QHash<QUuid, QString>> found = m_database->read([](SQLite::Database &db) {
        QHash<QUuid, QString> result;
        SQLite::Statement statement(db, "SELECT id, path FROM note");
        while (statement.executeStep()) {
            if (const auto id = parseUuid(Sql::text(statement.getColumn(0))))
                result.insert(*id, Sql::text(statement.getColumn(1)));
        }
        return result;
    });
    QHash<QUuid, QString> paths = co_await std::move(found);
    co_return paths;
}

} // namespace Quillora
