#pragma once

#include <QtCore/QFuture>
#include <QtCore/QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace Quillora {

// Runs jobs one at a time on a thread of its own, in the order they were posted: a store's
// writes land in the order of its changes while the thread that made them goes on. The thread is
// taken when there is work and let go after a while without any.
//
// A job posted under a kind replaces the job of that kind still waiting to start, at that job's
// place in the line, so a burst of changes to one file costs one write, of the newest contents;
// a job of the kind that has already started is never replaced, and the newcomer runs after it.
// A job reports its own failures: one that throws is logged and dropped, and the next one runs.
// Jobs may be posted from any thread, a job included. Going away, the writer first runs every
// job still waiting.
class SerialWriter {
public:
    using Job = std::function<void()>;

    SerialWriter();
    ~SerialWriter();
    SerialWriter(const SerialWriter &) = delete;
    SerialWriter &operator=(const SerialWriter &) = delete;

    void post(Job job);
    // Posts `job`, or puts it in place of the waiting job of `kind`.
    void postLatest(int kind, Job job);

    // Done once every job posted before it has run (a job that takes the place of one of them
    // included); what is posted later is not waited for.
    QFuture<void> barrier();
    // Blocks until barrier() is done. Never from a job: it would wait for itself.
    void waitForQueued();

private:
    struct Pending {
        std::optional<int> kind;
        Job job;
    };
    void enqueue(std::optional<int> kind, Job job);
    // Runs on the writer's thread until the line is empty.
    void drain();

    std::mutex m_lock;
    std::deque<Pending> m_pending;
    // A drain is started and has not yet seen the line empty.
    bool m_draining = false;
    // The thread of the drain, for telling a wait from a job apart.
    std::atomic<QThread *> m_worker = nullptr;
    // At most one thread. Last: it goes first, once its jobs are done.
    QThreadPool m_thread;
};

} // namespace Quillora
