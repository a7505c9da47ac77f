// A notes folder of 10,000 notes on disk: loading the first page, searching for a rare and a
// common word beside raw SQLite FTS5 running the same statement on the same database, rebuilding
// the whole index, and saving one note with its re-index.

#include "support/AwaitTask.h"
#include "Notes/Index/FTSQuery.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NoteStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <SQLiteCpp/SQLiteCpp.h>
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace Quillora;

namespace {

using Quillora::Bench::await;
using Quillora::Bench::awaitVoid;

constexpr int noteCount = 10'000;

struct Fixture {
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
        QRandomGenerator random(42);
        for (int i = 0; i < noteCount; ++i) {
            QString body = QStringLiteral("# Note %1\n\n").arg(i);
            for (int w = 0; w < 120; ++w) {
                body += QString::fromLatin1(words[random.bounded(12)]) + QLatin1Char(' ');
                if (w % 15 == 14)
                    body += QStringLiteral("\n");
            }
            if (i % 3333 == 0)
                body += QStringLiteral("zeppelin\n");
            disk->createDirectory(root + QStringLiteral("/Folder %1").arg(i % 20));
            disk->write(body, root + QStringLiteral("/Folder %1/n%2.md").arg(i % 20).arg(i));
        }
        store = std::make_unique<NoteStore>(root, disk);
        index = std::make_unique<NoteIndex>(dir.filePath(QStringLiteral("notes.sqlite")));
        awaitVoid(index->open());
        records = await(store->loadAll(QDateTime::currentDateTimeUtc()));
        awaitVoid(index->rebuild(records));
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void firstPage(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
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
    SQLite::Database db(f.dir.filePath(QStringLiteral("notes.sqlite")).toStdString(),
                        SQLite::OPEN_READONLY);
    const std::string pattern = FTSQuery::pattern(word)->toStdString();
    for (auto _ : state) {
        SQLite::Statement statement(
            db,
            "SELECT note.id, note.path, note.title, note.body, note_fts.rank\n"
            "FROM note_fts\nJOIN note ON note.rowid = note_fts.rowid\n"
            "WHERE note_fts MATCH ?\nORDER BY note_fts.rank\nLIMIT ?");
        statement.bind(1, pattern);
        statement.bind(2, 200);
        int rows = 0;
        while (statement.executeStep()) {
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
    NoteRecord record = f.records.first();
    int round = 0;
    for (auto _ : state) {
        record = await(f.store->save(record.body + QString::number(++round % 10), record));
        awaitVoid(f.index->upsert(record));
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
                benchmark::RegisterBenchmark("FullReindex/10000", fullReindex)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2);
                benchmark::RegisterBenchmark("SaveAndReindex", saveAndReindex)
                    ->Unit(benchmark::kMillisecond);
            },
    };
}
