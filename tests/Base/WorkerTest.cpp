#include "Base/Worker.h"

#include <QtCore/QList>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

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
