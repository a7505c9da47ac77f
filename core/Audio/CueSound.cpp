/*
 * Synthesises short sine sweeps in memory and returns them as complete WAV bytes. The three cues
 * are just frequency pairs handed to wav(), which computes the samples and lets WavFile::encode
 * put the header in front. Nothing is cached, so each call renders its sound afresh.
 */
#include "Audio/CueSound.h"
#include "Audio/WavFile.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <numbers>

namespace Quillora::CueSound {

QByteArray wav(double fromHz, double toHz)
{
    constexpr int n = sampleCount;
    constexpr int fade = 264;
    QByteArray pcm;
    pcm.reserve(2 * n);

    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        double envelope = 0.18 * std::exp(-3.2 * u);
        // Raised-cosine fades of about 6 ms at both ends keep the cue from clicking; at i = 0 the
        // factor is exactly 0.
        if (i <= fade - 1)
            envelope *= (1 - std::cos(std::numbers::pi * i / fade)) / 2;
        if (i >= n - fade + 1)
            envelope *= (1 - std::cos(std::numbers::pi * (n - i) / fade)) / 2;
        const double frequency = fromHz + (toHz - fromHz) * u;
        // Summing the phase makes the pitch arrive at toHz; the sine of frequency times elapsed
        // time would sweep twice as far.
        phase += 2 * std::numbers::pi * frequency / sampleRate;
        const double v = std::sin(phase) * envelope;
        const auto sample = v >= 1 ? qint16(32767) : static_cast<qint16>(std::max(v, -1.0) * 32767);
        char raw[2];
        qToLittleEndian(sample, raw);
        pcm.append(raw, 2);
    }
    return WavFile::encode(pcm, sampleRate, 1);
}

QByteArray rising()
{
    return wav(620, 880);
}
QByteArray falling()
{
    return wav(880, 620);
}

QByteArray failed()
{
    return wav(440, 330);
}

float volume(CueLoudness loudness)
{
    switch (loudness) {
    case CueLoudness::faint:
        return 0.15F;
    case CueLoudness::soft:
        return 0.275F;
    case CueLoudness::normal:
        break;
    }
    return 0.5F;
}

} // namespace Quillora::CueSound
