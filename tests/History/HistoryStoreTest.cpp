#include "HistoryNoon.h"
#include "SyncHistoryStore.h"

#include "Base/Uuid.h"
#include "History/HistoryService.h"
#include "support/RunTask.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

Dictation make(const QString &text, const QDateTime &at, const QString &app = u"Mail"_s)
{
    return Dictation { QUuid::createUuid(), text, text, at, app, u"com.apple.mail"_s, false };
}

// Every row of the index matches the table: no orphaned or missing entries.
void expectIndexInStep(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_NO_THROW(
        db.exec("INSERT INTO dictation_fts(dictation_fts, rank) VALUES('integrity-check', 1)"));
}

QList<QString> texts(const QList<Dictation> &rows)
{
    QList<QString> result;
    for (const Dictation &row : rows)
        result.append(row.text);
    return result;
}

class HistoryStoreFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(u"Quillora/history.sqlite"_s);
};

} // namespace

TEST(HistoryStore, InsertReadAndSearchAllThreeColumns)
{
    SyncHistoryStore store(std::nullopt);
    Dictation row = make(u"Polished words here."_s, noon.addMSecs(900), u"Slack"_s);
    row.rawText = u"um polished words here zebra"_s;
    row.appBundleID = std::nullopt;
    row.wasRescued = true;
    store.insert(row);

    const auto page = store.recent(10);
    ASSERT_EQ(page.rows.size(), 1);
    Dictation expected = row;
    expected.capturedAt = noon; // the fraction is cut off
    EXPECT_EQ(page.rows.first(), expected);
    EXPECT_EQ(store.search(u"zebra"_s, 10).rows, (QList<Dictation> { expected }));
    EXPECT_EQ(store.search(u"slack"_s, 10).rows.size(), 1);
    EXPECT_TRUE(store.search(u"giraffe"_s, 10).rows.isEmpty());
    EXPECT_EQ(store.search(u"   "_s, 10).read, 0);
    EXPECT_EQ(store.search(u"!!!"_s, 10).read, 0);
    // A letter that joins the next character (U+0D4E) before a quote is searched, not refused.
    EXPECT_TRUE(store.search(u"\u0D4E\"zebra"_s, 10).rows.isEmpty());
    EXPECT_EQ(store.search(u"zebra \u0D4E\""_s, 10).read, 0);
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(store.earliest(), noon);
}

// A missing bundle id and an empty one are told apart, and so are rows rescued or not, on a file
// (read beside the writer) as in memory.
TEST_F(HistoryStoreFile, BundleIDAndRescueReadBackAsWritten)
{
    struct Case {
        std::optional<QString> bundleID;
        bool wasRescued;
    };
    const Case cases[] = {
        { std::nullopt, false },
        { u""_s, true },
        { u"org.kde.kate"_s, false },
    };
    for (const std::optional<QString> &where : { std::optional<QString>(), std::optional(path) }) {
        SyncHistoryStore store(where);
        QList<Dictation> expected;
        for (int i = 0; i < int(std::size(cases)); ++i) {
            Dictation row = make(u"row %1"_s.arg(i), noon.addSecs(-i));
            row.appBundleID = cases[i].bundleID;
            row.wasRescued = cases[i].wasRescued;
            store.insert(row);
            expected.append(row);
        }
        EXPECT_EQ(store.recent(10).rows, expected);
    }
}

