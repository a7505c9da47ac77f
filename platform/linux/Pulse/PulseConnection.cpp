/*
 * Runs one PulseAudio context on a threaded main loop and turns its asynchronous calls into
 * blocking ones. open() builds loop and context and sleeps until the context is ready, has failed
 * or has run out of time. sources() and defaults() call open(), take the lock, start a query whose
 * callback fills a struct on the caller's stack, and sleep in wait(). The callbacks end these
 * sleeps through wake(). close() leaves null pointers behind, so a later open() starts afresh.
 */
#include "PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace Quillora::Internal {

namespace {

// A server that accepts the connection but never answers is given this long.
constexpr pa_usec_t connectTimeout = 3 * PA_USEC_PER_SEC;

void wake(pa_threaded_mainloop *loop)
{
    // Zero means the signalling thread does not wait for the woken one to acknowledge.
    pa_threaded_mainloop_signal(loop, 0);
}

} // namespace

PulseConnection::PulseConnection(QByteArray clientName)
    : m_clientName(std::move(clientName))
{
}

PulseConnection::~PulseConnection()
{
    close();
}

PulseConnection::Lock::Lock(const PulseConnection &connection)
    : m_loop(connection.m_loop)
{
    // Before the first open(), and after close(), there is no loop and the lock does nothing.
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

bool PulseConnection::isReady() const
{
    if (!m_context)
        return false;
    Lock lock(*this);
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseConnection::open()
{
    if (isReady())
        return true;
    // Clears away a context that has failed, so the new loop and context do not leak the old ones.
    close();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), m_clientName.constData());
    if (!m_context) {
        close();
        return false;
    }
    // Set before connecting so that no state change is missed. The loop's thread has not started
    // yet, so this setup needs no lock.
    pa_context_set_state_callback(
        m_context,
        [](pa_context *, void *loop) { wake(static_cast<pa_threaded_mainloop *>(loop)); }, m_loop);
    // Never start a server of our own: the desktop session owns it.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        close();
        return false;
    }
    bool ready = false;
    {
        Lock lock(*this);
        struct Deadline {
            pa_threaded_mainloop *loop;
            bool passed = false;
        } deadline { m_loop, false };
        // pa_threaded_mainloop_wait() has no timeout of its own; this timer supplies one by
        // setting the flag and waking the sleeper.
        pa_time_event *timer = pa_context_rttime_new(
            m_context, pa_rtclock_now() + connectTimeout,
            [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *data) {
                auto *d = static_cast<Deadline *>(data);
                d->passed = true;
                wake(d->loop);
            },
            &deadline);
        for (;;) {
            // The state is read before the first sleep: the context may have become ready before
            // the lock was taken, and that signal would not come again.
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || deadline.passed)
                break;
            pa_threaded_mainloop_wait(m_loop);
        }
        // Freed while the lock is still held, because the timer's callback writes to deadline,
        // which lives in this block.
        if (timer)
            pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    }
    // Outside the block above, because close() stops the loop and that must not be done with the
    // lock held.
    if (!ready)
        close();
    return ready;
}

void PulseConnection::close()
{
    // Once the thread has stopped no callback can run, so the context is taken apart without the
    // lock.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

bool PulseConnection::wait(pa_operation *operation)
{
    if (!operation)
        return false;
    // The operation's own callback wakes us, and so does the context failing (its state
    // callback), which cancels every operation.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING
           && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        pa_threaded_mainloop_wait(m_loop);
    // True only says that the waiting is over. A query cancelled by a lost connection ends here
    // too, so callers also check what their callback stored.
    pa_operation_unref(operation);
    return true;
}

std::optional<QList<PulseSource>> PulseConnection::sources()
{
    if (!open())
        return std::nullopt;
    // Built after open(), which may have replaced m_loop.
    struct Gathered {
        pa_threaded_mainloop *loop;
        QList<PulseSource> sources;
        bool complete = false;
    } gathered { m_loop, {}, false };
    Lock lock(*this);
    pa_operation *listing = pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int last, void *data) {
            auto *g = static_cast<Gathered *>(data);
            // Zero comes with an entry, a positive value marks the end of the list and a negative
            // one an error, so a list that broke off stays incomplete.
            if (last != 0) {
                g->complete = last > 0;
                wake(g->loop);
                return;
            }
            if (!info)
                return;
            PulseSource source;
            source.name = QString::fromUtf8(info->name ? info->name : "");
            source.description = QString::fromUtf8(info->description ? info->description : "");
            source.channels = info->sample_spec.channels;
            source.rate = static_cast<int>(info->sample_spec.rate);
            source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
            g->sources.append(source);
        },
        &gathered);
    if (!wait(listing) || !gathered.complete)
        return std::nullopt;
    return gathered.sources;
}

std::optional<PulseDefaults> PulseConnection::defaults()
{
    if (!open())
        return std::nullopt;
    struct Asked {
        pa_threaded_mainloop *loop;
        std::optional<PulseDefaults> defaults;
    } asked { m_loop, std::nullopt };
    Lock lock(*this);
    pa_operation *asking = pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *info, void *data) {
            auto *a = static_cast<Asked *>(data);
            // A null info leaves the answer empty, yet the wake below is still needed to end the
            // wait.
            if (info) {
                a->defaults = PulseDefaults {
                    QString::fromUtf8(info->default_source_name ? info->default_source_name : ""),
                    QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "")
                };
            }
            wake(a->loop);
        },
        &asked);
    if (!wait(asking))
        return std::nullopt;
    return asked.defaults;
}

} // namespace Quillora::Internal
