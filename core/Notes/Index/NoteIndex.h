#pragma once

// The full-text index of the notes ("notes.sqlite"): one row per note with its title, body,
// dates and the size and modification time of its file, and an FTS5 index over title and body.
// The note files stay the only source of truth: the index can be emptied and refilled from them
// at any time.
//
// Every operation is synchronous and returns when its transaction has finished; one connection
// serves them one at a time (a lock makes the object safe from any thread). Failures of SQLite
// are thrown as NoteIndexError and leave the database as it was.

#include "Notes/NoteFileSystem.h"
#include "Notes/NoteStore.h"

#include "Base/Error.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class NoteIndexError final : public Error {
public:
    using Error::Error;
};

struct SearchHit final {
    QUuid noteID;
    QString path; // relative to the notes folder
    double rank = 0; // FTS5's BM25 rank; lower is better
    QString title;
    QString body;

    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

namespace NoteIndexSchema {
inline constexpr QLatin1StringView ftsTokenizer { "unicode61 tokenchars '#_'" };
// The statements of each migration, in order; a database's user_version counts the steps that
// have run.
QList<QStringList> migrations();
} // namespace NoteIndexSchema

class NoteIndex final {
public:
    // Without a path: a private in-memory database. With one: its folder is created, the file
    // opened (created when missing) in WAL mode. Then the missing migrations run, each in its own
    // transaction. Throws NoteIndexError.
    explicit NoteIndex(const std::optional<QString> &path = std::nullopt);
    ~NoteIndex();
    NoteIndex(const NoteIndex &) = delete;
    NoteIndex &operator=(const NoteIndex &) = delete;

    // Afterwards exactly one row holds the record's id and path: rows of the same id under an
    // older path (a rename) and of another note at this path are replaced.
    void upsert(const NoteRecord &record);
    // Afterwards no row has the path; an unknown path is fine.
    void remove(const QString &path);
    // Empties the index, then upserts each record in its own transaction, calling `progress`
    // with (indexed so far, total) after each; the first failure stops it and is thrown.
    void rebuild(const QList<NoteRecord> &records,
                 const std::function<void(qsizetype done, qsizetype total)> &progress = {});
    // Hits for the user's search text, best first, at most `limit`. Blank text queries nothing.
    QList<SearchHit> search(const QString &text, int limit);
    // Relative paths of the files whose row is missing or whose size or whole-second
    // modification time differ, in the order of `files`; files outside the root are ignored.
    QStringList staleness(const QList<NoteFileStat> &files, const QString &root);
    // Relative paths of rows with no file among `files`, sorted.
    QStringList orphans(const QList<NoteFileStat> &files, const QString &root);
    // Where the index last saw each of these notes: lets a page find pinned notes with front
    // matter wherever they are in the folder.
    QHash<QUuid, QString> paths(const QSet<QUuid> &ids);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Quillora
