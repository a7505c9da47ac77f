#include "Storage/Database.h"

#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The steps record the order they ran in, so a test can see each ran once and in order.
std::vector<Migration> recordingSteps(std::shared_ptr<QStringList> ran, int count)
{
    std::vector<Migration> steps;
    const char *scripts[] = {
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, text TEXT NOT NULL)",
        "ALTER TABLE entries ADD COLUMN words INTEGER NOT NULL DEFAULT 0",
        "CREATE INDEX entries_words ON entries (words)",
    };
    for (int i = 0; i < count; ++i) {
        const QString name = u"step "_s + QString::number(i + 1);
        Migration sql = Migration::sql(name, scripts[i]);
        steps.push_back({ name, [ran, name, apply = sql.apply](SQLite::Database &database) {
                             ran->append(name);
                             apply(database);
                         } });
    }
    return steps;
}

QCoro::Task<int> userVersion(Database &database)
{
    auto job = [](SQLite::Database &c) { return c.execAndGet("PRAGMA user_version").getInt(); };
    const int version = co_await database.read(job);
    co_return version;
}

} // namespace

TEST(DatabaseTest, MigrationsRunOnceAndInOrderAcrossOpenings)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"data/history.sqlite"_s);
    auto ran = std::make_shared<QStringList>();
    {
        Database database(path);
        EXPECT_EQ(Tests::runTask(database.migrate(recordingSteps(ran, 2))), 2);
        EXPECT_EQ(*ran, QStringList({ u"step 1"_s, u"step 2"_s }));
        // The same list again does nothing.
        EXPECT_EQ(Tests::runTask(database.migrate(recordingSteps(ran, 2))), 2);
        EXPECT_EQ(ran->size(), 2);
    }
    {
        // A later version with one more step applies only that one.
        Database database(path);
        EXPECT_EQ(Tests::runTask(database.migrate(recordingSteps(ran, 3))), 3);
        EXPECT_EQ(*ran, QStringList({ u"step 1"_s, u"step 2"_s, u"step 3"_s }));
        auto journal
            = [](SQLite::Database &c) { return Sql::text(c.execAndGet("PRAGMA journal_mode")); };
        EXPECT_EQ(Tests::runTask(database.read(journal)), u"wal"_s);
    }
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(DatabaseTest, ANewerSchemaIsRefusedAndLeftAsItIs)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"history.sqlite"_s);
    auto ran = std::make_shared<QStringList>();
    {
        Database database(path);
        Tests::runTask(database.migrate(recordingSteps(ran, 3)));
    }
    Database older(path);
    EXPECT_THROW(Tests::runTask(older.migrate(recordingSteps(ran, 2))), DatabaseError);
    EXPECT_EQ(Tests::runTask(userVersion(older)), 3);
}

TEST(DatabaseTest, ANewerFileInAnotherJournalModeIsNotTouched)
{
    // Switching the journal mode rewrites the file header, so it must wait until the schema is
    // known to be one this version understands.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"history.sqlite"_s);
    {
        SQLite::Database newer(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        newer.exec("CREATE TABLE entries (id INTEGER PRIMARY KEY)");
        newer.exec("PRAGMA user_version = 9");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        Database older(path);
        auto ran = std::make_shared<QStringList>();
        EXPECT_THROW(Tests::runTask(older.migrate(recordingSteps(ran, 2))), DatabaseError);
        EXPECT_TRUE(ran->isEmpty());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(path + u"-wal"_s));
}

TEST(DatabaseTest, AFailingStepIsRolledBackAndTheEarlierOnesStay)
{
    Database database(Database::inMemory());
    std::vector<Migration> steps;
    steps.push_back(Migration::sql(u"entries"_s, "CREATE TABLE entries (text TEXT)"));
    steps.push_back({ u"broken"_s, [](SQLite::Database &c) {
                         c.exec("CREATE TABLE extra (x INTEGER)");
                         c.exec("THIS IS NOT SQL");
                     } });
    EXPECT_THROW(Tests::runTask(database.migrate(steps)), DatabaseError);
    EXPECT_EQ(Tests::runTask(userVersion(database)), 1);
    auto hasExtra = [](SQLite::Database &c) { return c.tableExists("extra"); };
    EXPECT_FALSE(Tests::runTask(database.read(hasExtra)));
}

TEST(DatabaseTest, WritesRunOffTheCallersThreadAndResumeOnIt)
{
    Database database(Database::inMemory());
    Tests::runTask(database.migrate(
        { Migration::sql(u"entries"_s, "CREATE TABLE entries (text TEXT, words INTEGER)") }));

    QThread *const mainThread = QThread::currentThread();
    QThread *ranOn = nullptr;
    QThread *resumedOn = nullptr;
    auto insert = [&]() -> QCoro::Task<int> {
        auto job = [&ranOn](SQLite::Database &c) {
            ranOn = QThread::currentThread();
            // A value with quotes and a parameter marker stays a value.
            return Sql::run(c, "INSERT INTO entries (text, words) VALUES (?, ?)",
                            u"it's \"?\"; DROP TABLE entries; —"_s, 7);
        };
        const int changed = co_await database.write(job);
        resumedOn = QThread::currentThread();
        co_return changed;
    };
    EXPECT_EQ(Tests::runTask(insert()), 1);
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, mainThread);
    EXPECT_EQ(resumedOn, mainThread);

    auto readBack = [](SQLite::Database &c) {
        SQLite::Statement query
            = Sql::prepare(c, "SELECT text FROM entries WHERE words = ?", std::optional<int>(7));
        QStringList texts;
        while (query.executeStep())
            texts.append(Sql::text(query.getColumn(0)));
        return texts;
    };
    EXPECT_EQ(Tests::runTask(database.read(readBack)),
              QStringList({ u"it's \"?\"; DROP TABLE entries; —"_s }));
}