// Texts plain or accented, short or longer than a page shares, with the transcript the same or
// not, and more applications than are kept by name: each row reads back as written, and a row
// kept after its page and its store are gone still holds its texts.
TEST_F(HistoryStoreFile, TextsAndNamesReadBackAsWritten)
{
    const QString texts[] = {
        u"plain words"_s,    u"Grüße aus Köln"_s,        u"x"_s,
        QString(9000, u'a'), u"ends with an accent é"_s,
    };
    QList<Dictation> expected;
    Dictation kept;
    {
        SyncHistoryStore store(path);
        for (int i = 0; i < 600; ++i) {
            const QString text = texts[i % std::size(texts)] + u" %1"_s.arg(i);
            Dictation row = make(text, noon.addSecs(-i), u"App %1"_s.arg(i % 300));
            if (i % 4 == 0)
                row.rawText = u"um "_s + text;
            row.appBundleID = u"org.example.app%1"_s.arg(i);
            store.insert(row);
            expected.append(row);
        }
        const HistoryPage page = store.recent(1000);
        ASSERT_EQ(page.rows.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            ASSERT_EQ(page.rows[i], expected[i]) << i;
        kept = page.rows[5];
    }
    EXPECT_EQ(kept, expected[5]);
    kept.text.append(u" and more"_s);
    EXPECT_EQ(kept.text, expected[5].text + u" and more"_s);
}

// Rows that share a capture second are paged by (captured_at, rowid): none skipped, none repeated.
TEST(HistoryStore, KeysetPagingKeepsRowsOfOneSecond)
{
    SyncHistoryStore store(std::nullopt);
    QList<QString> inserted;
    for (int i = 0; i < 7; ++i) {
        const QString text = u"shared word %1"_s.arg(i);
        store.insert(make(text, noon.addSecs(i < 5 ? 0 : -60)));
        inserted.prepend(text);
    }
    for (const bool searching : { false, true }) {
        SCOPED_TRACE(searching ? "search" : "recent");
        QList<QString> seen;
        std::optional<HistoryCursor> cursor;
        for (int round = 0; round < 10; ++round) {
            const HistoryPage page
                = searching ? store.search(u"shared"_s, 2, cursor) : store.recent(2, cursor);
            seen += texts(page.rows);
            if (page.read < 2)
                break;
            cursor = page.end;
        }
        // Newest second first; within a second, the later insert first.
        QList<QString> expected;
        for (int i = 4; i >= 0; --i)
            expected.append(u"shared word %1"_s.arg(i));
        expected.append(u"shared word 6"_s);
        expected.append(u"shared word 5"_s);
        EXPECT_EQ(seen, expected);
    }
}

TEST(HistoryStore, ReinsertingReplacesTheIndexEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"history.sqlite"_s);
    {
        SyncHistoryStore store(path);
        Dictation row = make(u"original walrus"_s, noon);
        store.insert(row);
        row.text = row.rawText = u"changed narwhal"_s;
        store.insert(row);
        store.insert(row);
        EXPECT_EQ(store.count(), 1);
        EXPECT_TRUE(store.search(u"walrus"_s, 10).rows.isEmpty());
        EXPECT_EQ(store.search(u"narwhal"_s, 10).rows.size(), 1);
        // Undo puts a deleted row back under its own id and time.
        EXPECT_EQ(store.deleteRow(row.id), 1);
        EXPECT_EQ(store.deleteRow(row.id), 0);
        EXPECT_TRUE(store.search(u"narwhal"_s, 10).rows.isEmpty());
        store.insert(row);
        EXPECT_EQ(store.search(u"narwhal"_s, 10).rows, (QList<Dictation> { row }));
    }
    expectIndexInStep(path);
}

TEST(HistoryStore, DeletesADaylightSavingDayWhole)
{
    SyncHistoryStore store(std::nullopt);
    const QTimeZone berlin("Europe/Berlin");
    const LocalCalendar calendar(berlin, QLocale(QLocale::English), Qt::Monday);
    // 29 March 2026 has 23 hours in Berlin.
    const auto local = [&](int d, int h, int m) {
        return QDateTime(QDate(2026, 3, d), QTime(h, m), berlin).toUTC();
    };
    store.insert(make(u"before"_s, local(28, 23, 59)));
    store.insert(make(u"first"_s, local(29, 0, 0)));
    store.insert(make(u"last"_s, local(29, 23, 59)));
    store.insert(make(u"after"_s, local(30, 0, 0)));
    EXPECT_EQ(store.deleteDay(local(29, 12, 0), calendar), 2);
    EXPECT_EQ(texts(store.recent(10).rows), (QList<QString> { u"after"_s, u"before"_s }));
    EXPECT_TRUE(store.search(u"first"_s, 10).rows.isEmpty());
}

