#pragma once

#include <QtCore/QByteArray>

namespace Quillora {

enum class CueLoudness { faint, soft, normal };

// The two dictation chimes, made in memory: 70 ms of a swept sine at 44.1 kHz, mono, 16-bit, as a
// complete WAV file.
namespace CueSound {

inline constexpr int sampleRate = 44100;
inline constexpr int sampleCount = 3087;
inline constexpr float defaultVolume = 0.5F;

QByteArray wav(double fromHz, double toHz);
QByteArray rising(); // 620 Hz up to 880 Hz: the microphone opened
QByteArray falling(); // 880 Hz down to 620 Hz: the microphone closed
QByteArray failed(); // 440 Hz down to 330 Hz: the dictation failed

// The player volume for a loudness: half the loudness's gain.
float volume(CueLoudness loudness);

// Seconds between the rising and the falling chime of a preview.
inline constexpr double previewGap = 0.25;

} // namespace CueSound

} // namespace Quillora
