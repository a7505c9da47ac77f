/*
 * Queues jobs under m_lock and runs them one by one on a pool limited to a single thread.
 * enqueue() starts a drain only when none is active, and drain() clears m_draining in the same
 * locked section that finds the queue empty, so a new job is either picked up by the active drain
 * or starts another. barrier() posts a job of its own, and waitForQueued() blocks on its future.
 */
#include "Base/SerialWriter.h"

#include "Base/Assert.h"
#include "Base/Error.h"

#include <QtCore/QPromise>
#include <QtCore/QThread>

#include <exception>
#include <memory>

namespace Quillora {

SerialWriter::SerialWriter()
{
    m_thread.setMaxThreadCount(1);
}

SerialWriter::~SerialWriter()
{
    m_thread.waitForDone();
}

void SerialWriter::post(Job job)
{
    enqueue(std::nullopt, std::move(job));
}

void SerialWriter::postLatest(int kind, Job job)
{
    enqueue(kind, std::move(job));
}

void SerialWriter::enqueue(std::optional<int> kind, Job job)
{
    // A replaced job lets go of what it holds (often a whole file's contents) outside the lock.
    Job replaced;
    {
        const std::lock_guard lock(m_lock);
        if (kind) {
            for (Pending &pending : m_pending) {
                if (pending.kind == kind) {
                    // No start is needed on this path: a waiting job means a drain is already
                    // active.
                    replaced = std::exchange(pending.job, std::move(job));
                    return;
                }
            }
        }
        m_pending.push_back({ kind, std::move(job) });
        if (m_draining)
            return;
        m_draining = true;
    }
    m_thread.start([this] { drain(); });
}

void SerialWriter::drain()
{
    m_worker.store(QThread::currentThread());
    for (;;) {
        Job job;
        {
            const std::lock_guard lock(m_lock);
            if (m_pending.empty()) {
                m_worker.store(nullptr);
                m_draining = false;
                return;
            }
            job = std::move(m_pending.front().job);
            m_pending.pop_front();
        }
        try {
            job();
        } catch (...) {
            qCWarning(lcQuillora, "A background write failed: %s",
                      qUtf8Printable(describe(std::current_exception())));
        }
    }
}

QFuture<void> SerialWriter::barrier()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    {
        const std::lock_guard lock(m_lock);
        if (!m_draining) {
            // Nothing is waiting or running: nothing to wait for, and no thread to take.
            promise->finish();
            return done;
        }
    }
    // The drain may end between the check above and this post; the post then starts a new one, so
    // the promise is still finished.
    post([promise] { promise->finish(); });
    return done;
}

void SerialWriter::waitForQueued()
{
    // A job waiting here would block the only thread that can finish the barrier.
    QUILLORA_ASSERT(QThread::currentThread() != m_worker.load(), return );
    barrier().waitForFinished();
}

} // namespace Quillora
