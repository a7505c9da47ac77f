/*
 * Turns interleaved device audio into 16 kHz mono 16-bit bytes with libsamplerate. Both public
 * overloads run through convertFrames(), which averages the channels, resamples, then clamps and
 * packs the result. The resampler's history lives in State between calls, so one converter must
 * serve a single stream, with its buffers in order. The vectors are kept there too, so their
 * memory is reused.
 */
#include "Audio/PCMConverter.h"

#include <samplerate.h>

#include <cmath>
#include <vector>

namespace Quillora {

struct PCMConverter::State {
    SRC_STATE *resampler = nullptr;
    std::vector<float> mono;
    std::vector<float> output;

    ~State()
    {
        if (resampler)
            src_delete(resampler);
    }
};

PCMConverter::PCMConverter(double sampleRate, int channels)
    : m_state(std::make_unique<State>())
    , m_sampleRate(sampleRate)
    , m_channels(channels)
{
    // Leaves the resampler null, which isValid() reports and convertFrames() checks before it
    // divides by the channel count.
    if (!(sampleRate > 0) || channels < 1)
        return;
    int error = 0;
    // Mixed down first, so the resampler works on one channel only.
    m_state->resampler = src_new(SRC_SINC_FASTEST, 1, &error);
    if (error != 0 && m_state->resampler) {
        src_delete(m_state->resampler);
        m_state->resampler = nullptr;
    }
}

// Defaulted here because unique_ptr needs the complete State to delete it, and the header merely
// declares that type.
PCMConverter::~PCMConverter() = default;
PCMConverter::PCMConverter(PCMConverter &&) noexcept = default;
PCMConverter &PCMConverter::operator=(PCMConverter &&) noexcept = default;

bool PCMConverter::isValid() const
{
    return m_state && m_state->resampler;
}

namespace {

template<typename Sample> float toFloat(Sample value)
{
    // 16-bit input is scaled to float range: -32768 becomes -1.0 and 32767 falls just short of
    // 1.0.
    if constexpr (std::is_same_v<Sample, float>)
        return value;
    else
        return static_cast<float>(value) / 32768.0F;
}

} // namespace

template<typename Sample>
QByteArray PCMConverter::convertFrames(std::span<const Sample> interleaved)
{
    State *state = m_state.get();
    const int channels = m_channels;
    if (!state || !state->resampler)
        return {};
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    if (frames == 0)
        return {};

    state->mono.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += toFloat(interleaved[f * static_cast<std::size_t>(channels) + c]);
        // The average stays within the range of the inputs, where a plain sum of loud channels
        // could pass 1.0.
        state->mono[f] = sum / static_cast<float>(channels);
    }

    const double ratio = targetSampleRate / m_sampleRate;
    // At 32000 Hz, 320 frames give 160 + 32 = 192. The spare room is for output held back from
    // earlier buffers; src_process runs once per buffer, so there is no second pass to collect a
    // remainder.
    const auto capacity
        = static_cast<std::size_t>(std::floor(ratio * static_cast<double>(frames))) + 32;
    state->output.resize(capacity);

    SRC_DATA data {};
    data.data_in = state->mono.data();
    data.input_frames = static_cast<long>(frames);
    data.data_out = state->output.data();
    data.output_frames = static_cast<long>(capacity);
    data.src_ratio = ratio;
    // Zero tells the resampler that more input follows, so it keeps the tail for the next call
    // instead of flushing it.
    data.end_of_input = 0;
    if (src_process(state->resampler, &data) != 0 || data.output_frames_gen <= 0)
        return {};

    QByteArray bytes(static_cast<qsizetype>(data.output_frames_gen) * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    for (long i = 0; i < data.output_frames_gen; ++i) {
        const float v = state->output[static_cast<std::size_t>(i)];
        qint16 sample = 0;
        // Resampling can overshoot full scale, and such a value would not fit in a qint16, so it
        // is clamped before rounding. For example, 0.25 gives 8191.75, stored as 8192.
        if (v >= 1.0F)
            sample = 32767;
        else if (v <= -1.0F)
            sample = -32768;
        else
            sample = static_cast<qint16>(std::lrint(v * 32767.0F));
        const auto u = static_cast<quint16>(sample);
        // Low byte first, written by hand so that the result is little-endian on any host.
        out[2 * i] = static_cast<unsigned char>(u & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    return bytes;
}

QByteArray PCMConverter::convertToPCM16Mono16k(std::span<const float> interleaved)
{
    return convertFrames(interleaved);
}

QByteArray PCMConverter::convertToPCM16Mono16k(std::span<const qint16> interleaved)
{
    return convertFrames(interleaved);
}

} // namespace Quillora
