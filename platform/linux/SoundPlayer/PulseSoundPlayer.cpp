/*
 * Plays WAV data on PulseAudio streams, one for each sound. play() parses the file, creates a
 * stream and returns at once; when the stream becomes ready, Playing::onStateChanged writes the
 * samples on the loop's thread and asks for a drain, whose end marks the sound finished. Finished
 * entries stay in m_playing until forgetFinished() releases them at the next play() or playing().
 * releaseAll() lets go of the rest before a reconnect and on destruction. The connection's lock
 * guards the streams and the list between the two threads.
 */
#include "PulseSoundPlayer.h"

#include <QtCore/QtEndian>

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <algorithm>
#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr pa_usec_t leadIn = 100 * PA_USEC_PER_MSEC;

struct Sound {
    pa_sample_spec spec;
    QByteArray samples;
};

// The samples and format of a RIFF/WAVE file of 16-bit integer samples; none for anything else.
std::optional<Sound> readWav(const QByteArray &wav)
{
    // The header is 12 bytes: "RIFF", a size that is not checked here, and "WAVE".
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(wav.constData());
    std::optional<pa_sample_spec> spec;
    qsizetype at = 12;
    // A chunk starts with a four-letter id and a little-endian 32-bit size, so 8 bytes must remain
    // for another one.
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes + at + 4);
        const qsizetype body = at + 8;
        if (size < 0 || body + size > wav.size())
            return std::nullopt;
        // The fields read below end at byte 16 of the chunk; longer fmt chunks are accepted and
        // their extra bytes ignored.
        if (id == "fmt " && size >= 16) {
            const quint16 format = qFromLittleEndian<quint16>(bytes + body);
            const quint16 channels = qFromLittleEndian<quint16>(bytes + body + 2);
            const quint32 rate = qFromLittleEndian<quint32>(bytes + body + 4);
            const quint16 bits = qFromLittleEndian<quint16>(bytes + body + 14);
            if (format != 1 || bits != 16)
                return std::nullopt;
            pa_sample_spec made;
            made.format = PA_SAMPLE_S16LE;
            made.rate = rate;
            made.channels = static_cast<uint8_t>(channels);
            if (!pa_sample_spec_valid(&made))
                return std::nullopt;
            spec = made;
        } else if (id == "data") {
            // The format has to come before the samples; a data chunk without one, or an empty
            // one, rejects the file.
            if (!spec || size == 0)
                return std::nullopt;
            return Sound { *spec, wav.mid(body, size) };
        }
        // Chunks are padded to an even length: one with its body at 20 and a size of 17 is
        // followed by the next at 38.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

} // namespace

// One sound on its way to the speakers. Its callbacks run on the server's thread, lock held.
struct PulseSoundPlayer::Playing {
    // The whole file is kept so that play() can recognise the same sound by comparing bytes.
    QByteArray wav;
    QByteArray samples;
    pa_stream *stream = nullptr;
    // Makes sure the samples go out once, even if the ready state is reported again.
    bool written = false;
    // Says that the stream can be released. The callbacks set it, and so does play() when it cuts
    // a sound short.
    std::atomic<bool> finished = false;

    static void onStateChanged(pa_stream *stream, void *data)
    {
        auto *playing = static_cast<Playing *>(data);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY && !playing->written) {
            playing->written = true;
            // All of it at once, then drained: draining plays a stream out even when it is
            // shorter than the server's usual pre-buffer.
            pa_stream_write(stream, playing->samples.constData(),
                            static_cast<size_t>(playing->samples.size()), nullptr, 0,
                            PA_SEEK_RELATIVE);
            // Starts playback without waiting for the pre-buffer to fill. Dropping the reference
            // does not cancel the operation; it only means nobody here waits for it.
            if (pa_operation *trigger = pa_stream_trigger(stream, nullptr, nullptr))
                pa_operation_unref(trigger);
            pa_operation *drain = pa_stream_drain(
                stream,
                [](pa_stream *s, int, void *d) {
                    static_cast<Playing *>(d)->finished = true;
                    pa_stream_disconnect(s);
                },
                playing);
            if (drain)
                pa_operation_unref(drain);
            else
                playing->finished = true;
        } else if (!PA_STREAM_IS_GOOD(state)) {
            // Reached when the stream fails or is terminated, for instance with the connection, in
            // which case the drain may never report back.
            playing->finished = true;
        }
    }
};

PulseSoundPlayer::PulseSoundPlayer()
    : m_connection("Quillora")
{
}

