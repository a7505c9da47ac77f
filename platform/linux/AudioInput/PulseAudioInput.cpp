/*
 * Records from a PulseAudio source and emits 16 kHz mono PCM chunks and timed level readings.
 * PulseAudio's callbacks run on the server connection's thread: they gather raw bytes in m_inbox
 * and queue deliver() or lose() onto this object's thread, where conversion and signals happen.
 * Every queued call carries the generation it was made in, and stop() raises that number, so calls
 * left from an ended capture are ignored. m_stream is set exactly while a capture is held, and
 * PulseAudio calls on it from this side need the connection's lock.
 */
#include "PulseAudioInput.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <chrono>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Small fragments keep the level display and the transcriber close behind the voice.
constexpr pa_usec_t fragmentDuration = 20 * PA_USEC_PER_MSEC;

// Arrival times use the steady clock, so a change of the wall clock during a capture does not make
// them jump.
double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Seconds since 2001-01-01 00:00 UTC: the clock of the level readings and of the pill.
double referenceSeconds()
{
    // The constant is the distance from 1970 to 2001: 31 years with 8 leap days are 11323 days,
    // times 86400 seconds.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
               .count()
        - 978307200.0;
}

// Without known defaults the sources are still listed, but none is marked as the default.
QList<AudioDeviceFacts> inputFacts(const QList<Internal::PulseSource> &sources,
                                   const std::optional<Internal::PulseDefaults> &defaults)
{
    QList<AudioDeviceFacts> facts;
    for (const Internal::PulseSource &source : sources) {
        // A monitor records what the speakers play; it is no microphone.
        if (source.isMonitor)
            continue;
        facts.append({ source.name, source.description, source.channels,
                       defaults && source.name == defaults->source });
    }
    return facts;
}

} // namespace

PulseAudioInput::PulseAudioInput(QObject *parent)
    : AudioInput(parent)
    , m_connection("Quillora")
{
}

PulseAudioInput::~PulseAudioInput()
{
    // The callbacks hold a bare pointer to this object, so they must be detached before it goes.
    stop();
}

Availability PulseAudioInput::availability() const
{
    // A capture that runs holds the connection: it is only looked at, never made anew.
    const bool reachable = m_stream ? m_connection.isReady() : m_connection.open();
    if (!reachable)
        return Availability::no(u"The sound server cannot be reached."_s);
    if (AudioInputDevices::all(devices()).isEmpty())
        return Availability::no(u"No audio input device is available."_s);
    return Availability::yes();
}

QList<AudioDeviceFacts> PulseAudioInput::devices() const
{
    // During a capture, a lost connection reads as an empty list instead of leading to a new
    // query.
    if (m_stream && !m_connection.isReady())
        return {};
    const auto sources = m_connection.sources();
    if (!sources)
        return {};
    return inputFacts(*sources, m_connection.defaults());
}

