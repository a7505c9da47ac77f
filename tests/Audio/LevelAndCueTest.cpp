/*
 * Checks the level readings, the cue chimes and the choice of input device on made-up samples and
 * device lists. The level tests call one LevelSubdivision several times, because the times it
 * gives depend on the readings before. The chime tests read the WAV bytes at fixed offsets, with
 * the samples starting after a 44-byte header. The device tests pass the device facts in, and
 * resolve reports a fallback through a sink that the test collects.
 */
#include "Audio/CueSound.h"
#include "Audio/InputDevices.h"
#include "Audio/LevelSubdivision.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(LevelSubdivision, WindowsOf800FramesWithStrictlyIncreasingTimes)
{
    LevelSubdivision levels;
    std::vector<float> samples(2000, 0.5F);
    const auto first = levels.readings(samples, 10.0, 48000);
    ASSERT_EQ(first.size(), 3u); // 800 + 800 + 400
    EXPECT_DOUBLE_EQ(first[0].rms, 0.5);
    EXPECT_DOUBLE_EQ(first[0].time, 10.0);
    // A window's time is the buffer's time plus its first frame over the rate, so the second lies
    // 800 / 48000 s, about 16.7 ms, after the first.
    EXPECT_DOUBLE_EQ(first[1].time, 10.0 + 800 / 48000.0);
    // The short last window is averaged over its own 400 frames; dividing by 800 would give about
    // 0.354.
    EXPECT_DOUBLE_EQ(first[2].rms, 0.5);

    // The same buffer time again: readings are pushed just past the last one.
    const auto again = levels.readings(std::vector<float>(10, 0.0F), 10.0, 48000);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_DOUBLE_EQ(again[0].rms, 0.0);
    EXPECT_NEAR(again[0].time, first[2].time + LevelSubdivision::minimumSpacing, 1e-12);
}

TEST(LevelSubdivision, EdgeRatesAndWindows)
{
    LevelSubdivision levels;
    EXPECT_TRUE(levels.readings({}, 1.0, 48000).empty());
    EXPECT_TRUE(levels.readings(std::vector<float>(5, 1.0F), 1.0, 48000, 0).empty());
    // With a rate of 0 there is still one reading, at the buffer's own time: the root of (9 + 16)
    // / 2.
    const auto whole = levels.readings(std::vector<float> { 3.0F, 4.0F }, 2.0, 0);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].rms, std::sqrt(12.5));
    EXPECT_DOUBLE_EQ(whole[0].time, 2.0);
}

TEST(CueSound, ChimesAreSeventyMillisecondsOfQuietSweptSine)
{
    for (const QByteArray &wav : { CueSound::rising(), CueSound::falling() }) {
        // 70 ms at 44100 Hz is 3087 samples, so 6174 bytes of data and 44 of header. It is
        // asserted because the fixed offsets below would run past a shorter array.
        ASSERT_EQ(wav.size(), 6218);
        EXPECT_EQ(wav.left(4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes: 6218 − 8.
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 6210u);
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 44100u);
        EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16u);
        EXPECT_EQ(wav.mid(36, 4), "data");
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 6174u);
        const auto *samples = reinterpret_cast<const qint16 *>(wav.constData() + 44);
        EXPECT_EQ(qFromLittleEndian(samples[0]), 0);
        int peak = 0;
        for (int i = 0; i < CueSound::sampleCount; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian(samples[i]))));
        EXPECT_GT(peak, 4000);
        // 4530 is about 0.138 of full scale, which keeps the chime quiet.
        EXPECT_LE(peak, 4530);
    }
}

TEST(CueSound, SweepEndsAtTheTargetFrequency)
{
    // Count zero crossings over the last 10 ms of each chime.
    auto endFrequency = [](const QByteArray &wav) {
        const auto *samples = reinterpret_cast<const qint16 *>(wav.constData() + 44);
        // 882 samples are 20 ms at 44100 Hz.
        const int window = 441 * 2;
        int crossings = 0;
        for (int i = CueSound::sampleCount - window; i < CueSound::sampleCount - 1; ++i) {
            const int a = qFromLittleEndian(samples[i]);
            const int b = qFromLittleEndian(samples[i + 1]);
            if ((a < 0) != (b < 0))
                ++crossings;
        }
        // A sine crosses zero twice a cycle, so each crossing counts for 25 Hz here: 35 crossings
        // give 875 Hz.
        return crossings / 2.0 / (window / 44100.0);
    };
    // The tolerance spans about two crossings, and also covers the sweep still moving within the
    // window.
    EXPECT_NEAR(endFrequency(CueSound::rising()), 870, 60);
    EXPECT_NEAR(endFrequency(CueSound::falling()), 630, 60);
}

TEST(CueSound, LoudnessVolumes)
{
    EXPECT_FLOAT_EQ(CueSound::volume(CueLoudness::faint), 0.15F);
    EXPECT_FLOAT_EQ(CueSound::volume(CueLoudness::soft), 0.275F);
    EXPECT_FLOAT_EQ(CueSound::volume(CueLoudness::normal), 0.5F);
}

TEST(AudioInputDevices, ListsOnlyRecordingDevicesWithAName)
{
    const QList<AudioDeviceFacts> facts {
        { u"out"_s, u"Speakers"_s, 0, false },
        { u"mic"_s, u"Built-in microphone"_s, 1, true },
        { u"noname"_s, QString(), 2, false },
        { u"USB"_s, u"USB headset"_s, 2, false },
    };
    // The speakers drop out for their 0 and the third device for its empty name; the rest keep
    // their order.
    EXPECT_EQ(AudioInputDevices::all(facts),
              (QList<AudioInputDevice> { { u"mic"_s, u"Built-in microphone"_s },
                                         { u"USB"_s, u"USB headset"_s } }));
    EXPECT_FALSE(AudioInputDevices::device(facts, u"usb"_s)); // case matters
    EXPECT_TRUE(AudioInputDevices::all({}).isEmpty());
    EXPECT_FALSE(AudioInputDevices::systemDefault({}));

    QStringList log;
    auto sink = [&](const QString &line) { log << line; };
    EXPECT_EQ(AudioInputDevices::resolve(facts, u"USB"_s, sink)->uid, u"USB"_s);
    EXPECT_TRUE(log.isEmpty());
    // An unknown uid falls back to the device flagged true and logs one line.
    EXPECT_EQ(AudioInputDevices::resolve(facts, u"gone"_s, sink)->uid, u"mic"_s);
    EXPECT_EQ(log, QStringList { u"mic · gone not connected · using the system default"_s });
    EXPECT_FALSE(AudioInputDevices::resolve({ facts[0] }, std::nullopt, sink));
    EXPECT_EQ(AudioCaptureError::noInputDevice().description(),
              u"No audio input device is available."_s);
    EXPECT_EQ(AudioCaptureError::backend(u"start"_s, -3).description(),
              u"Audio input failed at start (-3)."_s);
}
