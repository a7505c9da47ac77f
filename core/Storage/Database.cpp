#include "Storage/Database.h"

#include "Base/Files.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillora {

Migration Migration::sql(QString name, const char *script)
{
    const std::string statements(script);
    return { std::move(name),
             [statements](SQLite::Database &database) { database.exec(statements); } };
}

// One thread, kept for the object's lifetime: the connection is only ever used there. A plain
// queue and thread rather than a one-thread pool: each job costs a lock and a wake-up, where the
// pool's bookkeeping around every start took several times a short read's own time.
class Database::Worker final {
public:
    Worker()
        : m_thread([this] { loop(); })
    {
    }
    // Runs every job already queued, then ends the thread.
    ~Worker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void post(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is built
};

namespace Sql::Internal {

// One thread's read-only connection and the statements it keeps.
struct Reader {
    std::unique_ptr<SQLite::Database> connection;
    // After the connection, so the statements are finalised before it closes.
    StatementCache statements;
};

class ReaderSet final {
public:
    // The calling thread's reader, or null.
    Reader *find()
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_byThread.find(std::this_thread::get_id());
        return found == m_byThread.end() ? nullptr : found->second.get();
    }
    Reader *add(std::unique_ptr<Reader> reader)
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            return nullptr;
        auto &slot = m_byThread[std::this_thread::get_id()];
        slot = std::move(reader);
        return slot.get();
    }
    // The calling thread's reader closes (outside the lock: closing may touch the disk).
    void dropOwn()
    {
        std::unique_ptr<Reader> gone;
        const std::lock_guard lock(m_mutex);
        const auto found = m_byThread.find(std::this_thread::get_id());
        if (found == m_byThread.end())
            return;
        gone = std::move(found->second);
        m_byThread.erase(found);
    }
    // Every reader closes and no new one opens: the Database is going.
    void closeAll()
    {
        std::unordered_map<std::thread::id, std::unique_ptr<Reader>> gone;
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
            gone.swap(m_byThread);
        }
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<Reader>> m_byThread;
    bool m_closed = false;
};

namespace {

// The sets this thread holds a reader in: when the thread ends its readers close with it, so a
// connection never outlives the thread that used it.
struct ThreadReaders {
    std::vector<std::weak_ptr<ReaderSet>> sets;
    ThreadReaders() = default;
    ThreadReaders(const ThreadReaders &) = delete;
    ThreadReaders &operator=(const ThreadReaders &) = delete;
    ~ThreadReaders()
    {
        for (const auto &set : sets) {
            if (const auto alive = set.lock())
                alive->dropOwn();
        }
    }
    void remember(const std::shared_ptr<ReaderSet> &set)
    {
        std::erase_if(sets, [](const std::weak_ptr<ReaderSet> &known) { return known.expired(); });
        sets.push_back(set);
    }
};

ThreadReaders &threadReaders()
{
    thread_local ThreadReaders readers;
    return readers;
}

} // namespace

} // namespace Sql::Internal

Database::Database(QString path, int busyTimeoutMs)
    : m_path(std::move(path))
    , m_busyTimeoutMs(busyTimeoutMs)
    , m_readers(std::make_shared<Sql::Internal::ReaderSet>())
    , m_worker(std::make_unique<Worker>())
{
}

Database::~Database()
{
    // The reading thread's queued reads run first, while its reader is still open.
    m_reading.reset();
    m_readersReady.store(false, std::memory_order_release);
    m_readers->closeAll();
    m_worker.reset();
    // Every statement is finalised before the connection closes.
    m_statements.clear();
    m_connection.reset();
}

namespace {

// The databases hold what the user dictated and wrote: they are the owner's alone. SQLite makes a
// new file 0644 less the umask, and gives its journal and shared-memory files the database's
// mode, so the file is made owner-only before SQLite first opens it; a file (or journal) that an
// earlier version left readable by others is restricted too.
void makeOwnerOnly(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return;
    }
    for (const char *suffix : { "", "-wal", "-shm", "-journal" }) {
        const QByteArray file = name + suffix;
        struct stat st { };
        if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) != 0)
            ::chmod(file.constData(), st.st_mode & 0700);
    }
}

} // namespace

