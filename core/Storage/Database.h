#pragma once

// A small layer over SQLiteCpp for the databases of the per-user folder (history, notes index).
//
// - One writer connection, used by one worker thread only. `write` and `read` jobs run there one
//   at a time in the order they were submitted: writes are serialised off the caller's thread,
//   and such a read sees every write submitted before it. (The jobs here are short, and one
//   connection keeps the in-memory databases of the tests identical to the file ones.)
//   `readCommitted`, below, reads a file beside the writer instead.
// - `write` / `read` take a callable `R(SQLite::Database &)`, run it on the worker and resume the
//   awaiting coroutine on its own thread (which must run an event loop: the main thread, or a
//   QThread's). Exceptions cross back: SQLite's become DatabaseError, others arrive unchanged.
//   R must be copyable (or void). The callable must not keep references to the connection or
//   its statements beyond its own run (statements kept with Sql::prepareCached excepted).
// - The schema is an ordered list of migration steps: step i (1-based) takes "user_version" from
//   i - 1 to i, in one transaction with the version change. A database whose version is newer
//   than the list is refused, never downgraded.
// - Values reach SQL only through bound parameters: use Sql::run / Sql::prepare, which accept the
//   statement as a string literal and the values as arguments. Never build SQL text from values.
// - A file database runs in WAL mode with foreign keys on; the switch to WAL happens in migrate,
//   once the schema is known, so a newer version's file is never rewritten. inMemory() is for
//   tests.
// - `readCommitted` runs a short read at once on the calling thread, on a read-only connection
//   of that thread's own (opened on first use, closed when the thread ends or the Database
//   goes). WAL lets it read beside the writer, and it sees every write whose task has
//   completed, not the ones still queued. An in-memory database has no file to share, and a
//   database not migrated yet has no schema to trust: both run the read on the worker instead.
//
// Usage:
//     Database db(folder + u"/history.sqlite"_s);
//     co_await db.migrate({ Migration::sql(u"entries"_s, "CREATE TABLE entries (…)") });
//     co_await db.write([text](SQLite::Database &c) {
//         return Sql::run(c, "INSERT INTO entries (text) VALUES (?)", text);
//     });

#include "Base/Coroutines.h"
#include "Base/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quillora {

class DatabaseError : public Error {
public:
    // What went wrong, for callers that tell the user more than the sentence.
    enum class Kind {
        // The file is not a database, or is damaged.
        unreadable,
        // Another connection holds a lock longer than the busy time-out.
        locked,
        // The schema is newer than the migration steps this version knows.
        newerSchema,
        other,
    };
    explicit DatabaseError(QString description, Kind kind = Kind::other)
        : Error(std::move(description))
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct Migration {
    // Names the step in errors and logs.
    QString name;
    std::function<void(SQLite::Database &)> apply;

    // A step that is a fixed script (no values), e.g. CREATE TABLE / CREATE INDEX statements.
    static Migration sql(QString name, const char *script);
};

namespace Sql::Internal {
// The statements kept for one connection, keyed by the address of their literal text.
using StatementCache = std::unordered_map<const char *, std::unique_ptr<SQLite::Statement>>;
// The cache of the connection whose job runs on this thread; null outside a job.
StatementCache *&currentCache();
// The reader connections of one Database, by thread; defined in the source.
class ReaderSet;
} // namespace Sql::Internal

class Database final {
public:
    // The path of an in-memory database, private to one Database object.
    static QString inMemory() { return QStringLiteral(":memory:"); }

    static constexpr int defaultBusyTimeoutMs = 5000;

    // Nothing is opened yet: the worker opens the file (creating it and its folder) before its
    // first job, so no file access happens on the caller's thread. `busyTimeoutMs` is how long a
    // statement waits for another connection's lock before it fails as locked.
    explicit Database(QString path, int busyTimeoutMs = defaultBusyTimeoutMs);
    // Waits for the jobs already submitted, then closes the connection.
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }

    // Applies the steps not applied yet; returns the schema version now in force. Throws
    // DatabaseError when the database is newer than `steps`, or a step fails (that step is
    // rolled back; the ones before it stay).
    QCoro::Task<int> migrate(std::vector<Migration> steps);

