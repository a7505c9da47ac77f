#include "Base/Worker.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace Quillora;

namespace {

// Says where it was freed.
struct Probe {
    Probe(QSemaphore *freed, std::atomic<QThread *> *on)
        : freed(freed)
        , on(on)
    {
    }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;
    QSemaphore *freed;
    std::atomic<QThread *> *on;
    ~Probe()
    {
        on->store(QThread::currentThread());
        freed->release();
    }
};

} // namespace

// A list handed over with its last reference is freed on a worker, not on the thread that
// handed it; one still shared stays whole where it is shared.
TEST(ReleaseOnWorker, TheLastReferenceGoesOnAWorkerAndASharedValueStays)
{
    QSemaphore freed;
    std::atomic<QThread *> on = nullptr;
    QList<std::shared_ptr<Probe>> list { std::make_shared<Probe>(&freed, &on) };
    QList<std::shared_ptr<Probe>> kept = list;

    releaseOnWorker(std::move(list));
    EXPECT_TRUE(list.isEmpty()) << "the value was moved, not copied";
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(freed.available(), 0) << "the shared list was freed";
    ASSERT_EQ(kept.size(), 1);

    releaseOnWorker(std::move(kept));
    freed.acquire();
    EXPECT_NE(on.load(), nullptr);
    EXPECT_NE(on.load(), QThread::currentThread());
}

// A value watched over a scope (a coroutine's parameter) is freed on a worker when the scope ends.
TEST(ReleaseOnWorker, AValueWatchedOverAScopeIsFreedOnAWorkerWhenItEnds)
{
    QSemaphore freed;
    std::atomic<QThread *> on = nullptr;
    {
        QList<std::shared_ptr<Probe>> hits { std::make_shared<Probe>(&freed, &on) };
        const ReleasedOnWorker releasing(hits);
        EXPECT_EQ(hits.size(), 1) << "the value is left alone while the scope lasts";
    }
    freed.acquire();
    EXPECT_NE(on.load(), nullptr);
    EXPECT_NE(on.load(), QThread::currentThread());
}

namespace {

// Where a call to a worker ran and where its caller went on, with what the caller's thread was
// told in between.
struct CallSeen {
    QThread *bodyOn = nullptr;
    QThread *resumedOn = nullptr;
    int eventsBeforeResuming = -1;
};

// Counts the calls and a future's news that the objects of the filtered thread receive.
class EventCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::FutureCallOut)
            ++count;
        return false;
    }
};

QCoro::Task<int> doubledOnAWorker(int value, std::shared_ptr<Probe> held, CallSeen &seen,
                                  const EventCounter &counter)
{
    WorkerCall<int> call([value, held = std::move(held), &seen] {
        seen.bodyOn = QThread::currentThread();
        return value * 2;
    });
    const int before = counter.count;
    const int doubled = co_await call.awaiter();
    seen.eventsBeforeResuming = counter.count - before;
    seen.resumedOn = QThread::currentThread();
    co_return doubled;
}

QCoro::Task<int> failingOnAWorker()
{
    WorkerCall<int> call([]() -> int { throw std::runtime_error("no answer"); });
    const int never = co_await call.awaiter();
    co_return never;
}

} // namespace

// The work runs on a worker and its caller goes on where it was, told once: a QFuture's watcher
// would wake the caller's thread for its start, its result and its end. What the work held is let
// go on the worker.
TEST(WorkerCall, RunsOnAWorkerAndResumesItsCallerWithOneEvent)
{
    EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    QSemaphore freed;
    std::atomic<QThread *> freedOn = nullptr;
    CallSeen seen;
    const int doubled = Tests::runTask(
        doubledOnAWorker(21, std::make_shared<Probe>(&freed, &freedOn), seen, counter));
    QCoreApplication::instance()->removeEventFilter(&counter);

    EXPECT_EQ(doubled, 42);
    EXPECT_NE(seen.bodyOn, nullptr);
    EXPECT_NE(seen.bodyOn, QThread::currentThread());
    EXPECT_EQ(seen.resumedOn, QThread::currentThread());
    EXPECT_EQ(seen.eventsBeforeResuming, 1);
    freed.acquire();
    EXPECT_NE(freedOn.load(), QThread::currentThread());
}

TEST(WorkerCall, AFailureOfTheWorkIsRethrownToItsCaller)
{
    EXPECT_THROW(Tests::runTask(failingOnAWorker()), std::runtime_error);
}