PulseSoundPlayer::~PulseSoundPlayer()
{
    // Playing holds a raw stream pointer and does not release it itself, so this has to happen
    // while m_connection still exists.
    releaseAll();
}

bool PulseSoundPlayer::connect() const
{
    if (m_connection.isReady())
        return true;
    // The streams belong to the connection that went away.
    releaseAll();
    // open() discards the old context, which is why the streams had to be released before it.
    return m_connection.open();
}

void PulseSoundPlayer::releaseAll() const
{
    Internal::PulseConnection::Lock lock(m_connection);
    for (const auto &playing : m_playing) {
        // Cleared before disconnecting, since the disconnect changes the state and the callback
        // would use a Playing that is about to be destroyed.
        pa_stream_set_state_callback(playing->stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(playing->stream)))
            pa_stream_disconnect(playing->stream);
        pa_stream_unref(playing->stream);
    }
    m_playing.clear();
}

void PulseSoundPlayer::forgetFinished() const
{
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        Playing &playing = **it;
        // The stream's own state is checked as well as the flag, so a dead stream is dropped
        // whichever of the two shows it first.
        if (!playing.finished && PA_STREAM_IS_GOOD(pa_stream_get_state(playing.stream))) {
            ++it;
            continue;
        }
        pa_stream_set_state_callback(playing.stream, nullptr, nullptr);
        pa_stream_unref(playing.stream);
        it = m_playing.erase(it);
    }
}

int PulseSoundPlayer::playing() const
{
    Internal::PulseConnection::Lock lock(m_connection);
    forgetFinished();
    return static_cast<int>(m_playing.size());
}

Availability PulseSoundPlayer::availability() const
{
    if (!connect())
        return Availability::no(u"The sound server cannot be reached."_s);
    // Called without holding the lock here, as defaults() takes it itself.
    const auto defaults = m_connection.defaults();
    if (!defaults || defaults->sink.isEmpty())
        return Availability::no(u"No audio output device is available."_s);
    return Availability::yes();
}

ActionResult PulseSoundPlayer::play(const QByteArray &wav, float volume)
{
    // Parsed first, so unusable data fails without contacting the server.
    std::optional<Sound> sound = readWav(wav);
    if (!sound)
        return ActionResult::failed;
    if (!connect())
        return ActionResult::failed;

    Internal::PulseConnection::Lock lock(m_connection);
    forgetFinished();
    // The same sound started again while it still plays starts from the beginning.
    for (const auto &earlier : m_playing) {
        if (earlier->wav == wav && !earlier->finished) {
            // Only marked and disconnected here; the entry is released by a later
            // forgetFinished().
            earlier->finished = true;
            pa_stream_disconnect(earlier->stream);
        }
    }

    auto playing = std::make_unique<Playing>();
    playing->wav = wav;
    // A moment of silence leads the sound in: an output that was idle takes a few tens of
    // milliseconds to pick a new stream up, and a chime's loudest part is its very beginning.
    const size_t lead = pa_usec_to_bytes(leadIn, &sound->spec);
    // At 44100 Hz in 16-bit stereo, 100 ms is 4410 frames of 4 bytes, so 17640 zero bytes go in
    // front; zero is silence in signed samples.
    playing->samples = QByteArray(static_cast<qsizetype>(lead), '\0') + sound->samples;
    playing->stream = pa_stream_new(m_connection.context(), "Cue", &sound->spec, nullptr);
    if (!playing->stream)
        return ActionResult::retry;
    pa_cvolume volumes;
    // Volumes outside 0 to 1 are clamped, so 1.5 plays as 1.0, and the linear factor is converted
    // to PulseAudio's own volume scale.
    pa_cvolume_set(&volumes, sound->spec.channels,
                   pa_sw_volume_from_linear(std::clamp(double(volume), 0.0, 1.0)));
    // The callback keeps this raw pointer. It stays valid after the move into m_playing, because
    // the object itself does not move.
    pa_stream_set_state_callback(playing->stream, &Playing::onStateChanged, playing.get());
    if (pa_stream_connect_playback(playing->stream, nullptr, nullptr, PA_STREAM_NOFLAGS, &volumes,
                                   nullptr)
        < 0) {
        pa_stream_set_state_callback(playing->stream, nullptr, nullptr);
        pa_stream_unref(playing->stream);
        return ActionResult::retry;
    }
    // The stream can become ready only once the lock is released, so the entry is in the list
    // before its samples are written.
    m_playing.push_back(std::move(playing));
    return ActionResult::ok;
}

} // namespace Quillora
