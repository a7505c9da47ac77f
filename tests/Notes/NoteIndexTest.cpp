#include "NoteTestFolder.h"

#include "Notes/Index/FTSQuery.h"
#include "Notes/Index/NoteIndex.h"

#include "Base/FtsPattern.h"
#include "Base/Uuid.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

NoteRecord note(const QString &path, const QString &body, const QString &id = {})
{
    NoteRecord record;
    record.id = id.isEmpty() ? NoteStore::stableID(path) : *parseUuid(id);
    record.relativePath = path;
    record.title = body.section(QLatin1Char('\n'), 0, 0);
    record.body = body;
    record.created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'900, Qt::UTC);
    record.modified = QDateTime::fromMSecsSinceEpoch(1'700'000'100'500, Qt::UTC);
    record.size = body.toUtf8().size();
    return record;
}

QStringList hitPaths(const QList<SearchHit> &hits)
{
    QStringList result;
    for (const SearchHit &hit : hits)
        result.append(hit.path);
    return result;
}

// An index opened and migrated, its operations run to completion for assertions.
class SyncIndex {
public:
    explicit SyncIndex(const std::optional<QString> &path = std::nullopt)
        : m_index(path)
    {
        runTask(m_index.open());
    }
    void upsert(const NoteRecord &record) { runTask(m_index.upsert(record)); }
    void remove(const QString &path) { runTask(m_index.remove(path)); }
    void rebuild(const QList<NoteRecord> &records,
                 std::function<void(qsizetype, qsizetype)> progress = {})
    {
        runTask(m_index.rebuild(records, std::move(progress)));
    }
    QList<SearchHit> search(const QString &text, int limit, CancelToken cancel = {})
    {
        return runTask(m_index.search(text, limit, std::move(cancel)));
    }
    std::optional<QStringList> searchRecent(const QString &text, int span)
    {
        const std::optional<QList<SearchHit>> hits = runTask(m_index.searchRecent(text, 200, span));
        if (!hits)
            return std::nullopt;
        QStringList paths = hitPaths(*hits);
        paths.sort();
        return paths;
    }
    void upsertAll(const QList<NoteRecord> &records) { runTask(m_index.upsertAll(records)); }
    void placeTitles(const QList<NoteRecord> &records) { runTask(m_index.placeTitles(records)); }
    NoteIndex &index() { return m_index; }
    QStringList staleness(const QList<NoteFileStat> &files, const QString &root)
    {
        return runTask(m_index.staleness(files, root));
    }
    QStringList orphans(const QList<NoteFileStat> &files, const QString &root)
    {
        return runTask(m_index.orphans(files, root));
    }
    QHash<QUuid, QString> paths(const QSet<QUuid> &ids) { return runTask(m_index.paths(ids)); }

private:
    NoteIndex m_index;
};

int count(const QString &file, const char *sql)
{
    SQLite::Database db(file.toStdString());
    return db.execAndGet(sql).getInt();
}

} // namespace