SQLite::Database &Database::connection()
{
    if (m_connection)
        return *m_connection;
    const bool memory = m_path == inMemory();
    try {
        if (!memory)
            Files::ensureFolder(QFileInfo(m_path).absolutePath());
    } catch (const Files::FileError &error) {
        throw DatabaseError(error.description());
    }
    if (!memory)
        makeOwnerOnly(m_path);
    auto connection = std::make_unique<SQLite::Database>(
        QFile::encodeName(m_path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    connection->setBusyTimeout(m_busyTimeoutMs);
    connection->exec("PRAGMA foreign_keys = ON");
    m_connection = std::move(connection);
    return *m_connection;
}

Database::ReaderUse::ReaderUse(Database &database)
{
    using Sql::Internal::Reader;
    Reader *reader = database.m_readers->find();
    if (!reader) {
        auto made = std::make_unique<Reader>();
        // Read-only: a reader can never be the connection that changes the file. The file and
        // its WAL exist already, made by the migration this waits for. Without SQLite's own
        // mutex: only this thread uses the connection, and a page of rows locked and unlocked it
        // for every column read, a fifth of the page's time.
        made->connection
            = std::make_unique<SQLite::Database>(QFile::encodeName(database.m_path).toStdString(),
                                                 SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        made->connection->setBusyTimeout(database.m_busyTimeoutMs);
        reader = database.m_readers->add(std::move(made));
        if (!reader)
            throw DatabaseError(QStringLiteral("The database “%1” is closing.")
                                    .arg(QFileInfo(database.m_path).fileName()));
        Sql::Internal::threadReaders().remember(database.m_readers);
    }
    m_connection = reader->connection.get();
    m_previous = std::exchange(Sql::Internal::currentCache(), &reader->statements);
}

Database::ReaderUse::~ReaderUse()
{
    Sql::Internal::currentCache() = m_previous;
    // A statement left stepping would hold its snapshot open, and every later read on this
    // connection would miss the writes made since.
    sqlite3 *handle = m_connection->getHandle();
    for (sqlite3_stmt *statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement)) {
        if (sqlite3_stmt_busy(statement))
            sqlite3_reset(statement);
    }
}

void Database::post(bool reading, std::function<void()> job)
{
    if (!reading) {
        m_worker->post(std::move(job));
        return;
    }
    if (!m_reading)
        m_reading = std::make_unique<Worker>();
    m_reading->post(std::move(job));
}

DatabaseError Database::translate(const SQLite::Exception &error) const
{
    DatabaseError::Kind kind = DatabaseError::Kind::other;
    // The primary code: extended codes keep it in their low byte.
    switch (error.getErrorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        kind = DatabaseError::Kind::locked;
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        kind = DatabaseError::Kind::unreadable;
        break;
    default:
        break;
    }
    return DatabaseError(QStringLiteral("The database “%1” failed: %2")
                             .arg(QFileInfo(m_path).fileName(), QString::fromUtf8(error.what())),
                         kind);
}

QCoro::Task<int> Database::migrate(std::vector<Migration> steps)
{
    const QString name = QFileInfo(m_path).fileName();
    const bool memory = m_path == inMemory();
    auto job = [steps = std::move(steps), name, memory](SQLite::Database &database) {
        const int known = static_cast<int>(steps.size());
        int version = database.execAndGet("PRAGMA user_version").getInt();
        if (version > known) {
            // Written by a newer version: its tables mean things this one does not know, and
            // going back would lose them.
            throw DatabaseError(QStringLiteral("The database “%1” was written by a newer version "
                                               "of Quillora (schema %2; this version knows %3).")
                                    .arg(name)
                                    .arg(version)
                                    .arg(known),
                                DatabaseError::Kind::newerSchema);
        }
        // Only a schema this version understands is switched to WAL: changing the journal mode
        // rewrites the file header, and a newer version's file must stay exactly as it was.
        if (!memory)
            database.exec("PRAGMA journal_mode = WAL");
        for (; version < known; ++version) {
            const Migration &step = steps[static_cast<std::size_t>(version)];
            SQLite::Transaction transaction(database);
            step.apply(database);
            // PRAGMA takes no parameters; the number is our own step count, not a value from
            // outside.
            database.exec("PRAGMA user_version = " + std::to_string(version + 1));
            transaction.commit();
            DiagnosticsLog::diag(QStringLiteral("storage · %1 migrated to schema %2 (%3)")
                                     .arg(name)
                                     .arg(version + 1)
                                     .arg(step.name));
        }
        return version;
    };
    QCoro::Task<int> task = write(std::move(job));
    const int version = co_await std::move(task);
    // The schema is this version's and the file in WAL: readers may open beside the writer.
    if (!memory)
        m_readersReady.store(true, std::memory_order_release);
    co_return version;
}

namespace Sql {

namespace Internal {

StatementCache *&currentCache()
{
    thread_local StatementCache *cache = nullptr;
    return cache;
}

SQLite::Statement &cachedStatement(SQLite::Database &database, const char *statement)
{
    StatementCache *cache = currentCache();
    if (!cache)
        throw DatabaseError(QStringLiteral("A kept statement was asked for outside a job."));
    std::unique_ptr<SQLite::Statement> &slot = (*cache)[statement];
    if (!slot)
        slot = std::make_unique<SQLite::Statement>(database, statement);
    else
        slot->clearBindings();
    return *slot;
}

void bind(SQLite::Statement &statement, int index, const QString &value)
{
    statement.bind(index, value.toStdString());
}

void bind(SQLite::Statement &statement, int index, const QByteArray &value)
{
    statement.bind(index, value.constData(), static_cast<int>(value.size()));
}

void bind(SQLite::Statement &statement, int index, std::nullptr_t)
{
    statement.bind(index);
}

void bind(SQLite::Statement &statement, int index, double value)
{
    statement.bind(index, value);
}

void bind(SQLite::Statement &statement, int index, long long value)
{
    statement.bind(index, static_cast<int64_t>(value));
}

} // namespace Internal

Cached::~Cached()
{
    if (!m_statement)
        return;
    try {
        m_statement->reset();
    } catch (const SQLite::Exception &) {
        // reset() repeats the error of the last step, which its caller has seen already.
    }
    // SQLite keeps its own copy of every bound value until the next binding: a kept statement
    // would otherwise hold the last note's whole text it indexed.
    m_statement->clearBindings();
}

QString text(const SQLite::Column &column)
{
    if (column.isNull())
        return {};
    return QString::fromUtf8(static_cast<const char *>(column.getBlob()), column.getBytes());
}

} // namespace Sql

} // namespace Quillora
