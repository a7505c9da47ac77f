#pragma once

#include <QtCore/QByteArray>

#include <memory>
#include <span>

namespace Quillora {

// Converts a device's float frames into the one audio format of the system: signed 16-bit
// little-endian samples, mono, 16000 Hz, no header. The resampler keeps its state from one buffer
// to the next, so a stream converted buffer by buffer stays continuous.
class PCMConverter final {
public:
    static constexpr int targetSampleRate = 16000;
    static constexpr int targetChannels = 1;
    static constexpr int targetBytesPerSample = 2;

    // `sampleRate` above 0 and `channels` at least 1; anything else converts nothing.
    PCMConverter(double sampleRate, int channels);
    ~PCMConverter();
    PCMConverter(PCMConverter &&) noexcept;
    PCMConverter &operator=(PCMConverter &&) noexcept;

    double sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    bool isValid() const;

    // `interleaved` holds whole frames of `channels()` float samples each (a trailing partial
    // frame is ignored). Returns the 16-bit bytes produced for them, or empty data when there are
    // no frames, the conversion failed, or the resampler is still filling its window.
    QByteArray convertToPCM16Mono16k(std::span<const float> interleaved);

    // The same for signed 16-bit interleaved input (what most sound servers offer).
    QByteArray convertToPCM16Mono16k(std::span<const qint16> interleaved);

private:
    struct State;
    template<typename Sample> QByteArray convertFrames(std::span<const Sample> interleaved);

    std::unique_ptr<State> m_state;
    double m_sampleRate = 0;
    int m_channels = 0;
};

} // namespace Quillora