TEST(FTSQuery, Patterns)
{
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        { QString(), std::nullopt },
        { QStringLiteral(" \n\t "), std::nullopt },
        { QStringLiteral("Hello"), QStringLiteral("\"hello\" OR \"#hello\"") },
        { QStringLiteral("HELLO,"), QStringLiteral("\"hello\" OR \"#hello\"") },
        { QStringLiteral("(hello)"), QStringLiteral("\"hello\" OR \"#hello\"") },
        { QStringLiteral("#Project"), QStringLiteral("\"#project\"") },
        { QStringLiteral("e-mail"), QStringLiteral("\"e mail\"") },
        { QStringLiteral("C#"), QStringLiteral("\"c#\" OR \"#c#\"") },
        { QStringLiteral("snake_case"), QStringLiteral("\"snake_case\" OR \"#snake_case\"") },
        { QStringLiteral("Hello\tWorld"),
          QStringLiteral("(\"hello\" OR \"#hello\") AND (\"world\" OR \"#world\")") },
        { QStringLiteral("don't panic"),
          QStringLiteral("(\"don t\") AND (\"panic\" OR \"#panic\")") },
        { QStringLiteral("NOT a*"), QStringLiteral("(\"not\" OR \"#not\") AND (\"a\" OR \"#a\")") },
        { QStringLiteral("!!! ??"), QStringLiteral("\"\"") },
        { QStringLiteral("\"quoted\""), QStringLiteral("\"quoted\" OR \"#quoted\"") },
        { QStringLiteral("#"), QStringLiteral("\"#\"") },
        // U+0D4E joins the character after it; the quote after it still never reaches a phrase.
        { QString::fromUtf16(u"\u0D4E\"x"), QString::fromUtf16(u"\"\u0D4E x\"") },
        { QString::fromUtf16(u"\u0D4E x"),
          QString::fromUtf16(u"(\"\u0D4E\" OR \"#\u0D4E\") AND (\"x\" OR \"#x\")") },
    };
    for (const auto &[text, pattern] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(FtsPattern::pattern(text), pattern);
    }
    // The notes' search is typed into: its last word matches as the start of a word until a
    // space ends it.
    const QList<std::pair<QString, std::optional<QString>>> typed = {
        { QStringLiteral("shop"), QStringLiteral("\"shop\"* OR \"#shop\"*") },
        { QStringLiteral("shop "), QStringLiteral("\"shop\" OR \"#shop\"") },
        { QStringLiteral("big sho"),
          QStringLiteral("(\"big\" OR \"#big\") AND (\"sho\"* OR \"#sho\"*)") },
        { QStringLiteral("#proj"), QStringLiteral("\"#proj\"*") },
        { QStringLiteral("e-ma"), QStringLiteral("\"e ma\"*") },
        { QStringLiteral("!!!"), QStringLiteral("\"\"") },
    };
    for (const auto &[text, pattern] : typed) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(FTSQuery::pattern(text), pattern);
    }
    EXPECT_EQ(FTSQuery::terms(QStringLiteral("Don't panic, #Project")),
              (QStringList { QStringLiteral("don"), QStringLiteral("t"), QStringLiteral("panic"),
                             QStringLiteral("#project") }));
    for (const char *tag : { "#idea", "  #idea ", "##" })
        EXPECT_TRUE(FTSQuery::isTagQuery(QString::fromLatin1(tag))) << tag;
    for (const char *other : { "#", "#two words", "idea" })
        EXPECT_FALSE(FTSQuery::isTagQuery(QString::fromLatin1(other))) << other;
}

TEST(NoteIndex, UpsertKeepsOneRowPerNoteAndPath)
{
    SyncIndex index;
    const QString id = QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
    index.upsert(note(QStringLiteral("plan.md"), QStringLiteral("Plan\nquarterly budget"), id));
    index.upsert(note(QStringLiteral("plan.md"), QStringLiteral("Plan\nquarterly budget"), id));
    EXPECT_EQ(index.search(QStringLiteral("budget"), 200).size(), 1);

    // Renamed: same id, new path.
    index.upsert(note(QStringLiteral("renamed.md"), QStringLiteral("Plan\nquarterly budget"), id));
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("budget"), 200)),
              QStringList { QStringLiteral("renamed.md") });
    // Another note at the path of the old one.
    index.upsert(note(QStringLiteral("renamed.md"), QStringLiteral("Other\nnothing here")));
    EXPECT_TRUE(index.search(QStringLiteral("budget"), 200).isEmpty());
    EXPECT_EQ(index.search(QStringLiteral("nothing"), 200).size(), 1);

    index.remove(QStringLiteral("unknown.md"));
    index.remove(QStringLiteral("renamed.md"));
    EXPECT_TRUE(index.search(QStringLiteral("nothing"), 200).isEmpty());
    EXPECT_TRUE(index.search(QStringLiteral("  "), 200).isEmpty());
    EXPECT_TRUE(index.search(QStringLiteral("!!!"), 200).isEmpty());
}

// An index dropped while it is still being brought up (its window closed at once) lets the
// opening finish on its own database: nothing of the gone index is touched.
TEST(NoteIndex, AnIndexDroppedWhileItOpensLetsTheOpeningFinish)
{
    QTemporaryDir folder;
    auto index = std::make_unique<NoteIndex>(folder.filePath(QStringLiteral("notes.sqlite")));
    bool finished = false;
    [](QCoro::Task<> opening, bool &done) -> QCoro::Task<> {
        co_await std::move(opening);
        done = true;
    }(index->open(), finished);
    index.reset();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return finished; }));
}

