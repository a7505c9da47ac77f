#pragma once

#include <QtCore/QByteArray>

namespace Quillora::WavFile {

// Size of the canonical header written in front of the samples.
inline constexpr int headerBytes = 44;

// A canonical RIFF/WAVE file (PCM format, 16-bit samples) around `pcm16`, little-endian
// interleaved samples as recorded.
QByteArray encode(const QByteArray &pcm16, quint32 sampleRate, quint16 channels);

} // namespace Quillora::WavFile
