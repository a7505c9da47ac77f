// A notes folder of 10,000 notes on disk: loading the first page, searching for a rare and a
// common word beside raw SQLite FTS5 running the same statement on the same database, rebuilding
// the whole index, and saving one note with its re-index. Each stands beside the same work done by
// stock Qt and plain SQLite in the same run.

#include "support/AwaitTask.h"
#include "Notes/Index/FTSQuery.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NoteStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <SQLiteCpp/SQLiteCpp.h>
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace Quillora;

namespace {

using Quillora::Bench::await;
using Quillora::Bench::awaitVoid;

// Times a note store and its search index against reference code that calls Qt and SQLite
// directly. One shared fixture writes the notes into a temporary folder, loads them back as
// records and indexes them; the benchmarks fetch it before their timing loops, so that work is not
// counted. The raw searches open the index's own database file, while the raw write benchmarks
// fill separate databases in the same folder through freshRawIndex and rawInsertAll. The saving
// benchmark works on the shared store and index, so whatever runs after it meets the state it
// left. The benchmarks are registered by the setUp function at the end, which pairs them by name
// and search word.
constexpr int noteCount = 10'000;

struct Fixture {
    // Declared first because the initializers of root and disk call it. Members are destroyed in
    // reverse order, so the index and the store are gone before the temporary folder is removed.
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("Notes"));
    std::shared_ptr<NoteDiskFileSystem> disk = std::make_shared<NoteDiskFileSystem>(
        FreedesktopTrash(dir.filePath(QStringLiteral("Trash"))));
    std::unique_ptr<NoteStore> store;
    std::unique_ptr<NoteIndex> index;
    QList<NoteRecord> records;

    Fixture()
    {
        static const char *words[] = { "meeting", "budget", "plan", "garden", "review",  "draft",
                                       "call",    "travel", "idea", "list",   "project", "note" };
        // The fixed seed gives the same texts on every run, so timings from different runs are
        // taken over the same notes.
        QRandomGenerator random(42);
        for (int i = 0; i < noteCount; ++i) {
            QString body = QStringLiteral("# Note %1\n\n").arg(i);
            for (int w = 0; w < 120; ++w) {
                // The bound must equal the length of the word list: bounded(12) yields 0 to 11.
                // With 120 draws from 12 words, a given word comes up about 10 times in a note, so
                // a search for "budget" matches nearly all of them.
                body += QString::fromLatin1(words[random.bounded(12)]) + QLatin1Char(' ');
                // Breaks the line after words 14, 29, 44 and so on, which makes 8 lines of 15
                // words.
                if (w % 15 == 14)
                    body += QStringLiteral("\n");
            }
            // True for notes 0, 3333, 6666 and 9999, so the rare word has four matches, well under
            // the search limit of 200.
            if (i % 3333 == 0)
                body += QStringLiteral("zeppelin\n");
            // The remainder spreads the notes over 20 folders of 500 each; note 3333 goes to
            // Folder 13. The call is repeated for folders that are already there.
            disk->createDirectory(root + QStringLiteral("/Folder %1").arg(i % 20));
            disk->write(body, root + QStringLiteral("/Folder %1/n%2.md").arg(i % 20).arg(i));
        }
        store = std::make_unique<NoteStore>(root, disk);
        index = std::make_unique<NoteIndex>(dir.filePath(QStringLiteral("notes.sqlite")));
        awaitVoid(index->open());
        // The records stay in memory for the whole run, so the reindex benchmarks take their input
        // from here and read no note files while timed.
        records = await(store->loadAll(QDateTime::currentDateTimeUtc()));
        awaitVoid(index->rebuild(records));
    }
};

Fixture &fixture()
{
    // Built on the first call and kept until the program ends. The library may call a benchmark
    // function several times while it settles on an iteration count, and the notes are still
    // written only once.
    static Fixture instance;
    return instance;
}

void firstPage(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // Asks for 200, the same number stockFirstPage reads.
        NotePage page
            = await(f.store->page(QDateTime::currentDateTimeUtc(), 200, std::nullopt, {}));
        benchmark::DoNotOptimize(page);
    }
}

void search(benchmark::State &state, const QString &word)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        auto hits = await(f.index->search(word, 200));
        benchmark::DoNotOptimize(hits);
    }
}