TEST(NoteIndex, AWordBeingTypedFindsTheWordsItBegins)
{
    SyncIndex index;
    index.upsert(note(QStringLiteral("shopping.md"), QStringLiteral("Shopping plan\nmilk")));
    index.upsert(note(QStringLiteral("shops.md"), QStringLiteral("Shops\nthe corner #shopfront")));
    index.upsert(note(QStringLiteral("other.md"), QStringLiteral("Other\nworkshop notes")));
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("shop"), 200)).size(), 2);
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("shopping pl"), 200)),
              QStringList { QStringLiteral("shopping.md") });
    EXPECT_TRUE(index.search(QStringLiteral("shop "), 200).isEmpty()) << "a whole word is whole";
}

TEST(NoteIndex, SearchFindsTagsRanksAndLimits)
{
    SyncIndex index;
    index.upsert(note(QStringLiteral("tagged.md"), QStringLiteral("Tagged\nabout #project work")));
    index.upsert(note(QStringLiteral("plain.md"), QStringLiteral("Plain\nthe project plan")));
    index.upsert(
        note(QStringLiteral("many.md"), QStringLiteral("Project\nproject project project")));
    index.upsert(note(QStringLiteral("snake.md"), QStringLiteral("Code\nsnake_case names")));

    const QList<SearchHit> all = index.search(QStringLiteral("project"), 200);
    EXPECT_EQ(all.size(), 3);
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LE(all.at(i - 1).rank, all.at(i).rank);
    EXPECT_EQ(index.search(QStringLiteral("project"), 2).size(), 2);
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("#project"), 200)),
              QStringList { QStringLiteral("tagged.md") });
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("snake_case"), 200)),
              QStringList { QStringLiteral("snake.md") });
    EXPECT_TRUE(index.search(QStringLiteral("snake "), 200).isEmpty()) << "a whole word is whole";
    const SearchHit hit = index.search(QStringLiteral("names"), 1).first();
    EXPECT_EQ(hit.noteID, NoteStore::stableID(QStringLiteral("snake.md")));
    EXPECT_EQ(hit.title, QStringLiteral("Code"));
    EXPECT_EQ(hit.body, QStringLiteral("Code\nsnake_case names"));
    // Operators typed by the user are searched for, never obeyed.
    EXPECT_NO_THROW(index.search(QStringLiteral("NEAR( \"a\" OR * ^ : - +"), 200));
    // A letter that joins the next character (U+0D4E) does not carry a quote into a phrase.
    EXPECT_NO_THROW(index.search(QString::fromUtf16(u"\u0D4E\"x \u0D4E\""), 200));
}

TEST(NoteIndex, StalenessAndOrphansAgainstTheFilesOnDisk)
{
    NoteTestFolder folder;
    SyncIndex index;
    NoteRecord fresh = note(QStringLiteral("fresh.md"), QStringLiteral("f"));
    NoteRecord resized = note(QStringLiteral("resized.md"), QStringLiteral("r"));
    NoteRecord later = note(QStringLiteral("later.md"), QStringLiteral("l"));
    for (const NoteRecord &record :
         { fresh, resized, later, note(QStringLiteral("gone.md"), QStringLiteral("g")),
           note(QStringLiteral("a/gone.md"), QStringLiteral("g")) })
        index.upsert(record);
    const QList<NoteFileStat> files = {
        { folder.at(QStringLiteral("fresh.md")), fresh.size,
          fresh.modified.addMSecs(-400) }, // same second
        { folder.at(QStringLiteral("resized.md")), resized.size + 1, resized.modified },
        { folder.at(QStringLiteral("later.md")), later.size, later.modified.addMSecs(600) },
        { folder.at(QStringLiteral("new.md")), 3, later.modified },
        { folder.dir.filePath(QStringLiteral("outside/gone.md")), 1, later.modified },
    };
    EXPECT_EQ(index.staleness(files, folder.root),
              (QStringList { QStringLiteral("resized.md"), QStringLiteral("later.md"),
                             QStringLiteral("new.md") }));
    EXPECT_EQ(index.orphans(files, folder.root),
              (QStringList { QStringLiteral("a/gone.md"), QStringLiteral("gone.md") }));
    EXPECT_EQ(index.paths({ fresh.id, QUuid::createUuid() }),
              (QHash<QUuid, QString> { { fresh.id, QStringLiteral("fresh.md") } }));
}

