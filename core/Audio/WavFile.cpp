/*
 * Builds a WAV file in memory by writing the header fields in their fixed order and then the
 * samples unchanged. The helpers fix the byte order, so the header does not depend on the host.
 */
#include "Audio/WavFile.h"

#include <QtCore/QtEndian>

namespace Quillora::WavFile {

namespace {

void appendLE32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void appendLE16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

} // namespace

QByteArray encode(const QByteArray &pcm16, quint32 sampleRate, quint16 channels)
{
    QByteArray file;
    file.reserve(headerBytes + pcm16.size());
    const quint32 dataBytes = quint32(pcm16.size());
    file.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 6174 data bytes give 6210, in a file of
    // 6218.
    appendLE32(file, dataBytes + 36);
    file.append("WAVE", 4);
    file.append("fmt ", 4);
    appendLE32(file, 16);
    appendLE16(file, 1);
    appendLE16(file, channels);
    appendLE32(file, sampleRate);
    appendLE32(file, sampleRate * channels * 2);
    appendLE16(file, quint16(channels * 2));
    appendLE16(file, 16);
    file.append("data", 4);
    appendLE32(file, dataBytes);
    file.append(pcm16);
    return file;
}

} // namespace Quillora::WavFile
