#include "Base/Error.h"
#include "Base/SerialWriter.h"

#include <gtest/gtest.h>

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Bounded waits, so that a fault ends the test instead of hanging it; never a measure of time.
constexpr int patience = 30'000;

// What the jobs did, written on the writer's thread and read on the test's.
class Log {
public:
    void add(const QString &entry)
    {
        const QMutexLocker lock(&m_lock);
        m_entries << entry;
    }
    QStringList entries() const
    {
        const QMutexLocker lock(&m_lock);
        return m_entries;
    }

private:
    mutable QMutex m_lock;
    QStringList m_entries;
};

// Holds the writer's thread inside a job until the test lets it go.
class Gate {
public:
    SerialWriter::Job job(Log &log, const QString &name)
    {
        return [this, &log, name] {
            m_entered.release();
            m_open.tryAcquire(1, patience);
            log.add(name);
        };
    }
    bool waitUntilEntered() { return m_entered.tryAcquire(1, patience); }
    void open() { m_open.release(); }

private:
    QSemaphore m_entered;
    QSemaphore m_open;
};

SerialWriter::Job logs(Log &log, const QString &name)
{
    return [&log, name] { log.add(name); };
}

} // namespace

TEST(SerialWriter, RunsJobsOneAtATimeInTheOrderPosted)
{
    Log log;
    Gate gate;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    QStringList expected { u"held"_s };
    SerialWriter writer;
    writer.post(gate.job(log, u"held"_s));
    for (int i = 0; i < 200; ++i) {
        const QString name = QString::number(i);
        expected << name;
        writer.post([&, name] {
            if (++running > 1)
                overlapped = true;
            log.add(name);
            --running;
        });
    }
    gate.open();
    writer.waitForQueued();
    EXPECT_EQ(log.entries(), expected);
    EXPECT_FALSE(overlapped);
}

// A barrier waits for the jobs posted before it, however long they take, and for none posted
// after it.
TEST(SerialWriter, ABarrierWaitsForExactlyWhatWasPostedBeforeIt)
{
    Log log;
    Gate before;
    Gate after;
    SerialWriter writer;
    EXPECT_TRUE(writer.barrier().isFinished()) << "an idle writer has nothing to wait for";

    // Taken while the job before it runs and nothing else waits.
    writer.post(before.job(log, u"before"_s));
    ASSERT_TRUE(before.waitUntilEntered());
    QFuture<void> barrier = writer.barrier();
    writer.post(after.job(log, u"after"_s));
    EXPECT_FALSE(barrier.isFinished()) << "done while a job posted before it still runs";

    before.open();
    barrier.waitForFinished();
    EXPECT_EQ(log.entries(), QStringList { u"before"_s });
    // The job posted after the barrier is held, and the barrier did not wait for it.
    ASSERT_TRUE(after.waitUntilEntered());
    EXPECT_EQ(log.entries(), QStringList { u"before"_s });
    after.open();
    writer.waitForQueued();
    EXPECT_EQ(log.entries(), (QStringList { u"before"_s, u"after"_s }));
}

// A job of a kind takes the place of the waiting one of its kind, keeping that one's place in
// the line (so a barrier posted between them still waits for the newest); one already running
// is never replaced.
TEST(SerialWriter, AJobOfAKindReplacesTheWaitingOneOfItsKindInItsPlace)
{
    constexpr int seen = 1;
    constexpr int other = 2;
    Log log;
    Gate held;
    SerialWriter writer;
    writer.post(held.job(log, u"held"_s));
    writer.postLatest(seen, logs(log, u"seen 1"_s));
    writer.post(logs(log, u"plain"_s));
    QFuture<void> barrier = writer.barrier();
    writer.postLatest(other, logs(log, u"other 1"_s));
    writer.postLatest(seen, logs(log, u"seen 2"_s));
    writer.postLatest(seen, logs(log, u"seen 3"_s));
    held.open();
    barrier.waitForFinished();
    EXPECT_EQ(log.entries().mid(0, 3), (QStringList { u"held"_s, u"seen 3"_s, u"plain"_s }));
    writer.waitForQueued();
    EXPECT_EQ(log.entries(), (QStringList { u"held"_s, u"seen 3"_s, u"plain"_s, u"other 1"_s }));

    // Once a job of the kind has started, the next one of the kind runs after it.
    Gate running;
    writer.postLatest(seen, running.job(log, u"seen 4"_s));
    ASSERT_TRUE(running.waitUntilEntered());
    writer.postLatest(seen, logs(log, u"seen 5"_s));
    running.open();
    writer.waitForQueued();
    EXPECT_EQ(log.entries().mid(4), (QStringList { u"seen 4"_s, u"seen 5"_s }));
}

TEST(SerialWriter, GoingAwayRunsEveryJobStillWaiting)
{
    Log log;
    Gate gate;
    QStringList expected { u"held"_s };
    auto writer = std::make_unique<SerialWriter>();
    writer->post(gate.job(log, u"held"_s));
    ASSERT_TRUE(gate.waitUntilEntered());
    for (int i = 0; i < 500; ++i) {
        expected << QString::number(i);
        writer->post(logs(log, QString::number(i)));
    }
    writer->postLatest(7, logs(log, u"latest"_s));
    expected << u"latest"_s;
    gate.open();
    writer.reset();
    EXPECT_EQ(log.entries(), expected);
}

TEST(SerialWriter, AJobThatThrowsDoesNotStopTheOnesAfterIt)
{
    struct Case {
        const char *name;
        SerialWriter::Job failing;
    };
    const Case cases[] = {
        { "an Error", [] { throw Error(u"disk full"_s); } },
        { "a standard exception", [] { throw std::runtime_error("bad write"); } },
        { "anything else", [] { throw 42; } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        SerialWriter writer;
        writer.post(logs(log, u"first"_s));
        writer.post(c.failing);
        writer.postLatest(1, c.failing);
        writer.post(logs(log, u"next"_s));
        writer.waitForQueued();
        EXPECT_EQ(log.entries(), (QStringList { u"first"_s, u"next"_s }));
        // The writer still takes work after a failure.
        writer.post(logs(log, u"later"_s));
        writer.waitForQueued();
        EXPECT_EQ(log.entries(), (QStringList { u"first"_s, u"next"_s, u"later"_s }));
    }
}
