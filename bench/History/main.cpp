// The history at 100,000 realistic dictations: full-text search for a rare, a common and a very
// common word and the first page of recent rows, each beside raw SQLite running the same query on
// the same file in the same run; inserting one dictation, beside plain SQLite adding the same row;
// the usage summary and heat-map grid of a year, beside the same sums and grid in plain C++; and
// a further page of the history room at 100,000 rows loaded, beside regrouping
// them all. Goals: within 1.3x of raw SQLite, an insert under 1 ms, the year under 5 ms, a page
// under 16 ms.

#include "support/AwaitTask.h"
#include "History/HistoryPlan.h"
#include "History/HistoryListItems.h"
#include "History/HistoryQuery.h"
#include "History/HistorySections.h"
#include "History/HistoryStore.h"
#include "Usage/UsageSummary.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Quillora::Bench::await;
using Quillora::Bench::awaitVoid;

constexpr int rows = 100'000;

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QString sentence(std::mt19937 &random, int index)
{
    static const QStringList common { u"the"_s, u"and"_s, u"to"_s, u"a"_s,    u"of"_s,
                                      u"i"_s,   u"we"_s,  u"it"_s, u"that"_s, u"for"_s };
    static const QStringList middle { u"meeting"_s,  u"project"_s, u"review"_s,  u"tomorrow"_s,
                                      u"budget"_s,   u"release"_s, u"design"_s,  u"customer"_s,
                                      u"deadline"_s, u"draft"_s,   u"staging"_s, u"invoice"_s };
    std::uniform_int_distribution<int> length(8, 40);
    std::uniform_int_distribution<qsizetype> pickCommon(0, common.size() - 1);
    std::uniform_int_distribution<qsizetype> pickMiddle(0, middle.size() - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    QStringList words;
    for (int i = length(random); i > 0; --i)
        words.append(kind(random) < 7 ? common[pickCommon(random)] : middle[pickMiddle(random)]);
    if (index % 10'000 == 0)
        words.append(u"zanzibar"_s); // rare: ten rows
    return words.join(u' ');
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(u"history.sqlite"_s);
    // A copy of the same rows that the inserts grow, so that the reads measure the same file
    // whichever benchmarks ran before them.
    QString insertPath = dir.filePath(u"inserts.sqlite"_s);
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<HistoryStore> insertStore;
    std::unique_ptr<SQLite::Database> raw;

    Fixture()
    {
        std::mt19937 random(7);
        {
            // Filled in one transaction directly: building the fixture is not what is measured.
            store = std::make_unique<HistoryStore>(path);
            awaitVoid(store->open());
            SQLite::Database fill(path.toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Transaction transaction(fill);
            SQLite::Statement insert(fill,
                                     "INSERT INTO dictation (id, text, raw_text, captured_at, "
                                     "app_name, app_bundle_id, was_rescued) VALUES (?, ?, ?, "
                                     "?, ?, ?, 0)");
            for (int i = 0; i < rows; ++i) {
                const std::string text = sentence(random, i).toStdString();
                insert.bind(
                    1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
                insert.bind(2, text);
                insert.bind(3, text);
                insert.bind(4, int64_t(start.toSecsSinceEpoch() + i * 60));
                insert.bind(5, i % 3 == 0 ? "Mail" : "Slack");
                insert.bind(6, i % 3 == 0 ? "com.apple.mail" : "com.tinyspeck.slackmacgap");
                insert.exec();
                insert.reset();
            }
            fill.exec("INSERT INTO dictation_fts(dictation_fts) VALUES('rebuild')");
            transaction.commit();
            // Everything into the main file, so that copying it copies every row.
            fill.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        if (!QFile::copy(path, insertPath))
            qFatal("The history could not be copied for the inserts.");
        insertStore = std::make_unique<HistoryStore>(insertPath);
        awaitVoid(insertStore->open());
        // Opened as the store opens its readers: a connection used by one thread needs no lock
        // of its own, and neither side should pay for one the other skips.
        raw = std::make_unique<SQLite::Database>(path.toStdString(),
                                                 SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

const QString words[] = { u"zanzibar"_s, u"invoice"_s, u"the"_s };

// The raw side keeps its statements the way the store's worker does, so both run the very same
// prepared statements; it reads every column the store reads but builds no Qt values.
Sql::Internal::StatementCache &rawStatements()
{
    static Sql::Internal::StatementCache cache;
    Sql::Internal::currentCache() = &cache;
    return cache;
}

void readColumns(const HistoryPlan::Row &row)
{
    for (const int column :
         { HistoryPlan::rowidColumn, HistoryPlan::capturedAtColumn, HistoryPlan::wasRescuedColumn })
        benchmark::DoNotOptimize(row[column].getInt64());
    for (const int column :
         { HistoryPlan::idColumn, HistoryPlan::textColumn, HistoryPlan::rawTextColumn,
           HistoryPlan::appNameColumn, HistoryPlan::appBundleIDColumn }) {
        benchmark::DoNotOptimize(row[column].getText());
        benchmark::DoNotOptimize(row[column].getBytes());
    }
}

void BM_SearchStore(benchmark::State &state)
{
    const QString word = words[state.range(0)];
    for (auto _ : state) {
        auto page = await(fixture().store->search(word, HistoryStore::pageSize));
        benchmark::DoNotOptimize(page);
    }
}

void BM_SearchRaw(benchmark::State &state)
{
    rawStatements();
    const QString pattern = *HistoryQuery::pattern(words[state.range(0)]);
    for (auto _ : state) {
        const int read = HistoryPlan::search(*fixture().raw, pattern, HistoryStore::pageSize,
                                             std::nullopt, readColumns);
        benchmark::DoNotOptimize(read);
    }
}

// For scale: every match joined and sorted by capture time, the plain way to read the first page.
void BM_SearchSortedRaw(benchmark::State &state)
{
    const std::string pattern = HistoryQuery::pattern(words[state.range(0)])->toStdString();
    SQLite::Statement query(*fixture().raw,
                            "SELECT dictation.rowid, dictation.id, dictation.text, "
                            "dictation.raw_text, dictation.captured_at, dictation.app_name, "
                            "dictation.app_bundle_id, dictation.was_rescued FROM dictation_fts "
                            "JOIN dictation ON dictation.rowid = dictation_fts.rowid "
                            "WHERE dictation_fts MATCH ? AND (dictation.captured_at, "
                            "dictation.rowid) < (?, ?) ORDER BY dictation.captured_at DESC, "
                            "dictation.rowid DESC LIMIT ?");
    for (auto _ : state) {
        query.reset();
        query.bind(1, pattern);
        query.bind(2, std::numeric_limits<int64_t>::max());
        query.bind(3, std::numeric_limits<int64_t>::max());
        query.bind(4, HistoryStore::pageSize);
        if (!query.executeStep())
            continue;
        const auto row = query.getColumns<HistoryPlan::Row, HistoryPlan::columnCount>();
        do
            readColumns(row);
        while (query.executeStep());
    }
}

void BM_RecentStore(benchmark::State &state)
{
    for (auto _ : state) {
        auto page = await(fixture().store->recent(HistoryStore::pageSize));
        benchmark::DoNotOptimize(page);
    }
}

void BM_RecentRaw(benchmark::State &state)
{
    rawStatements();
    for (auto _ : state) {
        const int read = HistoryPlan::recent(*fixture().raw, HistoryStore::pageSize, std::nullopt,
                                             readColumns);
        benchmark::DoNotOptimize(read);
    }
}

void BM_Insert(benchmark::State &state)
{
    std::mt19937 random(11);
    // Every run carries on after the newest row, as dictations arrive.
    static int i = rows;
    for (auto _ : state) {
        const QString text = sentence(random, 1);
        awaitVoid(fixture().insertStore->insert(
            Dictation { QUuid::createUuid(), text, text, start.addSecs(qint64(i++) * 60), u"Mail"_s,
                        u"com.apple.mail"_s, false }));
    }
}

// The reference: the same row and its index entry added by plain SQLite in one transaction, on a
// copy of the same file in the same journal and sync modes as the store's.
void BM_InsertRaw(benchmark::State &state)
{
    static const QString copy = [] {
        const QString path = fixture().dir.filePath(u"raw-inserts.sqlite"_s);
        if (!QFile::copy(fixture().path, path))
            qFatal("The history could not be copied for the raw inserts.");
        return path;
    }();
    SQLite::Database db(copy.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    SQLite::Statement insert(db,
                             "INSERT INTO dictation (id, text, raw_text, captured_at, app_name, "
                             "app_bundle_id, was_rescued) VALUES (?, ?, ?, ?, ?, ?, 0)");
    SQLite::Statement index(
        db,
        "INSERT INTO dictation_fts (rowid, text, raw_text, app_name) "
        "SELECT rowid, text, raw_text, app_name FROM dictation WHERE rowid = ?");
    std::mt19937 random(11);
    static int i = rows;
    for (auto _ : state) {
        const std::string text = sentence(random, 1).toStdString();
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        insert.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
        insert.bind(2, text);
        insert.bind(3, text);
        insert.bind(4, int64_t(start.toSecsSinceEpoch() + qint64(i++) * 60));
        insert.bind(5, "Mail");
        insert.bind(6, "com.apple.mail");
        insert.exec();
        insert.reset();
        index.bind(1, db.getLastInsertRowid());
        index.exec();
        index.reset();
        transaction.commit();
    }
}

void BM_UsageYear(benchmark::State &state)
{
    const LocalCalendar calendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::English), Qt::Monday);
    const QDateTime today
        = QDateTime(QDate(2026, 12, 12), QTime(12, 0), QTimeZone("Europe/Berlin"));
    QList<UsageDay> days;
    for (int d = 365; d > 0; --d)
        days.append(UsageDay { calendar.startOfDay(today, -d).value(), 12, 340 + d, 180.5 });
    for (auto _ : state) {
        const UsageSummary summary = UsageSummary::of(days);
        const int weeks = UsageGrid::weeksToShow(summary.firstDay, today, calendar);
        auto grid = UsageGrid::weeks(days, weeks, today, calendar, summary.busiestDayWords);
        benchmark::DoNotOptimize(grid);
    }
}

// The reference: the same year summed and laid into a grid of weeks by plain C++, each day's
// square found by its distance from the grid's first day.
void BM_UsageYearPlainly(benchmark::State &state)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime today = QDateTime(QDate(2026, 12, 12), QTime(12, 0), zone);
    QList<UsageDay> days;
    for (int d = 365; d > 0; --d)
        days.append(UsageDay { today.addDays(-d), 12, 340 + d, 180.5 });
    const QDate last = today.date();
    for (auto _ : state) {
        qint64 words = 0;
        qint64 busiest = 0;
        const QDate first = days.constFirst().day.date();
        const QDate monday = first.addDays(1 - first.dayOfWeek());
        std::vector<double> grid(std::size_t(monday.daysTo(last) + 7), 0.0);
        for (const UsageDay &day : days) {
            words += day.words;
            busiest = std::max(busiest, day.words);
        }
        for (const UsageDay &day : days)
            grid[std::size_t(monday.daysTo(day.day.date()))] = double(day.words) / double(busiest);
        benchmark::DoNotOptimize(words);
        benchmark::DoNotOptimize(grid.data());
    }
}

} // namespace

BENCHMARK(BM_SearchStore)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchRaw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchSortedRaw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecentStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecentRaw)->Unit(benchmark::kMicrosecond);
// One further page of 200 rows for the history room at 100,000 rows loaded: grouping the page
// alone and making its list items, beside regrouping everything loaded, as paging used to.
struct Paging {
    QList<Dictation> loaded;
    QList<Dictation> page;
    QDateTime now = QDateTime::currentDateTime();
    LocalCalendar calendar = LocalCalendar::current();
    Paging()
    {
        for (int i = 0; i < 100'200; ++i) {
            Dictation row { QUuid::createUuid(),
                            u"Row %1 with a few words in it"_s.arg(i),
                            u"row %1"_s.arg(i),
                            now.addSecs(-i * 300),
                            u"Mail"_s,
                            std::nullopt,
                            false };
            (i < 100'000 ? loaded : page).append(row);
        }
    }
};

const Paging &paging()
{
    static const Paging instance;
    return instance;
}

void BM_HistoryPageAppend(benchmark::State &state)
{
    const Paging &p = paging();
    const QList<HistorySection> base = HistorySections::sections(p.loaded, p.now, p.calendar);
    for (auto _ : state) {
        state.PauseTiming();
        QList<HistorySection> sections = base;
        sections.detach();
        state.ResumeTiming();
        const auto start = HistorySections::append(sections, p.page, p.now, p.calendar);
        benchmark::DoNotOptimize(
            HistoryListItems::appended(sections, start.first, start.second, {}, {}));
    }
}

void BM_HistoryPageRegroupReference(benchmark::State &state)
{
    const Paging &p = paging();
    const QList<Dictation> all = p.loaded + p.page;
    for (auto _ : state)
        benchmark::DoNotOptimize(HistorySections::sections(all, p.now, p.calendar));
}

BENCHMARK(BM_Insert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryPageAppend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryPageRegroupReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsageYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UsageYearPlainly)->Unit(benchmark::kMicrosecond);

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::events,
        // Built before any timing starts, so no benchmark pays for the 100,000 rows.
        .setUp =
            [] {
                fixture();
                paging();
            },
    };
}