// A folder indexed titles first: a placed title is found before its note's words, stays stale
// until the note itself is written, and never replaces what the index holds of a note already.
TEST(NoteIndex, PlacedTitlesAreFoundFirstAndGiveWayToTheirNotes)
{
    NoteTestFolder folder;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.sqlite"));
    SyncIndex index(file);
    const NoteRecord known = note(QStringLiteral("known.md"), QStringLiteral("Alpha\nkept words"));
    index.upsert(known);
    const NoteRecord changed
        = note(QStringLiteral("known.md"), QStringLiteral("Alpha again\nchanged words"));
    const NoteRecord bravo
        = note(QStringLiteral("b.md"), QStringLiteral("Bravo plan\nhidden words"));
    const NoteRecord charlie = note(QStringLiteral("c.md"), QStringLiteral("Charlie\nmore words"));
    index.placeTitles({ changed, bravo, charlie });
    const auto statOf = [&](const NoteRecord &record) {
        return NoteFileStat { folder.at(record.relativePath), record.size, record.modified };
    };
    const QList<NoteFileStat> files = { statOf(known), statOf(bravo), statOf(charlie) };

    const QList<SearchHit> byTitle = index.search(QStringLiteral("bravo"), 10);
    ASSERT_EQ(hitPaths(byTitle), QStringList { QStringLiteral("b.md") });
    EXPECT_EQ(byTitle.first().title, QStringLiteral("Bravo plan"));
    EXPECT_TRUE(byTitle.first().body.isEmpty());
    EXPECT_TRUE(index.search(QStringLiteral("hidden"), 10).isEmpty());
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("kept"), 10)),
              QStringList { QStringLiteral("known.md") });
    EXPECT_TRUE(index.search(QStringLiteral("again"), 10).isEmpty());
    EXPECT_EQ(index.staleness(files, folder.root),
              (QStringList { QStringLiteral("b.md"), QStringLiteral("c.md") }));

    index.upsertAll({ bravo, charlie, changed });
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("bravo"), 10)),
              QStringList { QStringLiteral("b.md") });
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("hidden"), 10)),
              QStringList { QStringLiteral("b.md") });
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("changed"), 10)),
              QStringList { QStringLiteral("known.md") });
    EXPECT_TRUE(index.search(QStringLiteral("kept"), 10).isEmpty());
    const QList<NoteFileStat> now = { statOf(changed), statOf(bravo), statOf(charlie) };
    EXPECT_TRUE(index.staleness(now, folder.root).isEmpty());
    EXPECT_TRUE(index.orphans(now, folder.root).isEmpty());
    // The full-text index holds exactly the words of the notes' rows: nothing was taken out of it
    // for a title it never held.
    index.remove(QStringLiteral("c.md"));
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_NO_THROW(db.exec("INSERT INTO note_fts (note_fts, rank) VALUES ('integrity-check', 1)"));
}