TEST(DatabaseTest, JobsRunInOrderAndFailuresCrossBack)
{
    Database database(Database::inMemory());
    Tests::runTask(
        database.migrate({ Migration::sql(u"log"_s, "CREATE TABLE log (n INTEGER UNIQUE)") }));
    // Started together, finished in submission order: a read sees every earlier write.
    std::vector<Tests::Started<int>> writes;
    for (int n = 1; n <= 5; ++n) {
        writes.emplace_back(database.write(
            [n](SQLite::Database &c) { return Sql::run(c, "INSERT INTO log (n) VALUES (?)", n); }));
    }
    auto count
        = [](SQLite::Database &c) { return c.execAndGet("SELECT COUNT(*) FROM log").getInt(); };
    EXPECT_EQ(Tests::runTask(database.read(count)), 5);
    for (auto &write : writes)
        EXPECT_EQ(write.result(), 1);

    // A constraint failure arrives as DatabaseError; an exception of the job's own unchanged.
    auto duplicate = [](SQLite::Database &c) { Sql::run(c, "INSERT INTO log (n) VALUES (?)", 1); };
    EXPECT_THROW(Tests::runTask(database.write(duplicate)), DatabaseError);
    auto own = [](SQLite::Database &) -> int { throw std::logic_error("own failure"); };
    EXPECT_THROW(Tests::runTask(database.write(own)), std::logic_error);
    EXPECT_EQ(Tests::runTask(database.read(count)), 5);
}

TEST(DatabaseTest, AFileThatCannotBeOpenedFailsEachJob)
{
    QTemporaryDir folder;
    // A folder where the database file should be.
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"history.sqlite"_s));
    Database database(folder.filePath(u"history.sqlite"_s));
    EXPECT_THROW(Tests::runTask(database.migrate({})), DatabaseError);
}

// A kept statement serves every job with that job's values, and one left half-read by its job is
// reset, so it holds no read open: a write of another connection is seen by the next job.
TEST(DatabaseTest, KeptStatementsAreRebornForEachJob)
{
    QTemporaryDir dir;
    Database database(dir.filePath(u"kept.sqlite"_s));
    Tests::runTask(
        database.migrate({ Migration::sql(u"numbers"_s,
                                          "CREATE TABLE n (x INTEGER);"
                                          "INSERT INTO n VALUES (1), (2), (3), (4), (5), (6);") }));
    const auto above = [&](int floor, int take) {
        return Tests::runTask(database.read([floor, take](SQLite::Database &db) {
            Sql::Cached query
                = Sql::prepareCached(db, "SELECT x FROM n WHERE x > ? ORDER BY x", floor);
            QList<int> seen;
            while (int(seen.size()) < take && query->executeStep())
                seen.append(query->getColumn(0).getInt());
            return seen;
        }));
    };
    EXPECT_EQ(above(4, 99), (QList<int> { 5, 6 }));
    EXPECT_EQ(above(0, 1), (QList<int> { 1 })); // left half-read
    {
        SQLite::Database other(dir.filePath(u"kept.sqlite"_s).toStdString(),
                               SQLite::OPEN_READWRITE);
        other.exec("INSERT INTO n VALUES (7)");
    }
    EXPECT_EQ(above(5, 99), (QList<int> { 6, 7 }));
    // Outside a job there is no connection to keep it for.
    SQLite::Database bare(":memory:", SQLite::OPEN_READWRITE);
    EXPECT_THROW(Sql::prepareCached(bare, "SELECT 1"), DatabaseError);
}