std::optional<AudioCaptureError> PulseAudioInput::start(const std::optional<QString> &deviceUid)
{
    // Ends any earlier capture first, so a start that fails leaves nothing running.
    stop();
    const auto sources = m_connection.sources();
    if (!sources)
        return AudioCaptureError::noInputDevice();
    // The server's default as it is now, not as it was when the application started.
    const QList<AudioDeviceFacts> facts = inputFacts(*sources, m_connection.defaults());
    const auto chosen = AudioInputDevices::resolve(
        facts, deviceUid, [this](const QString &line) { Q_EMIT diagnostic(line); });
    if (!chosen)
        return AudioCaptureError::noInputDevice();
    // The chosen device carries no sample rate, so it is looked up by name in the same source
    // list. If nothing matches, it stays 0 and is refused below.
    int rate = 0;
    for (const Internal::PulseSource &source : *sources) {
        if (source.name == chosen->uid)
            rate = source.rate;
    }
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<uint32_t>(rate);
    spec.channels = static_cast<uint8_t>(chosen->inputChannels);
    // The signed values are tested as well, because a negative rate would turn into a large
    // positive one in the unsigned field.
    if (rate <= 0 || chosen->inputChannels <= 0 || !pa_sample_spec_valid(&spec))
        return AudioCaptureError::noInputDevice();

    m_sampleRate = rate;
    m_channels = chosen->inputChannels;
    m_converter = std::make_unique<PCMConverter>(m_sampleRate, m_channels);
    m_levels.reset();
    // Added to a steady arrival time, this gives reference time. If the steady clock reads 100
    // when the reference clock reads 5000, the offset is 4900, and an arrival at 102.5 becomes
    // 5002.5.
    m_monotonicToReference = referenceSeconds() - monotonicSeconds();
    m_stopping = false;

    // Held until start() returns, because the loop thread uses the same context and stream. Only
    // the wait below lets go of it.
    Internal::PulseConnection::Lock lock(m_connection);
    pa_context *context = m_connection.context();
    m_stream = pa_stream_new(context, "Dictation", &spec, nullptr);
    if (!m_stream) {
        m_converter.reset();
        return AudioCaptureError::backend(u"make stream"_s, pa_context_errno(context));
    }
    // Both are set before connecting, so no state change is missed; the wait below depends on the
    // state callback to wake it.
    pa_stream_set_read_callback(m_stream, &PulseAudioInput::onReadable, this);
    pa_stream_set_state_callback(m_stream, &PulseAudioInput::onStateChanged, this);
    pa_buffer_attr attributes;
    // All ones leaves a value to the server. Only fragsize is chosen here: 20 ms at 48000 Hz with
    // two float channels is 960 frames of 8 bytes, or 7680 bytes.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(fragmentDuration, &spec));
    // Never moved to another source: a microphone that goes away ends the capture, and says so.
    const auto flags
        = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    const QByteArray source = chosen->uid.toUtf8();
    bool started = pa_stream_connect_record(m_stream, source.constData(), &attributes, flags) >= 0;
    // The wait releases the lock while it sleeps, which lets the callbacks run. Waking does not
    // prove the stream is ready, so the state is read again each time.
    while (started) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            started = false;
        else
            pa_threaded_mainloop_wait(m_connection.loop());
    }
    if (!started) {
        // Read before the cleanup, whose own calls could replace the error code.
        const int status = pa_context_errno(context);
        m_stopping = true;
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        // The failed stream may already have queued a lose(); it finds no stream here and returns
        // without reporting a second failure.
        m_stream = nullptr;
        m_converter.reset();
        return AudioCaptureError::backend(u"start"_s, status);
    }
    m_source = chosen->uid;
    return std::nullopt;
}

