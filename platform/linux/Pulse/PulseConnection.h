#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace Quillora::Internal {

// What the sound server says about one recording source.
struct PulseSource {
    QString name; // the server's identifier, stable across restarts
    QString description; // the name people read
    int channels = 0;
    int rate = 0;
    // It records what an output plays, not a microphone.
    bool isMonitor = false;
};

struct PulseDefaults {
    QString source;
    QString sink;
};

// One connection to the sound server, its event loop on a thread of its own. It is made when it
// is first needed and made again once the server has gone away, so a server that starts late, or
// restarts, is found at the next use without restarting the application. Used from the main
// thread; callbacks run on the server's thread with the lock held.
class PulseConnection final {
public:
    explicit PulseConnection(QByteArray clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Connected, or connected now; false when no server answers. Whoever keeps streams of this
    // connection releases them first when it is not ready (the connection is made anew).
    bool open();
    // Connected and ready right now; asks nothing of the server.
    bool isReady() const;

    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

    // The event loop's lock: every call into the context or one of its streams holds it.
    class Lock final {
    public:
        explicit Lock(const PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
    };

    // With the lock held: waits until the operation is done or the server went away, and releases
    // it. False when there was no operation to wait for.
    bool wait(pa_operation *operation);

    // The sources and the defaults as the server has them now; none when it cannot be reached.
    std::optional<QList<PulseSource>> sources();
    std::optional<PulseDefaults> defaults();

private:
    void close();

    QByteArray m_clientName;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

} // namespace Quillora::Internal
