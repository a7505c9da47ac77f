#pragma once

// The full-text index of the notes ("notes.sqlite"): one row per note with its title, body,
// dates and the size and modification time of its file, and an FTS5 index over title and body.
// The note files stay the only source of truth: the index can be emptied and refilled from them
// at any time.
//
// Built on the storage layer's Database: one connection on its own worker thread, so the
// caller's event loop keeps going during a search or a rebuild. Operations run in the order they
// were asked for; each resumes on the caller's thread. Failures of SQLite are thrown as
// DatabaseError and leave the database as it was (each write is one transaction).

#include "Notes/NoteFileSystem.h"
#include "Notes/NoteStore.h"

#include "Base/Cancel.h"
#include "Storage/Database.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quillora {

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
// "v1" (the note table, its FTS5 index and the date index) and "v2" (drops a table of earlier
// versions); the database's user_version counts the steps that have run.
std::vector<Migration> migrations();
} // namespace NoteIndexSchema

class NoteIndex final {
public:
    // Without a path: a private in-memory database. With one: the file (and its folder) is
    // created when missing. Nothing is opened until open() or the first operation.
    explicit NoteIndex(const std::optional<QString> &path = std::nullopt);
    ~NoteIndex();
    NoteIndex(const NoteIndex &) = delete;
    NoteIndex &operator=(const NoteIndex &) = delete;

    // Opens the database and runs the missing migrations, each in its own transaction. Await it
    // once before the other operations. Throws DatabaseError.
    QCoro::Task<> open();

    // Afterwards exactly one row holds the record's id and path: rows of the same id under an
    // older path (a rename) and of another note at this path are replaced.
    QCoro::Task<> upsert(NoteRecord record);
    // upsert() of every record, in one transaction: indexing a folder a few hundred notes at a
    // time costs little more than their words. A failure writes none of them.
    QCoro::Task<> upsertAll(QList<NoteRecord> records);
    // Rows with the title alone for the records the index holds nothing of yet (neither their
    // path nor their id), so a search finds a note by its title before its words are indexed.
    // Until the note's upsert its row is stale (staleness() lists it) and its body empty.
    QCoro::Task<> placeTitles(QList<NoteRecord> records);
    // Afterwards no row has the path; an unknown path is fine.
    QCoro::Task<> remove(QString path);
    // Empties the index, then upserts each record in its own transaction, calling `progress` on
    // the caller's thread with (indexed so far, total) after each; the first failure stops it and
    // is thrown (the records before it stay indexed).
    QCoro::Task<> rebuild(QList<NoteRecord> records,
                          std::function<void(qsizetype done, qsizetype total)> progress = {});
    // Hits for the user's search text, best first by FTS5's rank (its BM25 score, worked out in one
    // pass over the matches: NoteRanking), at most `limit`. Blank text queries nothing.
    // Runs on the database's reading thread once the index is open on a file, so the caller's
    // thread never waits on it; it sees every completed write but may miss one still queued.
    // Once `cancel` is cancelled (a later keystroke asked again) it stops and answers nothing.
    QCoro::Task<QList<SearchHit>> search(QString text, int limit, CancelToken cancel = {});
    // The same search over the `span` notes written last only, so a common word's first rows in
    // a large notebook come before every match is scored; none when the index holds no more
    // notes than `span` (search() is then as quick).
    QCoro::Task<std::optional<QList<SearchHit>>> searchRecent(QString text, int limit, int span,
                                                              CancelToken cancel = {});
    // The same two searches, answering what `use` makes of their hits on the thread that found
    // them: what the caller makes of a search (rows with their excerpts) then costs its own
    // thread nothing, nor a second trip to another. Blank text makes `use` of no hits here.
    template<typename Use>
    auto search(QString text, int limit, CancelToken cancel, Use use)
        -> QCoro::Task<std::invoke_result_t<Use &, QList<SearchHit>>>
    {
        using Made = std::invoke_result_t<Use &, QList<SearchHit>>;
        const std::optional<QString> found = pattern(text);
        if (!found) {
            Made none = use(QList<SearchHit>());
            co_return none;
        }
        QCoro::Task<Made> making
            = m_database->readAside([pattern = *found, text, limit, cancel,
                                     use = std::move(use)](SQLite::Database &db) mutable {
                  return use(hits(db, pattern, text, limit, cancel));
              });
        Made made = co_await std::move(making);
        co_return made;
    }
    template<typename Use>
    auto searchRecent(QString text, int limit, int span, CancelToken cancel, Use use)
        -> QCoro::Task<std::optional<std::invoke_result_t<Use &, QList<SearchHit>>>>
    {
        using Made = std::optional<std::invoke_result_t<Use &, QList<SearchHit>>>;
        const std::optional<QString> found = pattern(text);
        if (!found)
            co_return Made();
        QCoro::Task<Made> making
            = m_database->readAside([pattern = *found, text, limit, span, cancel,
                                     use = std::move(use)](SQLite::Database &db) mutable {
                  std::optional<QList<SearchHit>> recent
                      = recentHits(db, pattern, text, limit, span, cancel);
                  return recent ? Made(use(std::move(*recent))) : Made();
              });
        Made made = co_await std::move(making);
        co_return made;
    }
    // Relative paths of the files whose row is missing or whose size or whole-second
    // modification time differ, in the order of `files`; files outside the root are ignored.
    QCoro::Task<QStringList> staleness(QList<NoteFileStat> files, QString root);
    // Relative paths of rows with no file among `files`, sorted.
    QCoro::Task<QStringList> orphans(QList<NoteFileStat> files, QString root);
    // Where the index last saw each of these notes: lets a page of the store find pinned notes
    // with front matter wherever they are in the folder (NoteStore::page's keepingPaths).
    QCoro::Task<QHash<QUuid, QString>> paths(QSet<QUuid> ids);
    // Where the index last saw every note it holds, by id.
    QCoro::Task<QHash<QUuid, QString>> allPaths();

private:
    // The FTS5 query for a search's text; none for text with no word to look for.
    static std::optional<QString> pattern(const QString &text);
    // The searches themselves, on the thread of the connection `db`.
    static QList<SearchHit> hits(SQLite::Database &db, const QString &pattern, const QString &text,
                                 int limit, const CancelToken &cancel);
    static std::optional<QList<SearchHit>> recentHits(SQLite::Database &db, const QString &pattern,
                                                      const QString &text, int limit, int span,
                                                      const CancelToken &cancel);

    // Shared with an opening in flight, which may outlive the index: a window closed while its
    // notebook's index is still being brought up lets the opening finish on its own database.
    std::shared_ptr<Database> m_database;
};

} // namespace Quillora