TEST(NoteIndex, RebuildReportsProgressAndEmptiesFirst)
{
    SyncIndex index;
    index.upsert(note(QStringLiteral("old.md"), QStringLiteral("old words")));
    QList<std::pair<qsizetype, qsizetype>> calls;
    index.rebuild({ note(QStringLiteral("a.md"), QStringLiteral("alpha")),
                    note(QStringLiteral("b.md"), QStringLiteral("beta")),
                    note(QStringLiteral("c.md"), QStringLiteral("gamma")) },
                  [&](qsizetype done, qsizetype total) {
                      calls.append({ done, total });
                  });
    EXPECT_EQ(calls, (QList<std::pair<qsizetype, qsizetype>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    EXPECT_TRUE(index.search(QStringLiteral("old"), 10).isEmpty());
    calls.clear();
    index.rebuild({}, [&](qsizetype done, qsizetype total) { calls.append({ done, total }); });
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(index.search(QStringLiteral("alpha"), 10).isEmpty());
}

TEST(NoteIndex, FileDatabaseIsCreatedMigratedAndDropsTheOldCaptureTable)
{
    NoteTestFolder folder;
    const QString file = folder.dir.filePath(QStringLiteral("deep/er/notes.sqlite"));
    {
        SyncIndex index(file);
        index.upsert(note(QStringLiteral("a.md"), QStringLiteral("kept across opens")));
    }
    EXPECT_EQ(count(file, "PRAGMA user_version"), 3);
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TABLE raw_capture (x)");
        db.exec("PRAGMA user_version = 1");
    }
    SyncIndex reopened(file);
    EXPECT_EQ(reopened.search(QStringLiteral("kept"), 10).size(), 1);
    EXPECT_EQ(count(file, "SELECT count(*) FROM sqlite_master WHERE name = 'raw_capture'"), 0);
    EXPECT_EQ(count(file, "PRAGMA user_version"), 3);
}

// A search with fewer hits than its limit also looks for notes placed with their title alone; in
// a folder of thousands that look must not read every note.
TEST(NoteIndex, TheNotesPlacedWithTheirTitleAloneAreFoundWithoutReadingEveryNote)
{
    NoteTestFolder folder;
    const QString file = folder.dir.filePath(QStringLiteral("notes.sqlite"));
    {
        SyncIndex index(file);
        index.upsert(note(QStringLiteral("a.md"), QStringLiteral("indexed")));
    }
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement plan(db,
                           "EXPLAIN QUERY PLAN SELECT id, path, title FROM note "
                           "WHERE file_size = -1");
    QStringList steps;
    while (plan.executeStep())
        steps.append(QString::fromStdString(plan.getColumn(3).getString()));
    EXPECT_TRUE(steps.join(u'\n').contains(QStringLiteral("USING INDEX note_placed")))
        << steps.join(u'\n').toStdString();
}

// On a file the search answers from the calling thread's own reader: it finds what every
// completed write left, renamed, changed and removed notes included, and never blocks a write.
TEST(NoteIndex, SearchOnAFileSeesEveryCompletedWrite)
{
    NoteTestFolder folder;
    SyncIndex index(folder.dir.filePath(QStringLiteral("notes.sqlite")));
    index.upsert(note(QStringLiteral("a.md"), QStringLiteral("a zeppelin overhead")));
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("zeppelin"), 10)),
              QStringList { QStringLiteral("a.md") });
    index.upsert(note(QStringLiteral("a.md"), QStringLiteral("a balloon overhead")));
    EXPECT_TRUE(index.search(QStringLiteral("zeppelin"), 10).isEmpty());
    EXPECT_EQ(index.search(QStringLiteral("balloon"), 10).size(), 1);
    index.upsert(note(QStringLiteral("b.md"), QStringLiteral("another balloon")));
    EXPECT_EQ(index.search(QStringLiteral("balloon"), 10).size(), 2);
    index.remove(QStringLiteral("a.md"));
    EXPECT_EQ(hitPaths(index.search(QStringLiteral("balloon"), 10)),
              QStringList { QStringLiteral("b.md") });
}

// A common word scored over every note of a large notebook takes longer than a frame: on a file
// the search runs on the index's own reading thread and answers through the caller's event loop.
// A search its caller gave up on (a later keystroke) answers nothing and scores nothing.
TEST(NoteIndex, SearchOnAFileAnswersLaterAndNotAtAllOnceCancelled)
{
    NoteTestFolder folder;
    SyncIndex index(folder.dir.filePath(QStringLiteral("notes.sqlite")));
    index.upsert(note(QStringLiteral("a.md"), QStringLiteral("a zeppelin overhead")));
    QCoro::Task<QList<SearchHit>> searching = index.index().search(QStringLiteral("zeppelin"), 10);
    EXPECT_FALSE(searching.isReady()) << "the search ran on the calling thread";
    EXPECT_EQ(hitPaths(runTask(std::move(searching))), QStringList { QStringLiteral("a.md") });

    CancelSource stale;
    stale.cancel();
    EXPECT_TRUE(index.search(QStringLiteral("zeppelin"), 10, stale.token()).isEmpty());
    CancelSource current;
    EXPECT_EQ(index.search(QStringLiteral("zeppelin"), 10, current.token()).size(), 1);
}

// The first rows of a large notebook come from the notes written last (every save writes its
// note's row anew), scored among themselves; an index no larger than the span has none to give.
TEST(NoteIndex, SearchRecentLooksOnlyAtTheNotesWrittenLast)
{
    for (const bool onFile : { false, true }) {
        SCOPED_TRACE(onFile ? "file" : "memory");
        NoteTestFolder folder;
        SyncIndex index(onFile ? std::optional(folder.dir.filePath(QStringLiteral("notes.sqlite")))
                               : std::nullopt);
        for (const char *name : { "a", "b", "c", "d", "e" }) {
            const QString path = QString::fromLatin1(name) + QStringLiteral(".md");
            index.upsert(note(path, QStringLiteral("apple pie ") + path));
        }
        EXPECT_EQ(index.searchRecent(QStringLiteral("apple"), 2),
                  (QStringList { QStringLiteral("d.md"), QStringLiteral("e.md") }));
        index.upsert(note(QStringLiteral("a.md"), QStringLiteral("apple again")));
        EXPECT_EQ(index.searchRecent(QStringLiteral("apple"), 2),
                  (QStringList { QStringLiteral("a.md"), QStringLiteral("e.md") }));
        EXPECT_EQ(index.searchRecent(QStringLiteral("pie"), 2),
                  QStringList { QStringLiteral("e.md") });
        EXPECT_EQ(index.searchRecent(QStringLiteral("apple"), 5), std::nullopt);
        EXPECT_EQ(index.searchRecent(QStringLiteral("  "), 2), std::nullopt);
    }
}