TEST(HistoryStore, SweepAtItsBoundaries)
{
    SyncHistoryStore store(std::nullopt);
    const QDateTime now = noon.addMSecs(250);
    store.insert(make(u"exactly thirty days"_s, noon.addSecs(-2'592'000)));
    store.insert(make(u"one second more"_s, noon.addSecs(-2'592'001)));
    EXPECT_EQ(store.sweep(RetentionPolicy::keepForever, now), 0);
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(store.sweep(RetentionPolicy::days30, now), 1);
    EXPECT_EQ(texts(store.recent(10).rows), (QList<QString> { u"exactly thirty days"_s }));
    EXPECT_EQ(store.clearAll(), 1);
    EXPECT_EQ(store.clearAll(), 0);
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.earliest(), std::nullopt);
}

TEST_F(HistoryStoreFile, OpensInWalWithItsSchemaVersion)
{
    {
        SyncHistoryStore store(path);
        store.insert(make(u"kept"_s, noon));
    }
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), HistoryStore::schemaVersion);
    SyncHistoryStore reopened(path);
    EXPECT_EQ(reopened.count(), 1);
}

// A file of the first schema (its capture-time index descending) keeps every row and its search
// entry when opened, and its pages come out in (captured_at, rowid) order.
TEST_F(HistoryStoreFile, AFirstSchemaFileIsMigratedWithItsRows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QList<Dictation> rows;
    {
        Database first(path);
        ASSERT_EQ(runTask(first.migrate({ HistoryStore::migrations().front() })), 1);
        for (int i = 0; i < 5; ++i)
            rows.append(make(u"walrus %1"_s.arg(i), noon.addSecs(i < 3 ? 0 : 60)));
        runTask(first.write([&rows](SQLite::Database &db) {
            for (const Dictation &row : rows) {
                Sql::run(db,
                         "INSERT INTO dictation (id, text, raw_text, captured_at, app_name, "
                         "app_bundle_id, was_rescued) VALUES (?, ?, ?, ?, ?, ?, 0)",
                         uuidText(row.id), row.text, row.rawText, row.capturedAt.toSecsSinceEpoch(),
                         row.appName, row.appBundleID);
            }
            db.exec("INSERT INTO dictation_fts(dictation_fts) VALUES('rebuild')");
        }));
    }
    SyncHistoryStore store(path);
    // Newest second first; within a second, the later row first.
    const QList<Dictation> expected { rows[4], rows[3], rows[2], rows[1], rows[0] };
    EXPECT_EQ(store.recent(10).rows, expected);
    EXPECT_EQ(store.search(u"walrus"_s, 10).rows, expected);
    const HistoryPage firstPage = store.recent(2);
    EXPECT_EQ(store.recent(10, firstPage.end).rows, expected.mid(2));
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), HistoryStore::schemaVersion);
    expectIndexInStep(path);
}

// A file the store cannot use gives a clear error and is never overwritten.
TEST_F(HistoryStoreFile, DamagedLockedOrNewerFilesAreLeftAlone)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const QByteArray garbage = Tests::readFile(path);
    try {
        SyncHistoryStore store(path);
        FAIL() << "a damaged file opened";
    } catch (const HistoryError &error) {
        EXPECT_EQ(error.kind(), HistoryError::Kind::unreadable);
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(Tests::readFile(path), garbage);
    QFile::remove(path);

    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE future (x)");
        db.exec("PRAGMA user_version = 7");
    }
    const QByteArray newer = Tests::readFile(path);
    try {
        SyncHistoryStore store(path);
        FAIL() << "a newer schema opened";
    } catch (const HistoryError &error) {
        EXPECT_EQ(error.kind(), HistoryError::Kind::newerSchema);
    }
    EXPECT_EQ(Tests::readFile(path), newer);
    QFile::remove(path);

    {
        SyncHistoryStore first(path);
        first.insert(make(u"mine"_s, noon));
    }
    SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
    holder.exec("PRAGMA locking_mode=EXCLUSIVE");
    holder.exec("BEGIN EXCLUSIVE");
    try {
        SyncHistoryStore store(path);
        FAIL() << "a locked file opened";
    } catch (const HistoryError &error) {
        EXPECT_EQ(error.kind(), HistoryError::Kind::locked);
    }
    holder.exec("ROLLBACK");
}