    template<typename F>
    auto write(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
    {
        return queue<Lane::writer>(std::move(job));
    }

    // The same worker and connection as write(); named apart so a reader states its intent.
    template<typename F>
    auto read(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
    {
        return write(std::move(job));
    }

    // Runs `job` on the reading thread's own reader connection and resumes the caller on its
    // thread: for reads too long for the caller to wait on (a full-text search over every note
    // blocks a frame), which must not queue behind writes either. Reads there run one at a time
    // in the order asked, beside the writer, and see every write whose task has completed. Falls
    // back to read() for an in-memory or not yet migrated database. The job must not write.
    template<typename F>
    auto readAside(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
    {
        if (!m_readersReady.load(std::memory_order_acquire))
            return write(std::move(job));
        return queue<Lane::reader>(std::move(job));
    }

    // Runs `job` at once on this thread's reader connection and completes without leaving the
    // thread: for reads a caller waits on, which a trip to the worker and back would double. The
    // job sees every write whose task has completed; a write still queued may be missed. Falls
    // back to read() for an in-memory or not yet migrated database. The job must not write.
    template<typename F>
    auto readCommitted(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
    {
        using R = std::invoke_result_t<F &, SQLite::Database &>;
        if (!m_readersReady.load(std::memory_order_acquire)) {
            QCoro::Task<R> queued = write(std::move(job));
            if constexpr (std::is_void_v<R>) {
                co_await std::move(queued);
                co_return;
            } else {
                R result = co_await std::move(queued);
                co_return result;
            }
        }
        if constexpr (std::is_void_v<R>) {
            runOnReader(job);
        } else {
            R result = runOnReader(job);
            co_return result;
        }
    }

private:
    // The thread a job runs on: the writer's, or the reading thread's beside it.
    enum class Lane { writer, reader };

    template<Lane lane, typename F>
    auto queue(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
    {
        using R = std::invoke_result_t<F &, SQLite::Database &>;
        // The job is a named local: GCC 12 may destroy a temporary inside co_await twice, and
        // copies an awaiter given as an lvalue. What is awaited is a pointer to it.
        Job<R, F, lane> queued(*this, std::move(job));
        if constexpr (std::is_void_v<R>) {
            co_await queued.awaiter();
        } else {
            R result = co_await queued.awaiter();
            co_return result;
        }
    }

    // This thread's reader connection, held for one job: points the kept statements at the
    // reader's own, and on leaving ends any read the job left open, so the next job reads a
    // fresh snapshot.
    class ReaderUse final {
    public:
        // Throws DatabaseError when the reader cannot be opened.
        explicit ReaderUse(Database &database);
        ~ReaderUse();
        ReaderUse(const ReaderUse &) = delete;
        ReaderUse &operator=(const ReaderUse &) = delete;
        SQLite::Database &connection() const { return *m_connection; }

    private:
        SQLite::Database *m_connection = nullptr;
        Sql::Internal::StatementCache *m_previous = nullptr;
    };

    template<typename F> auto runOnReader(F &job) -> std::invoke_result_t<F &, SQLite::Database &>
    {
        try {
            const ReaderUse use(*this);
            return job(use.connection());
        } catch (const SQLite::Exception &error) {
            throw translate(error);
        }
    }

    // Awaits one job: queues it when the caller suspends, keeps its outcome, and resumes the
    // caller on its own thread with one queued call.
    template<typename R, typename F, Lane lane> class Job final {
    public:
        Job(Database &database, F job)
            : m_database(database)
            , m_job(std::move(job))
        {
        }
        Job(const Job &) = delete;
        Job &operator=(const Job &) = delete;

        using Awaiter = AwaitedJob<Job, R>;
        Awaiter awaiter() { return Awaiter { this }; }

    private:
        friend Awaiter;

        void start(std::coroutine_handle<> caller)
        {
            const WayBack back;
            m_database.post(lane == Lane::reader, [this, caller, back] {
                run();
                back.resume(caller);
            });
        }

        // Worker thread; the caller stays suspended, and this awaiter alive, until it returns.
        void run()
        {
            m_outcome.keep([this]() -> R {
                try {
                    if constexpr (lane == Lane::reader) {
                        const ReaderUse use(m_database);
                        return m_job(use.connection());
                    } else {
                        // Statements kept by this job stay with the connection for the next one.
                        Sql::Internal::currentCache() = &m_database.m_statements;
                        return m_job(m_database.connection());
                    }
                } catch (const SQLite::Exception &error) {
                    throw m_database.translate(error);
                }
            });
            if constexpr (lane == Lane::writer)
                Sql::Internal::currentCache() = nullptr;
        }

        Database &m_database;
        F m_job;
        JobOutcome<R> m_outcome;
    };

    // The one thread that holds the connection; defined in the source.
    class Worker;
    // Queues a job for the worker thread, or for the reading thread (made on first use).
    void post(bool reading, std::function<void()> job);

    // Worker thread only.
    SQLite::Database &connection();
    DatabaseError translate(const SQLite::Exception &error) const;

    QString m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<SQLite::Database> m_connection;
    // Worker thread only, and finalised before the connection closes.
    Sql::Internal::StatementCache m_statements;
    // Set once the schema is known to be this version's: reader connections may be used.
    std::atomic<bool> m_readersReady = false;
    // Shared with the threads that hold a reader, so one that ends first can close its own.
    std::shared_ptr<Sql::Internal::ReaderSet> m_readers;
    // Last, so it is gone (its jobs run) before the members the jobs use.
    std::unique_ptr<Worker> m_worker;
    // The reading thread of readAside; posted to from one thread at a time, like the writer.
    std::unique_ptr<Worker> m_reading;
};

// Parameterised statements. The statement is a string literal; the values are bound in order to
// its "?" parameters: QString (as UTF-8 text), QByteArray (as a blob), bool, integers, double,
// std::optional of those (empty binds NULL) and std::nullptr_t (NULL).
namespace Sql {

namespace Internal {
void bind(SQLite::Statement &statement, int index, const QString &value);
void bind(SQLite::Statement &statement, int index, const QByteArray &value);
void bind(SQLite::Statement &statement, int index, std::nullptr_t);
void bind(SQLite::Statement &statement, int index, double value);
void bind(SQLite::Statement &statement, int index, long long value);
template<typename T>
requires std::is_integral_v<T>
void bind(SQLite::Statement &statement, int index, T value)
{
    bind(statement, index, static_cast<long long>(value));
}
template<typename T>
void bind(SQLite::Statement &statement, int index, const std::optional<T> &value)
{
    if (value)
        bind(statement, index, *value);
    else
        bind(statement, index, nullptr);
}
} // namespace Internal

// A prepared statement with every value bound, ready for executeStep().
template<std::size_t N, typename... Values>
SQLite::Statement prepare(SQLite::Database &database, const char (&statement)[N],
                          const Values &...values)
{
    SQLite::Statement prepared(database, statement);
    int index = 0;
    (Internal::bind(prepared, ++index, values), ...);
    return prepared;
}

// A statement prepared once per connection and kept for the next job, with every value bound:
// for the statements a store runs again and again. Inside a job only; the statement is the
// string literal's own (its address is the key). The handle resets it when it goes, so no
// statement keeps a read open between jobs.
class Cached final {
public:
    explicit Cached(SQLite::Statement &statement)
        : m_statement(&statement)
    {
    }
    Cached(Cached &&other) noexcept
        : m_statement(std::exchange(other.m_statement, nullptr))
    {
    }
    Cached(const Cached &) = delete;
    Cached &operator=(const Cached &) = delete;
    Cached &operator=(Cached &&) = delete;
    ~Cached();
    SQLite::Statement &operator*() const { return *m_statement; }
    SQLite::Statement *operator->() const { return m_statement; }

private:
    SQLite::Statement *m_statement;
};

namespace Internal {
SQLite::Statement &cachedStatement(SQLite::Database &database, const char *statement);
} // namespace Internal

template<std::size_t N, typename... Values>
Cached prepareCached(SQLite::Database &database, const char (&statement)[N],
                     const Values &...values)
{
    Cached prepared(Internal::cachedStatement(database, statement));
    int index = 0;
    (Internal::bind(*prepared, ++index, values), ...);
    return prepared;
}

// Runs one statement that returns no rows; answers the number of rows it changed.
template<std::size_t N, typename... Values>
int run(SQLite::Database &database, const char (&statement)[N], const Values &...values)
{
    SQLite::Statement prepared = prepare(database, statement, values...);
    return prepared.exec();
}

// runCached: run() with a kept statement.
template<std::size_t N, typename... Values>
int runCached(SQLite::Database &database, const char (&statement)[N], const Values &...values)
{
    Cached prepared = prepareCached(database, statement, values...);
    return prepared->exec();
}

// A text column as a QString (NULL gives a null QString).
QString text(const SQLite::Column &column);

} // namespace Sql

} // namespace Quillora
