#include "NoteIndex.h"

#include "FTSQuery.h"

#include "Notes/NotesFolder.h"

#include "Base/Uuid.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace Quillora {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString text(const SQLite::Column &column)
{
    return QString::fromUtf8(column.getText());
}

// Whole seconds since 1970, the fraction dropped toward zero.
qint64 seconds(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() / 1000;
}

template<typename F> auto guarded(F &&body) -> decltype(body())
{
    try {
        return body();
    } catch (const SQLite::Exception &error) {
        throw NoteIndexError(
            QStringLiteral("The note index failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

// Index entries go first, while the note rows still hold the text that was indexed.
void forget(SQLite::Database &db, const QString &path, const std::optional<QUuid> &id)
{
    const std::string pathText = utf8(path);
    const std::string idText = id ? utf8(uuidText(*id)) : std::string();
    SQLite::Statement entries(db,
                              "DELETE FROM note_fts WHERE rowid IN\n"
                              "    (SELECT rowid FROM note WHERE path = ? OR id = ?)");
    SQLite::Statement rows(db, "DELETE FROM note WHERE path = ? OR id = ?");
    for (SQLite::Statement *statement : { &entries, &rows }) {
        statement->bind(1, pathText);
        if (id)
            statement->bind(2, idText);
        else
            statement->bind(2);
        statement->exec();
    }
}

void insert(SQLite::Database &db, const NoteRecord &record)
{
    forget(db, record.relativePath, record.id);
    SQLite::Statement row(db,
                          "INSERT INTO note (id, path, title, body, created_at, modified_at,\n"
                          "                  file_size, file_mtime)\n"
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    row.bind(1, utf8(uuidText(record.id)));
    row.bind(2, utf8(record.relativePath));
    row.bind(3, utf8(record.title));
    row.bind(4, utf8(record.body));
    row.bind(5, static_cast<int64_t>(seconds(record.created)));
    row.bind(6, static_cast<int64_t>(seconds(record.modified)));
    row.bind(7, static_cast<int64_t>(record.size));
    row.bind(8, static_cast<int64_t>(seconds(record.modified)));
    row.exec();
    SQLite::Statement entry(db,
                            "INSERT INTO note_fts (rowid, title, body)\n"
                            "SELECT rowid, title, body FROM note WHERE path = ?");
    entry.bind(1, utf8(record.relativePath));
    entry.exec();
}

} // namespace

namespace NoteIndexSchema {
QList<QStringList> migrations()
{
    return {
        {
            QStringLiteral("CREATE TABLE note (\n"
                           "  id          TEXT PRIMARY KEY,\n"
                           "  path        TEXT NOT NULL UNIQUE,\n"
                           "  title       TEXT NOT NULL,\n"
                           "  body        TEXT NOT NULL,\n"
                           "  created_at  INTEGER NOT NULL,\n"
                           "  modified_at INTEGER NOT NULL,\n"
                           "  file_size   INTEGER NOT NULL,\n"
                           "  file_mtime  INTEGER NOT NULL\n"
                           ")"),
            QStringLiteral("CREATE VIRTUAL TABLE note_fts USING fts5(\n"
                           "  title, body,\n"
                           "  content='note', content_rowid='rowid',\n"
                           "  tokenize=\"")
                + ftsTokenizer + QStringLiteral("\"\n)"),
            QStringLiteral("CREATE INDEX note_modified ON note (modified_at DESC)"),
        },
        { QStringLiteral("DROP TABLE IF EXISTS raw_capture") },
    };
}
} // namespace NoteIndexSchema

struct NoteIndex::Connection {
    explicit Connection(const std::string &file)
        : db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
    }
    QMutex lock;
    SQLite::Database db;
};

NoteIndex::NoteIndex(const std::optional<QString> &path)
{
    if (path && !QDir().mkpath(QFileInfo(*path).absolutePath()))
        throw NoteIndexError(QStringLiteral("Could not create the folder of the note index “%1”.")
                                 .arg(QDir::toNativeSeparators(*path)));
    guarded([&] {
        m_connection = std::make_unique<Connection>(path ? utf8(*path) : std::string(":memory:"));
        SQLite::Database &db = m_connection->db;
        db.setBusyTimeout(5000);
        if (path) {
            db.exec("PRAGMA journal_mode = WAL");
            db.exec("PRAGMA synchronous = NORMAL");
        }
        const QList<QStringList> steps = NoteIndexSchema::migrations();
        int version = db.execAndGet("PRAGMA user_version").getInt();
        for (; version < steps.size(); ++version) {
            SQLite::Transaction transaction(db);
            for (const QString &statement : steps.at(version))
                db.exec(utf8(statement));
            db.exec("PRAGMA user_version = " + std::to_string(version + 1));
            transaction.commit();
        }
    });
}

NoteIndex::~NoteIndex() = default;

void NoteIndex::upsert(const NoteRecord &record)
{
    const QMutexLocker locker(&m_connection->lock);
    guarded([&] {
        SQLite::Transaction transaction(m_connection->db);
        insert(m_connection->db, record);
        transaction.commit();
    });
}

void NoteIndex::remove(const QString &path)
{
    const QMutexLocker locker(&m_connection->lock);
    guarded([&] {
        SQLite::Transaction transaction(m_connection->db);
        forget(m_connection->db, path, std::nullopt);
        transaction.commit();
    });
}

void NoteIndex::rebuild(const QList<NoteRecord> &records,
                        const std::function<void(qsizetype, qsizetype)> &progress)
{
    {
        const QMutexLocker locker(&m_connection->lock);
        guarded([&] {
            SQLite::Transaction transaction(m_connection->db);
            m_connection->db.exec("DELETE FROM note_fts");
            m_connection->db.exec("DELETE FROM note");
            transaction.commit();
        });
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        upsert(records.at(i));
        if (progress)
            progress(i + 1, records.size());
    }
}

QList<SearchHit> NoteIndex::search(const QString &query, int limit)
{
    const auto pattern = FTSQuery::pattern(query);
    if (!pattern)
        return {};
    const QMutexLocker locker(&m_connection->lock);
    return guarded([&] {
        QList<SearchHit> hits;
        SQLite::Statement statement(
            m_connection->db,
            "SELECT note.id, note.path, note.title, note.body, note_fts.rank\n"
            "FROM note_fts\n"
            "JOIN note ON note.rowid = note_fts.rowid\n"
            "WHERE note_fts MATCH ?\n"
            "ORDER BY note_fts.rank\n"
            "LIMIT ?");
        statement.bind(1, utf8(*pattern));
        statement.bind(2, limit);
        while (statement.executeStep()) {
            const auto id = parseUuid(text(statement.getColumn("id")));
            if (!id)
                continue;
            hits.append(SearchHit {
                *id, text(statement.getColumn("path")), statement.getColumn("rank").getDouble(),
                text(statement.getColumn("title")), text(statement.getColumn("body")) });
        }
        return hits;
    });
}

QStringList NoteIndex::staleness(const QList<NoteFileStat> &files, const QString &root)
{
    const QMutexLocker locker(&m_connection->lock);
    return guarded([&] {
        QStringList stale;
        SQLite::Statement statement(m_connection->db,
                                    "SELECT file_size, file_mtime FROM note WHERE path = ?");
        const QStringList spellings = NotesFolder::spellings(root);
        for (const NoteFileStat &file : files) {
            const auto relative = NotesFolder::relativePath(file.path, spellings);
            if (!relative)
                continue;
            statement.reset();
            statement.bind(1, utf8(*relative));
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
}

QStringList NoteIndex::orphans(const QList<NoteFileStat> &files, const QString &root)
{
    QSet<QString> present;
    const QStringList spellings = NotesFolder::spellings(root);
    for (const NoteFileStat &file : files) {
        if (const auto relative = NotesFolder::relativePath(file.path, spellings))
            present.insert(*relative);
    }
    const QMutexLocker locker(&m_connection->lock);
    return guarded([&] {
        QStringList result;
        SQLite::Statement statement(m_connection->db, "SELECT path FROM note");
        while (statement.executeStep()) {
            const QString path = text(statement.getColumn(0));
            if (!present.contains(path))
                result.append(path);
        }
        std::sort(result.begin(), result.end());
        return result;
    });
}

QHash<QUuid, QString> NoteIndex::paths(const QSet<QUuid> &ids)
{
    const QMutexLocker locker(&m_connection->lock);
    return guarded([&] {
        QHash<QUuid, QString> result;
        SQLite::Statement statement(m_connection->db, "SELECT path FROM note WHERE id = ?");
        for (const QUuid &id : ids) {
            statement.reset();
            statement.bind(1, utf8(uuidText(id)));
            if (statement.executeStep())
                result.insert(id, text(statement.getColumn(0)));
        }
        return result;
    });
}

} // namespace Quillora