// A kept statement lets go of its values once its job is done: SQLite keeps its own copy of each
// bound value until the next binding, which for the index is the whole text of the last note it
// wrote, held for as long as the connection lives.
TEST(DatabaseTest, KeptStatementsLetGoOfTheirValues)
{
    QTemporaryDir dir;
    Database database(dir.filePath(u"kept.sqlite"_s));
    Tests::runTask(
        database.migrate({ Migration::sql(u"notes"_s, "CREATE TABLE notes (body TEXT)") }));
    const QString body(8'000'000, u'x');
    const sqlite3_int64 held = Tests::runTask(database.write([&body](SQLite::Database &db) {
        const sqlite3_int64 before = sqlite3_memory_used();
        Sql::runCached(db, "INSERT INTO notes (body) VALUES (?)", body);
        return sqlite3_memory_used() - before;
    }));
    // What stays is the page cache's share of the row (a few megabytes at most), not the value.
    EXPECT_LT(held, body.size() / 2);
}

// Every caller is resumed on its own thread, also one that is neither the main thread nor the
// worker; and jobs still queued when the database goes are run, their callers resumed.
TEST(DatabaseTest, CallersResumeOnTheirOwnThreadAndQueuedJobsOutliveTheDatabase)
{
    auto database = std::make_unique<Database>(Database::inMemory());
    Tests::runTask(database->migrate({ Migration::sql(u"log"_s, "CREATE TABLE log (n INTEGER)") }));

    QThread caller;
    QObject onCaller;
    onCaller.moveToThread(&caller);
    caller.start();
    QThread *ranOn = nullptr;
    QThread *resumedOn = nullptr;
    std::atomic<bool> done = false;
    QMetaObject::invokeMethod(
        &onCaller,
        [&] {
            [](Database &db, QThread *&ran, QThread *&resumed,
               std::atomic<bool> &finished) -> QCoro::Task<> {
                auto job = [&ran](SQLite::Database &c) {
                    ran = QThread::currentThread();
                    return Sql::run(c, "INSERT INTO log (n) VALUES (?)", 1);
                };
                co_await db.write(job);
                resumed = QThread::currentThread();
                finished = true;
            }(*database, ranOn, resumedOn, done);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return done.load(); }));
    caller.quit();
    caller.wait();
    EXPECT_EQ(resumedOn, &caller);
    EXPECT_NE(ranOn, &caller);
    EXPECT_NE(ranOn, QThread::currentThread());

    std::vector<Tests::Started<int>> writes;
    for (int n = 2; n <= 4; ++n) {
        writes.emplace_back(database->write(
            [n](SQLite::Database &c) { return Sql::run(c, "INSERT INTO log (n) VALUES (?)", n); }));
    }
    database.reset();
    for (auto &write : writes)
        EXPECT_EQ(write.result(), 1);
}

namespace {

std::vector<Migration> logSchema()
{
    return { Migration::sql(u"log"_s, "CREATE TABLE log (n INTEGER)") };
}

// The connection a job ran on, to tell connections apart.
quintptr connectionOf(SQLite::Database &c)
{
    return reinterpret_cast<quintptr>(c.getHandle());
}

} // namespace