void rawSearch(benchmark::State &state, const QString &word)
{
    Fixture &f = fixture();
    // A second, read-only connection to the file the fixture's index was opened on, so both
    // searches run over the same data.
    SQLite::Database db(f.dir.filePath(QStringLiteral("notes.sqlite")).toStdString(),
                        SQLite::OPEN_READONLY);
    // Converted once, outside the loop, so building the pattern is not part of the raw time.
    const std::string pattern = FTSQuery::pattern(word)->toStdString();
    for (auto _ : state) {
        // Prepared anew in each iteration, so the time includes compiling the SQL. FTS5 gives
        // better matches a lower rank, so ascending order puts the best first. For the common word
        // nearly all the notes must be ranked before the limit cuts them to 200.
        SQLite::Statement statement(
            db,
            "SELECT note.id, note.path, note.title, note.body, note_fts.rank\n"
            "FROM note_fts\nJOIN note ON note.rowid = note_fts.rowid\n"
            "WHERE note_fts MATCH ?\nORDER BY note_fts.rank\nLIMIT ?");
        statement.bind(1, pattern);
        statement.bind(2, 200);
        int rows = 0;
        while (statement.executeStep()) {
            // Reading the id and the body makes SQLite hand over the text of the row; stepping
            // alone would leave the columns unread.
            benchmark::DoNotOptimize(statement.getColumn(0).getText());
            benchmark::DoNotOptimize(statement.getColumn(3).getText());
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}

void fullReindex(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        awaitVoid(f.index->rebuild(f.records));
}

void saveAndReindex(benchmark::State &state)
{
    Fixture &f = fixture();
    // A copy, so the fixture's records keep their loaded text for the reindex benchmarks.
    NoteRecord record = f.records.first();
    int round = 0;
    for (auto _ : state) {
        // The appended digit runs 1 to 9, then 0, and so on. The record that save returns is both
        // what gets indexed and the starting point of the next round.
        record = await(f.store->save(record.body + QString::number(++round % 10), record));
        awaitVoid(f.index->upsert(record));
    }
}

// The references, each the same work done by stock Qt and plain SQLite. The first page: every
// note file of the folder listed with its time, the 200 newest read whole.
void stockFirstPage(benchmark::State &state)
{
    Fixture &f = fixture();
    struct Listed {
        QString path;
        QDateTime modified;
    };
    for (auto _ : state) {
        std::vector<Listed> listed;
        QDirIterator files(f.root, { QStringLiteral("*.md") }, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo info = files.nextFileInfo();
            listed.push_back({ info.filePath(), info.lastModified() });
        }
        // The smaller of 200 and the list's length keeps this iterator inside the list when fewer
        // files are found.
        const auto newest = listed.begin() + std::min<std::ptrdiff_t>(200, std::ssize(listed));
        // Orders only the part in front of newest and leaves the rest unsorted, which costs less
        // than sorting all 10,000 entries for 200 of them.
        std::partial_sort(listed.begin(), newest, listed.end(),
                          [](const Listed &a, const Listed &b) { return a.modified > b.modified; });
        for (auto it = listed.begin(); it != newest; ++it) {
            QFile file(it->path);
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(QString::fromUtf8(file.readAll()));
        }
    }
}

// A fresh database of the index's schema in the index's journal and sync modes.
std::unique_ptr<SQLite::Database> freshRawIndex(const QString &path)
{
    // In WAL mode SQLite keeps two side files next to the database. They go too, so that no log of
    // an earlier database is left beside the new one. Removing a file that does not exist just
    // returns false.
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1StringView(suffix));
    auto db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Both modes are set before the migrations, since SQLite does not switch to WAL inside a
    // transaction. The journal mode is stored in the file, while the synchronous setting belongs
    // to this connection and would have to be set again on another.
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = NORMAL");
    for (const Migration &step : NoteIndexSchema::migrations())
        step.apply(*db);
    return db;
}

// Every record's row and index entry added in one transaction.
void rawInsertAll(SQLite::Database &db, const QList<NoteRecord> &records)
{
    // Without it each insert would be a transaction of its own with its own commit. If a statement
    // throws, the destructor rolls back whatever was inserted.
    SQLite::Transaction transaction(db);
    SQLite::Statement note(db,
                           "INSERT INTO note (id, path, title, body, created_at, modified_at, "
                           "file_size, file_mtime) VALUES (?, ?, ?, ?, 0, 0, 0, 0)");
    SQLite::Statement fts(db, "INSERT INTO note_fts (rowid, title, body) VALUES (?, ?, ?)");
    for (const NoteRecord &record : records) {
        const std::string title = record.title.toStdString();
        const std::string body = record.body.toStdString();
        // SQLite refuses new bindings on a statement that has been stepped and not reset. On the
        // first pass the reset does nothing.
        note.reset();
        note.bind(1, record.id.toString(QUuid::WithoutBraces).toStdString());
        note.bind(2, record.relativePath.toStdString());
        note.bind(3, title);
        note.bind(4, body);
        note.exec();
        fts.reset();
        // Gives the index entry the rowid of the note row just inserted, which is what the search
        // joins on. It has to be read before fts runs, because that insert can change the last
        // rowid.
        fts.bind(1, db.getLastInsertRowid());
        fts.bind(2, title);
        fts.bind(3, body);
        fts.exec();
    }
    transaction.commit();
}

// The whole index: the same records into a fresh file.
void rawReindex(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString path = f.dir.filePath(QStringLiteral("raw-reindex.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        // Created with the clock stopped, so only the inserts and the closing count. The database
        // closes at the end of the loop body with the clock running, and closing the last
        // connection in WAL mode normally writes the log back into the main file.
        std::unique_ptr<SQLite::Database> db = freshRawIndex(path);
        state.ResumeTiming();
        rawInsertAll(*db, f.records);
    }
}

// One note: its file written whole beside the old one and moved over it, then its row and index
// entry replaced in one transaction, in a database of every note.
void rawSaveAndReindex(benchmark::State &state)
{
    Fixture &f = fixture();
    std::unique_ptr<SQLite::Database> db
        = freshRawIndex(f.dir.filePath(QStringLiteral("raw-save.sqlite")));
    rawInsertAll(*db, f.records);
    const NoteRecord record = f.records.first();
    const QString file = f.dir.filePath(QStringLiteral("raw-save.md"));
    const std::string path = record.relativePath.toStdString();
    // Finds the entry through the note's row, so it must run before forgetRow. With the row
    // already gone the inner select would be empty and the old entry would stay in the index. The
    // statements are declared after db and so are finalized before it closes.
    SQLite::Statement forgetEntry(
        *db, "DELETE FROM note_fts WHERE rowid IN (SELECT rowid FROM note WHERE path = ?)");
    SQLite::Statement forgetRow(*db, "DELETE FROM note WHERE path = ?");
    SQLite::Statement note(*db,
                           "INSERT INTO note (id, path, title, body, created_at, modified_at, "
                           "file_size, file_mtime) VALUES (?, ?, ?, ?, 0, 0, 0, 0)");
    SQLite::Statement fts(*db, "INSERT INTO note_fts (rowid, title, body) VALUES (?, ?, ?)");
    int round = 0;
    for (auto _ : state) {
        // Built from the unchanged record, so the text stays one digit longer than the original
        // however many rounds run.
        const QString body = record.body + QString::number(++round % 10);
        QSaveFile save(file);
        if (!save.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the note could not be written");
            break;
        }
        save.write(body.toUtf8());
        // Moves the finished temporary file to the final name; until then a file from the previous
        // round keeps its old content.
        save.commit();
        const std::string title = record.title.toStdString();
        const std::string text = body.toStdString();
        SQLite::Transaction transaction(*db);
        for (SQLite::Statement *statement : { &forgetEntry, &forgetRow }) {
            statement->reset();
            statement->bind(1, path);
            statement->exec();
        }
        note.reset();
        note.bind(1, record.id.toString(QUuid::WithoutBraces).toStdString());
        note.bind(2, path);
        note.bind(3, title);
        note.bind(4, text);
        note.exec();
        fts.reset();
        fts.bind(1, db->getLastInsertRowid());
        fts.bind(2, title);
        fts.bind(3, text);
        fts.exec();
        transaction.commit();
    }
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::events,
        .setUp =
            [] {
                benchmark::RegisterBenchmark("FirstPage/10000", firstPage)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("Search/rare", search, QStringLiteral("zeppelin"))
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark("RawFTS5/rare", rawSearch, QStringLiteral("zeppelin"))
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark("Search/common", search, QStringLiteral("budget"))
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark("RawFTS5/common", rawSearch, QStringLiteral("budget"))
                    ->Unit(benchmark::kMicrosecond);
                // A fixed count of two full rebuilds, in place of the library's own choice of how
                // many to run; RawReindex uses the same count.
                benchmark::RegisterBenchmark("FullReindex/10000", fullReindex)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2);
                benchmark::RegisterBenchmark("SaveAndReindex", saveAndReindex)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("StockFirstPage/10000", stockFirstPage)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("RawReindex/10000", rawReindex)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2);
                benchmark::RegisterBenchmark("RawSaveAndReindex", rawSaveAndReindex)
                    ->Unit(benchmark::kMillisecond);
            },
    };
}
