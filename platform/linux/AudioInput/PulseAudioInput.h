#pragma once

#include "AudioInput.h"
#include "Audio/LevelSubdivision.h"
#include "Audio/PCMConverter.h"
#include "linux/Pulse/PulseConnection.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

struct pa_stream;

namespace Quillora {

// Capture from the sound server. The device is chosen by its identifier, and "the default" is
// the server's default source as it is at each start (the user may change it while the
// application runs). Every start reaches the server afresh when the last connection was lost, so
// a server started after the application, or restarted, serves the next dictation. The samples
// come in the source's own rate and channels as floats and are converted here; a source that
// goes away mid-capture ends the capture with `failed`, it never moves to another one.
class PulseAudioInput final : public AudioInput {
    Q_OBJECT

public:
    explicit PulseAudioInput(QObject *parent = nullptr);
    ~PulseAudioInput() override;

    Availability availability() const override;
    QList<AudioDeviceFacts> devices() const override;
    std::optional<AudioCaptureError> start(const std::optional<QString> &deviceUid) override;
    void stop() override;
    bool isRunning() const override { return m_stream != nullptr; }

    // The source the running capture records from; empty when stopped.
    const QString &currentSource() const { return m_source; }

private:
    // Recorded bytes handed from the server's thread to the main thread.
    struct Inbox {
        std::mutex lock;
        QByteArray bytes;
        // The monotonic time at which the newest bytes arrived.
        double arrival = 0;
        bool posted = false;
    };

    static void onReadable(pa_stream *stream, size_t bytes, void *self);
    static void onStateChanged(pa_stream *stream, void *self);
    void deliver(quint64 generation);
    void lose(quint64 generation);

    // Asked from const members too: the connection is the server's, not this capture's state.
    mutable Internal::PulseConnection m_connection;
    pa_stream *m_stream = nullptr;
    std::unique_ptr<PCMConverter> m_converter;
    LevelSubdivision m_levels;
    Inbox m_inbox;
    // Each start is a new generation; reports of an earlier stream find it changed.
    std::atomic<quint64> m_generation = 0;
    std::atomic<bool> m_stopping = false;
    // Seconds to add to the monotonic clock for seconds since 2001-01-01 UTC, taken per start.
    double m_monotonicToReference = 0;
    QString m_source;
    int m_channels = 1;
    int m_sampleRate = 0;
};

} // namespace Quillora