// A read right after a completed write sees it, whichever connection reads: a file is read at once
// on the caller's thread; a database in memory, or one whose schema is still being brought up,
// is read on the worker behind the writes.
TEST(DatabaseTest, ReadsSeeEveryCompletedWriteWhereverTheyRun)
{
    struct Case {
        const char *name;
        bool file;
        bool awaitMigration;
        bool readsOnCaller;
    };
    const Case cases[] = {
        { "file", true, true, true },
        { "file, migration still running", true, false, false },
        { "memory", false, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Database database(c.file ? folder.filePath(u"log.sqlite"_s) : Database::inMemory());
        std::optional<Tests::Started<int>> migrating;
        if (c.awaitMigration)
            Tests::runTask(database.migrate(logSchema()));
        else
            migrating.emplace(database.migrate(logSchema()));

        QThread *ranOn = nullptr;
        auto count = [&ranOn](SQLite::Database &db) {
            ranOn = QThread::currentThread();
            // Kept, so the reader's own statement cache serves it from the second read on.
            const Sql::Cached query = Sql::prepareCached(db, "SELECT COUNT(*) FROM log");
            return query->executeStep() ? query->getColumn(0).getInt() : -1;
        };
        // Before any write: the table made by the migration is there.
        EXPECT_EQ(Tests::runTask(database.readCommitted(count)), 0);
        EXPECT_EQ(ranOn == QThread::currentThread(), c.readsOnCaller);
        for (int n = 1; n <= 3; ++n) {
            Tests::runTask(database.write([n](SQLite::Database &db) {
                return Sql::run(db, "INSERT INTO log VALUES (?)", n);
            }));
            EXPECT_EQ(Tests::runTask(database.readCommitted(count)), n);
        }
        if (migrating) {
            EXPECT_EQ(migrating->result(), 1);
        }
        // Once migrated, a file is read on the caller's thread from then on.
        EXPECT_EQ(Tests::runTask(database.readCommitted(count)), 3);
        EXPECT_EQ(ranOn == QThread::currentThread(), c.file);
    }
}

// Each thread reads on a connection of its own, kept for its next reads and apart from the
// writer's; a thread may end before the database or after it.
TEST(DatabaseTest, EachThreadReadsOnItsOwnConnection)
{
    QTemporaryDir folder;
    auto database = std::make_unique<Database>(folder.filePath(u"log.sqlite"_s));
    Tests::runTask(database->migrate(logSchema()));
    Tests::runTask(database->write(
        [](SQLite::Database &db) { return Sql::run(db, "INSERT INTO log VALUES (?)", 5); }));
    const auto read = [](Database &db) {
        return Tests::runTask(db.readCommitted([](SQLite::Database &c) {
            return std::pair(connectionOf(c), c.execAndGet("SELECT SUM(n) FROM log").getInt());
        }));
    };
    const quintptr writer = Tests::runTask(database->write(connectionOf));
    const auto [mine, sum] = read(*database);
    EXPECT_EQ(sum, 5);
    EXPECT_NE(mine, writer);
    EXPECT_EQ(read(*database).first, mine);

    // One thread ends before the database: its reader goes with it.
    std::pair<quintptr, int> fromThread {};
    std::thread([&] { fromThread = read(*database); }).join();
    EXPECT_EQ(fromThread.second, 5);
    EXPECT_NE(fromThread.first, mine);
    EXPECT_NE(fromThread.first, writer);

    // Another outlives it: the database closes that thread's reader, and the thread's end
    // finds nothing left to close.
    std::mutex mutex;
    std::condition_variable changed;
    bool readDone = false;
    bool databaseGone = false;
    std::thread lingering([&] {
        const int seen = read(*database).second;
        std::unique_lock lock(mutex);
        readDone = true;
        changed.notify_all();
        changed.wait(lock, [&] { return databaseGone; });
        EXPECT_EQ(seen, 5);
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return readDone; });
    }
    database.reset();
    {
        const std::lock_guard lock(mutex);
        databaseGone = true;
    }
    changed.notify_all();
    lingering.join();
}

// A reader's failures arrive as the same kinds of DatabaseError as the worker's.
TEST(DatabaseTest, ReaderFailuresArriveAsDatabaseErrors)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"log.sqlite"_s);
    {
        // A fault of the job's statement arrives as DatabaseError; the job's own exception as it
        // was thrown. Neither leaves the reader unusable.
        Database database(path);
        Tests::runTask(database.migrate(logSchema()));
        auto missing = [](SQLite::Database &c) {
            return c.execAndGet("SELECT COUNT(*) FROM nowhere").getInt();
        };
        try {
            Tests::runTask(database.readCommitted(missing));
            ADD_FAILURE() << "a missing table was read";
        } catch (const DatabaseError &error) {
            EXPECT_EQ(error.kind(), DatabaseError::Kind::other);
            EXPECT_TRUE(error.description().contains(u"nowhere"_s));
        }
        auto own = [](SQLite::Database &) -> int { throw std::logic_error("own failure"); };
        EXPECT_THROW(Tests::runTask(database.readCommitted(own)), std::logic_error);
        EXPECT_EQ(Tests::runTask(database.readCommitted([](SQLite::Database &c) {
                      return c.execAndGet("SELECT COUNT(*) FROM log").getInt();
                  })),
                  0);
    }
    {
        // The file is overwritten under a running database: a reader opened now finds no
        // database in it.
        Database database(path);
        Tests::runTask(database.migrate(logSchema()));
        Tests::runTask(
            database.write([](SQLite::Database &c) { c.exec("PRAGMA wal_checkpoint(TRUNCATE)"); }));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, 'x'));
        file.close();
        std::optional<DatabaseError::Kind> kind;
        std::thread([&] {
            try {
                Tests::runTask(database.readCommitted([](SQLite::Database &c) {
                    return c.execAndGet("SELECT COUNT(*) FROM log").getInt();
                }));
            } catch (const DatabaseError &error) {
                kind = error.kind();
            }
        }).join();
        EXPECT_EQ(kind, DatabaseError::Kind::unreadable);
    }
}
