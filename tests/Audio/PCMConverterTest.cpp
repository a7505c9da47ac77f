/*
 * Feeds synthetic buffers to PCMConverter and checks the bytes that come out: 16-bit little-endian
 * mono at 16 kHz. The helpers make a stereo tone, decode the bytes to samples and measure their
 * level. A converter carries resampler state from one buffer to the next, so the tests send
 * several buffers through the same object and judge the joined output.
 */
#include "Audio/PCMConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Quillora;

namespace {

std::vector<qint16> samplesOf(const QByteArray &bytes)
{
    // An odd last byte would be dropped here, so the tone test checks for an even size separately.
    std::vector<qint16> out(static_cast<std::size_t>(bytes.size() / 2));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Going through unsigned char keeps a low byte of 0x80 or more from sign-extending over
        // the high byte: FF 7F gives 32767.
        const auto lo = static_cast<unsigned char>(bytes[static_cast<qsizetype>(2 * i)]);
        const auto hi = static_cast<unsigned char>(bytes[static_cast<qsizetype>(2 * i + 1)]);
        out[i] = static_cast<qint16>(lo | (hi << 8));
    }
    return out;
}

double rms(const std::vector<qint16> &samples, std::size_t skip = 0)
{
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = skip; i < samples.size(); ++i, ++count)
        sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    // Skipping past the end leaves no samples, and the result is 0 rather than a division by zero.
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

// A stereo 48 kHz stream of a 440 Hz tone at amplitude 0.5 in one channel and silence in the
// other, delivered in device-sized buffers.
std::vector<float> stereoTone(int frames, int offset)
{
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        // The offset carries the sine's phase on from the previous buffer; restarting at 0 would
        // put a jump at each join and disturb the level.
        out[static_cast<std::size_t>(2 * f)] = 0.5F
            * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * (f + offset) / 48000.0));
        out[static_cast<std::size_t>(2 * f + 1)] = 0;
    }
    return out;
}

} // namespace

TEST(PCMConverter, StereoFloatAt48kBecomesMono16kOfAThirdTheFramesAndKeepsTheLevel)
{
    PCMConverter converter(48000, 2);
    ASSERT_TRUE(converter.isValid());
    QByteArray all;
    int offset = 0;
    for (int buffer = 0; buffer < 50; ++buffer) {
        const int frames = buffer % 2 ? 512 : 448; // buffers vary in size, like a real device's
        const auto input = stereoTone(frames, offset);
        // Ends as the total frame count, 25 × 448 + 25 × 512 = 24000, which the length check
        // divides by 3.
        offset += frames;
        all += converter.convertToPCM16Mono16k(input);
    }
    EXPECT_EQ(all.size() % 2, 0);
    const auto samples = samplesOf(all);
    // 24,000 frames at 48 kHz are 8,000 at 16 kHz; the resampler holds back only its short window.
    EXPECT_NEAR(static_cast<double>(samples.size()), offset / 3.0, 64);
    // One channel at 0.5 mixed with silence is a sine of amplitude 0.25: RMS 0.25/√2.
    EXPECT_NEAR(rms(samples, 200), 0.25 / std::sqrt(2.0), 0.01);
}

TEST(PCMConverter, SilenceGivesZeroSamplesAndEmptyInputGivesNothing)
{
    PCMConverter converter(44100, 1);
    EXPECT_TRUE(converter.convertToPCM16Mono16k(std::span<const float>()).isEmpty());
    QByteArray all;
    for (int i = 0; i < 10; ++i)
        all += converter.convertToPCM16Mono16k(std::vector<float>(441, 0.0F));
    // Without this the loop below would pass on no samples at all.
    ASSERT_FALSE(all.isEmpty());
    for (qint16 s : samplesOf(all))
        EXPECT_EQ(s, 0);
}

TEST(PCMConverter, ClipsOutOfRangeSamplesAndAcceptsInt16Input)
{
    PCMConverter loud(16000, 1);
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += loud.convertToPCM16Mono16k(std::vector<float>(320, 4.0F));
    const auto samples = samplesOf(out);
    ASSERT_FALSE(samples.empty());
    // 4.0 is far over full scale and must stop at the largest 16-bit value, not wrap round.
    EXPECT_EQ(samples.back(), 32767);

    PCMConverter ints(16000, 2);
    // 640 values are 320 stereo frames, both channels at half scale.
    std::vector<qint16> input(640, 16384);
    QByteArray converted;
    for (int i = 0; i < 4; ++i)
        converted += ints.convertToPCM16Mono16k(input);
    const auto back = samplesOf(converted);
    ASSERT_FALSE(back.empty());
    // Averaging two channels at 0.5 keeps 0.5, about 16383; adding them would reach full scale.
    // The margin of 4 leaves room for rounding.
    EXPECT_NEAR(back.back(), 16383, 4);
}

TEST(PCMConverter, AFormatWithoutRateOrChannelsConvertsNothing)
{
    // Each pair lacks just one of the two, so either alone must make the converter invalid; the
    // input has samples, so an empty result comes from the format.
    for (auto [rate, channels] : { std::pair { 0.0, 1 }, std::pair { 48000.0, 0 } }) {
        PCMConverter converter(rate, channels);
        EXPECT_FALSE(converter.isValid());
        EXPECT_TRUE(converter.convertToPCM16Mono16k(std::vector<float>(480, 0.1F)).isEmpty());
    }
}
