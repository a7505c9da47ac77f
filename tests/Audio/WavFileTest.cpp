/*
 * Encodes PCM into WAV bytes and checks the header by reading its fields back at fixed offsets, so
 * the expectations do not lean on the encoder's own layout code. One test pins a complete mono
 * header, the other recomputes the size and rate fields from each row's format.
 */
#include "Audio/WavFile.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 le16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

} // namespace

TEST(WavFile, CanonicalHeaderBeforeThePcm)
{
    const QByteArray pcm(32000, '\x01');
    const QByteArray wav = WavFile::encode(pcm, 16000, 1);
    // 32000 bytes of PCM follow a 44-byte header. The RIFF size at offset 4 leaves out the first 8
    // bytes, hence 32036.
    ASSERT_EQ(wav.size(), 32044);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(le32(wav, 4), 32036u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1);
    EXPECT_EQ(le16(wav, 22), 1);
    EXPECT_EQ(le32(wav, 24), 16000u);
    EXPECT_EQ(le32(wav, 28), 32000u);
    EXPECT_EQ(le16(wav, 32), 2);
    EXPECT_EQ(le16(wav, 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(le32(wav, 40), 32000u);
    EXPECT_EQ(wav.mid(44), pcm);
}

// The sizes and rates follow the format: a stereo file at another rate, and an empty recording
// (a header alone, still a valid file).
TEST(WavFile, SizesAndRatesFollowTheFormat)
{
    const struct {
        const char *name;
        // 4 * 441 is 441 stereo frames of two 2-byte samples. At 44100 Hz the byte rate becomes
        // 44100 * 2 * 2 = 176400.
        qsizetype pcmBytes;
        quint32 rate;
        quint16 channels;
    } cases[] = {
        { "stereo 44.1 kHz", 4 * 441, 44100, 2 },
        { "empty", 0, 16000, 1 },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray wav
            = WavFile::encode(QByteArray(row.pcmBytes, '\x7f'), row.rate, row.channels);
        ASSERT_EQ(wav.size(), WavFile::headerBytes + row.pcmBytes);
        EXPECT_EQ(le32(wav, 4), quint32(36 + row.pcmBytes));
        EXPECT_EQ(le16(wav, 22), row.channels);
        EXPECT_EQ(le32(wav, 24), row.rate);
        EXPECT_EQ(le32(wav, 28), row.rate * row.channels * 2);
        EXPECT_EQ(le16(wav, 32), row.channels * 2);
        EXPECT_EQ(le32(wav, 40), quint32(row.pcmBytes));
    }
}