// Matches are ranked in one pass rather than by FTS5's rank, which reads each match's length with
// a statement of its own (for a word in every note of a large notebook, most of the search): the
// hits, their order and their ranks are FTS5's all the same, to the last bit. The notes' lengths
// differ (past 127 words SQLite writes a length in two bytes, past 16,383 in three) and so do the
// times the word is in them, in the title or the body, as a word or a tag; several words, a word
// being typed and the limit are ranked alike, on a file and in memory.
TEST(NoteIndex, MatchesAreRankedAsFTS5RanksThem)
{
    NoteTestFolder folder;
    const QString file = folder.dir.filePath(QStringLiteral("notes.sqlite"));
    SyncIndex onFile(file);
    SyncIndex inMemory;
    QList<NoteRecord> records;
    constexpr int notes = 150;
    for (int i = 0; i < notes; ++i) {
        // Every length in [150, 300) once and the word once or twice: no two notes tie (a tie
        // would need one note twice as long as another with the word twice as often).
        const int times = 1 + i % 2;
        QString title = QStringLiteral("Note %1").arg(i);
        if (i % 7 == 0)
            title += QStringLiteral(" harbour");
        QString body = title + QLatin1Char('\n');
        int length = int(FTSQuery::terms(title).size()) * 2; // the title is in the body too
        for (int t = i % 7 == 0 ? 1 : 0; t < times; ++t, ++length)
            body += i % 5 == 0 ? QStringLiteral("#harbour ") : QStringLiteral("harbour ");
        const int words = i == notes - 1 ? 20'011 : notes + i;
        for (; length < words; ++length)
            body += i % 3 == 0 || length % 2 ? QStringLiteral("tide ") : QStringLiteral("pilot ");
        records.append(note(QStringLiteral("n%1.md").arg(i, 4, 10, QLatin1Char('0')), body));
    }
    onFile.upsertAll(records);
    inMemory.upsertAll(records);

    // Each hit as its path and its rank, every digit of it.
    const auto line = [](const std::string &path, double rank) {
        return path + ' ' + QString::number(rank, 'g', 17).toStdString();
    };
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    const auto fts5 = [&](const QString &text, int limit) {
        SQLite::Statement statement(db,
                                    "SELECT note.path, note_fts.rank\n"
                                    "FROM note_fts\n"
                                    "JOIN note ON note.rowid = note_fts.rowid\n"
                                    "WHERE note_fts MATCH ?\n"
                                    "ORDER BY note_fts.rank\n"
                                    "LIMIT ?");
        statement.bind(1, FTSQuery::pattern(text)->toStdString());
        statement.bind(2, limit);
        std::vector<std::string> ranked;
        while (statement.executeStep())
            ranked.push_back(
                line(statement.getColumn(0).getString(), statement.getColumn(1).getDouble()));
        return ranked;
    };
    const auto ranked = [&](const QList<SearchHit> &hits) {
        std::vector<std::string> result;
        for (const SearchHit &hit : hits)
            result.push_back(line(hit.path.toStdString(), hit.rank));
        return result;
    };
    const std::pair<QString, int> searches[] = {
        { QStringLiteral("harbour"), 100 },      { QStringLiteral("harbour "), 200 },
        { QStringLiteral("#harbour"), 200 },     { QStringLiteral("harb"), 20 },
        { QStringLiteral("tide harbour"), 200 },
    };
    for (const auto &[text, limit] : searches) {
        SCOPED_TRACE(text.toStdString());
        const std::vector<std::string> expected = fts5(text, limit);
        ASSERT_GE(expected.size(), size_t(std::min(limit, 20)));
        EXPECT_EQ(ranked(onFile.search(text, limit)), expected);
        EXPECT_EQ(ranked(inMemory.search(text, limit)), expected);
    }
}