void PulseAudioInput::stop()
{
    if (m_stream) {
        m_stopping = true;
        Internal::PulseConnection::Lock lock(m_connection);
        // With the lock held no callback is running, and once both are cleared none can start, so
        // the disconnect is not mistaken for a lost device.
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    // Reports of the stream that just ended find the generation changed.
    ++m_generation;
    {
        // Bytes nobody fetched would otherwise be put in front of the next capture's audio.
        std::lock_guard guard(m_inbox.lock);
        m_inbox.bytes.clear();
        m_inbox.posted = false;
    }
    m_converter.reset();
    m_levels.reset();
    m_source.clear();
}

// On the server's thread, lock held.
void PulseAudioInput::onReadable(pa_stream *stream, size_t, void *self)
{
    auto *input = static_cast<PulseAudioInput *>(self);
    bool post = false;
    {
        std::lock_guard guard(input->m_inbox.lock);
        // Peeked data is valid only until the drop, so it is copied first. An empty peek leaves
        // the loop without a drop, since there is no fragment to discard.
        while (pa_stream_readable_size(stream) > 0) {
            const void *data = nullptr;
            size_t size = 0;
            if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
                break;
            if (data)
                input->m_inbox.bytes.append(static_cast<const char *>(data),
                                            static_cast<qsizetype>(size));
            else // a hole in the recording: silence
                input->m_inbox.bytes.append(static_cast<qsizetype>(size), '\0');
            pa_stream_drop(stream);
        }
        // Overwritten by each callback, so it always belongs to the end of the gathered bytes.
        input->m_inbox.arrival = monotonicSeconds();
        // At most one delivery waits per batch. If three callbacks come before deliver() runs, the
        // first finds false and posts, the other two only add bytes, and the single delivery takes
        // all three.
        post = !std::exchange(input->m_inbox.posted, true);
    }
    if (post) {
        const quint64 generation = input->m_generation;
        QMetaObject::invokeMethod(
            input, [input, generation] { input->deliver(generation); }, Qt::QueuedConnection);
    }
}

// On the server's thread, lock held.
void PulseAudioInput::onStateChanged(pa_stream *stream, void *self)
{
    auto *input = static_cast<PulseAudioInput *>(self);
    // A start waiting for the stream wakes.
    pa_threaded_mainloop_signal(input->m_connection.loop(), 0);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // A stream that ends because this object is closing it is no loss and is not reported.
    if (PA_STREAM_IS_GOOD(state) || input->m_stopping)
        return;
    const quint64 generation = input->m_generation;
    QMetaObject::invokeMethod(
        input, [input, generation] { input->lose(generation); }, Qt::QueuedConnection);
}

void PulseAudioInput::deliver(quint64 generation)
{
    QByteArray bytes;
    double arrival = 0;
    {
        std::lock_guard guard(m_inbox.lock);
        // Cleared for an outdated report too. At worst one more delivery is queued, which finds no
        // bytes and returns at the frame check.
        m_inbox.posted = false;
        if (generation != m_generation)
            return; // the bytes, if any, are the running capture's: its own report follows
        // Swapping empties the inbox at once, so the server's thread is not held up during the
        // conversion.
        bytes.swap(m_inbox.bytes);
        arrival = m_inbox.arrival;
    }
    if (!m_stream || !m_converter || m_channels <= 0)
        return;
    // One frame holds a sample per channel: 7680 stereo bytes make 960 frames, which at 48000 Hz
    // began 0.02 s before the arrival.
    const qsizetype frameBytes = qsizetype(sizeof(float)) * m_channels;
    const qsizetype frames = bytes.size() / frameBytes;
    if (frames <= 0)
        return;
    // The buffer started this long before its last bytes arrived.
    const double time = arrival + m_monotonicToReference - double(frames) / m_sampleRate;
    const std::span<const float> samples(reinterpret_cast<const float *>(bytes.constData()),
                                         static_cast<std::size_t>(frames * m_channels));
    const QByteArray pcm = m_converter->convertToPCM16Mono16k(samples);
    // Levels are measured on the first channel alone. The samples are interleaved, so for stereo
    // the indexes taken are 0, 2, 4 and so on.
    std::vector<float> firstChannel(static_cast<std::size_t>(frames));
    for (qsizetype f = 0; f < frames; ++f)
        firstChannel[static_cast<std::size_t>(f)]
            = samples[static_cast<std::size_t>(f * m_channels)];
    if (!pcm.isEmpty())
        Q_EMIT chunk(pcm);
    const auto readings = m_levels.readings(firstChannel, time, m_sampleRate);
    // A batch without readings still reports one zero level, stamped with the start of the batch.
    if (readings.empty())
        Q_EMIT level(0.0F, time);
    for (const auto &reading : readings)
        Q_EMIT level(static_cast<float>(reading.rms), reading.time);
}

void PulseAudioInput::lose(quint64 generation)
{
    // The capture may have been stopped or replaced while this call was queued.
    if (generation != m_generation || !m_stream)
        return;
    // What was recorded before the source went away is still the user's.
    deliver(generation);
    // Must come after deliver(), because it empties the inbox and changes the generation. The
    // failure is sent last, when the stream is already released, so a listener can call start()
    // again from its slot.
    stop();
    Q_EMIT failed(AudioCaptureError::deviceLost());
}

} // namespace Quillora

#include "moc_PulseAudioInput.cpp"