// A writer killed mid-way leaves a database that opens with every row it had committed.
TEST_F(HistoryStoreFile, SurvivesAWriterKilledMidWay)
{
    {
        SyncHistoryStore create(path);
    }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        try {
            SyncHistoryStore store(path);
            for (int i = 0; i < 1000; ++i) {
                Dictation row = make(u"row %1 of the crash test"_s.arg(i), noon.addSecs(i));
                store.insert(row);
                const QByteArray line = uuidText(row.id).toLatin1() + '\n';
                if (write(pipeFds[1], line.constData(), size_t(line.size())) < 0)
                    _exit(2);
            }
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    QList<QByteArray> committed;
    QByteArray buffer;
    char chunk[4096];
    while (committed.size() < 300) {
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
        while (buffer.contains('\n')) {
            const qsizetype end = buffer.indexOf('\n');
            committed.append(buffer.left(end));
            buffer.remove(0, end + 1);
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_GE(committed.size(), 300);

    SyncHistoryStore store(path);
    EXPECT_GE(store.count(), committed.size());
    QSet<QString> stored;
    std::optional<HistoryCursor> cursor;
    while (true) {
        const auto page = store.recent(HistoryStore::pageSize, cursor);
        for (const Dictation &row : page.rows)
            stored.insert(uuidText(row.id));
        if (page.read < HistoryStore::pageSize)
            break;
        cursor = page.end;
    }
    for (const QByteArray &id : committed)
        EXPECT_TRUE(stored.contains(QString::fromLatin1(id))) << id.constData();
    EXPECT_EQ(store.search(u"crash"_s, 2000).rows.size(), stored.size());
    expectIndexInStep(path);
}

// The application may end while the history is still being opened (a dictation saved just before
// quitting): the opening finishes without touching the service or store that went away, and
// whoever was waiting hears that there is no store.
TEST_F(HistoryStoreFile, AServiceGoneWhileOpeningLeavesItsCallersWithoutAStore)
{
    auto service = std::make_unique<HistoryService>(path);
    auto first = Tests::start(service->store());
    auto second = Tests::start(service->store());
    service.reset();
    ASSERT_TRUE(processEventsUntil([&] { return first.isDone() && second.isDone(); }));
    EXPECT_EQ(first.result(), nullptr);
    EXPECT_EQ(second.result(), nullptr);
}

// Another program holds the database locked when the history is first used: that use goes
// without it, and a later one opens it once the lock is gone, rather than the history staying off
// for the rest of the run.
TEST_F(HistoryStoreFile, AnOpeningThatFoundTheFileLockedIsTriedAgain)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    HistoryService service(path);
    {
        SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("BEGIN EXCLUSIVE");
        EXPECT_EQ(runTask(service.store()), nullptr);
        EXPECT_FALSE(service.openError().isEmpty());
        other.exec("ROLLBACK");
    }
    HistoryStore *store = runTask(service.store());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(service.openError(), QString());
    EXPECT_EQ(runTask(store->count()), 0);
}

// What the user dictated is theirs alone, whatever the umask: the database and its journal files.
TEST_F(HistoryStoreFile, TheDatabaseIsTheOwnersAlone)
{
    const mode_t previous = ::umask(0);
    {
        SyncHistoryStore store(path);
        store.insert(make(u"Private words."_s, noon));
        for (const QString &name : QStringList { path, path + u"-wal"_s, path + u"-shm"_s }) {
            SCOPED_TRACE(name.toStdString());
            struct stat st { };
            ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        }
        struct stat folder { };
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder),
                  0);
        EXPECT_EQ(folder.st_mode & 07777, mode_t(0700));
    }
    // A file an earlier version left readable by others is restricted when opened.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    {
        SyncHistoryStore again(path);
        EXPECT_EQ(again.count(), 1);
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    }
    ::umask(previous);
}

// On a file the reads run on the caller's own connection beside the writer: each sees every write
// completed before it, and gives back the rows exactly as written.
TEST_F(HistoryStoreFile, ReadsSeeEveryCompletedWrite)
{
    SyncHistoryStore store(path);
    Dictation first = make(u"Rescued zebra note."_s, noon, u"Slack"_s);
    first.rawText = u"um rescued zebra note"_s;
    first.appBundleID = std::nullopt;
    first.wasRescued = true;
    const Dictation second = make(u"Second zebra."_s, noon.addSecs(60));
    Dictation third = make(u"Third words."_s, noon.addSecs(120));
    third.rawText = u"third words."_s; // as long as the text, and not the same

    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.earliest(), std::nullopt);
    EXPECT_EQ(store.extent().count, 0);
    EXPECT_EQ(store.extent().earliest, std::nullopt);
    store.insert(first);
    EXPECT_EQ(store.recent(10).rows, (QList<Dictation> { first }));
    EXPECT_EQ(store.search(u"zebra"_s, 10).rows, (QList<Dictation> { first }));
    store.insert(second);
    store.insert(third);
    EXPECT_EQ(store.count(), 3);
    // The count and the oldest capture together, read on the database's thread.
    EXPECT_EQ(store.extent().count, 3);
    EXPECT_EQ(store.extent().earliest, first.capturedAt);
    EXPECT_EQ(store.recent(10).rows, (QList<Dictation> { third, second, first }));
    EXPECT_EQ(store.search(u"zebra"_s, 10).rows, (QList<Dictation> { second, first }));

    EXPECT_EQ(store.deleteRow(second.id), 1);
    EXPECT_EQ(store.search(u"zebra"_s, 10).rows, (QList<Dictation> { first }));
    EXPECT_EQ(store.sweep(RetentionPolicy::days30, noon.addDays(30).addSecs(30)), 1);
    EXPECT_EQ(store.earliest(), third.capturedAt);
    EXPECT_EQ(store.clearAll(), 1);
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(store.recent(10).rows.isEmpty());
}

// Ids are read from their stored bytes exactly as strictly as parseUuid reads text: a row whose
// id it refuses is skipped, yet counted and passed by the cursor.
TEST_F(HistoryStoreFile, StoredIdsAreReadAsStrictlyAsParsedText)
{
    const QString ids[] = {
        u"0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4a5b"_s, // lower case
        u"0F8A2C4E-1B3D-4E5F-8A9B-0C1D2E3F4A5B"_s, // upper case
        u"0f8A2c4E-1b3D-4e5F-8a9B-0c1D2e3F4a5B"_s, // mixed
        u"ffffffff-ffff-ffff-ffff-ffffffffffff"_s,  u"00000000-0000-0000-0000-000000000000"_s,
        u"0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4a5g"_s, // a letter past f
        u"0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4a5:"_s, // the byte after 9
        u"0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4a5@"_s, // the byte before A
        u"0f8a2c4e1-b3d-4e5f-8a9b-0c1d2e3f4a5b"_s, // a dash moved
        u"0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4a5"_s, // one digit short
        u"{0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4a5}"_s, // braces
        u"0f8a2c4e 1b3d-4e5f-8a9b-0c1d2e3f4a5b"_s, // a space for a dash
        u"0f8a2c4e-1b3d-4e5f-8a9b-0c1d2e3f4aé"_s, // 36 bytes, not all ASCII
    };
    {
        SyncHistoryStore store(path);
    }
    {
        SQLite::Database fill(path.toStdString(), SQLite::OPEN_READWRITE);
        qint64 second = noon.toSecsSinceEpoch();
        for (const QString &id : ids) {
            SQLite::Statement insert(fill,
                                     "INSERT INTO dictation (id, text, raw_text, captured_at, "
                                     "app_name) VALUES (?, 'words', 'words', ?, 'Mail')");
            insert.bind(1, id.toStdString());
            insert.bind(2, int64_t(second--));
            insert.exec();
        }
    }
    SyncHistoryStore store(path);
    const HistoryPage page = store.recent(100);
    EXPECT_EQ(page.read, int(std::size(ids)));
    QList<QUuid> expected;
    for (const QString &id : ids) {
        if (const auto parsed = parseUuid(id))
            expected.append(*parsed);
    }
    QList<QUuid> read;
    for (const Dictation &row : page.rows)
        read.append(row.id);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(expected.size(), 5);
}
