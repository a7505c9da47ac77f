// The microphone through a real sound server: each test starts its own PulseAudio with a null
// sink whose monitor is remapped into a source, so what is played into the sink is what the
// "microphone" hears.

#include "DesktopSession.h"
#include "linux/AudioInput/PulseAudioInput.h"

#include "support/RunTask.h"

#include <QtCore/QDateTime>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

double rmsOf(const QByteArray &pcm, qsizetype from, qsizetype to)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

double referenceNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

class Microphone : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QString why = session.startSoundServer(); !why.isEmpty())
            GTEST_SKIP() << "no sound server: " << why.toStdString();
        if (QStandardPaths::findExecutable(u"sox"_s).isEmpty())
            GTEST_SKIP() << "sox is not installed";
        QObject::connect(&microphone, &AudioInput::chunk,
                         [this](const QByteArray &pcm) { captured += pcm; });
        QObject::connect(&microphone, &AudioInput::level, [this](float rms, double time) {
            levels.append(rms);
            levelTimes.append(time);
        });
        QObject::connect(&microphone, &AudioInput::failed,
                         [this](const AudioCaptureError &error) { failures.append(error); });
    }

    // `seconds` of 440 Hz at half scale, stereo at 48 kHz; no dither, so the same each run.
    QString tone(double seconds = 1.0)
    {
        const QString path = session.home() + u"/tone.wav"_s;
        EXPECT_EQ(session.run(u"sox"_s,
                              { u"-D"_s, u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, u"-b"_s,
                                u"16"_s, path, u"synth"_s, QString::number(seconds), u"sine"_s,
                                u"440"_s, u"vol"_s, u"0.5"_s }),
                  0);
        return path;
    }

    // Plays a file into a sink and waits until it has been heard, with a short tail.
    void play(const QString &file, const QString &sink = u"quillora_test_sink"_s)
    {
        QProcess *player = session.spawn(u"paplay"_s, { u"-d"_s, sink, file });
        ASSERT_TRUE(player);
        Tests::processEventsUntil([player] { return player->state() == QProcess::NotRunning; });
        EXPECT_EQ(player->exitCode(), 0);
        QDeadlineTimer tail(400);
        Tests::processEventsUntil([&] { return tail.hasExpired(); });
    }

    // Runs a pactl command; its output.
    QByteArray pactl(const QStringList &arguments)
    {
        QByteArray output;
        EXPECT_EQ(session.run(u"pactl"_s, arguments, 5000, &output), 0)
            << arguments.join(u' ').toStdString();
        return output.trimmed();
    }

    Tests::DesktopSession session;
    PulseAudioInput microphone;
    QByteArray captured;
    // The level of the tone: the middle of the readings that are not silence. (A buffer's last
    // window may be a few samples long and read anything up to the tone's peak.)
    double toneLevel() const
    {
        QList<float> heard;
        for (float level : levels) {
            if (level > 0.05F)
                heard.append(level);
        }
        if (heard.isEmpty())
            return 0;
        std::sort(heard.begin(), heard.end());
        return heard[heard.size() / 2];
    }

    QList<float> levels;
    QList<double> levelTimes;
    QList<AudioCaptureError> failures;
};

} // namespace

TEST_F(Microphone, ATonePlayedIntoTheSoundServerArrivesAsSixteenKilohertzMonoAtItsLevel)
{
    const QString file = tone();
    ASSERT_TRUE(
        AudioInputDevices::device(microphone.devices(), Tests::DesktopSession::microphoneSource()))
        << "the test microphone is not listed";

    QStringList diagnostics;
    QObject::connect(&microphone, &AudioInput::diagnostic,
                     [&](const QString &line) { diagnostics << line; });
    // A stored microphone that is gone falls back to the default input, and says so.
    const auto error = microphone.start(u"unplugged-usb-mic"_s);
    ASSERT_FALSE(error) << error->description().toStdString();
    EXPECT_EQ(
        diagnostics,
        QStringList { u"mic · unplugged-usb-mic not connected · using the system default"_s });
    const double before = referenceNow();
    play(file);
    const double after = referenceNow();
    microphone.stop();

    // About one second at 16 kHz; an idle null sink sends nothing, so little more than the tone.
    const qsizetype samples = captured.size() / 2;
    EXPECT_EQ(captured.size() % 2, 0);
    EXPECT_GT(samples, 14000);
    EXPECT_LT(samples, 26000);
    // The tone's level, whatever silence surrounds it: a sine at half scale has RMS 0.5/√2.
    double best = 0;
    for (qsizetype at = 0; at + 4000 <= samples; at += 1000)
        best = std::max(best, rmsOf(captured, at, at + 4000));
    EXPECT_NEAR(best, 0.5 / std::sqrt(2.0), 0.04);
    EXPECT_NEAR(toneLevel(), 0.5 / std::sqrt(2.0), 0.05);
    // Readings are timed on the pill's clock (seconds since 2001), while the tone played.
    ASSERT_FALSE(levelTimes.isEmpty());
    EXPECT_GT(levelTimes.first(), before - 0.5);
    EXPECT_LT(levelTimes.last(), after + 0.5);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(Microphone, TheDefaultInputFollowsTheSoundServersDefault)
{
    // A second microphone, made the server's default after this input was made.
    pactl({ u"load-module"_s, u"module-null-sink"_s, u"sink_name=second_sink"_s });
    pactl({ u"load-module"_s, u"module-remap-source"_s, u"master=second_sink.monitor"_s,
            u"source_name=second_mic"_s });
    ASSERT_TRUE(microphone.start(std::nullopt) == std::nullopt);
    EXPECT_EQ(microphone.currentSource(), Tests::DesktopSession::microphoneSource());
    microphone.stop();

    pactl({ u"set-default-source"_s, u"second_mic"_s });
    const auto defaultDevice = AudioInputDevices::systemDefault(microphone.devices());
    ASSERT_TRUE(defaultDevice);
    EXPECT_EQ(defaultDevice->uid, u"second_mic"_s);

    ASSERT_TRUE(microphone.start(std::nullopt) == std::nullopt);
    EXPECT_EQ(microphone.currentSource(), u"second_mic"_s);
    // What the second microphone hears is what is captured.
    play(tone(), u"second_sink"_s);
    microphone.stop();
    EXPECT_NEAR(toneLevel(), 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(Microphone, AMicrophoneThatGoesAwayMidCaptureEndsItAndKeepsWhatItHeard)
{
    const QByteArray module
        = pactl({ u"load-module"_s, u"module-remap-source"_s,
                  u"master=quillora_test_sink.monitor"_s, u"source_name=usb_mic"_s });
    ASSERT_FALSE(module.isEmpty());
    ASSERT_TRUE(microphone.start(u"usb_mic"_s) == std::nullopt);
    EXPECT_EQ(microphone.currentSource(), u"usb_mic"_s);
    play(tone(0.5));
    const qsizetype heard = captured.size();
    EXPECT_GT(heard, 6000);

    // Unplugged: the capture ends with the device lost, and never moves to another microphone.
    pactl({ u"unload-module"_s, QString::fromUtf8(module) });
    ASSERT_TRUE(Tests::processEventsUntil([this] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QList<AudioCaptureError> { AudioCaptureError::deviceLost() });
    EXPECT_FALSE(microphone.isRunning());
    EXPECT_GE(captured.size(), heard);
    EXPECT_FALSE(AudioInputDevices::device(microphone.devices(), u"usb_mic"_s));
}

TEST_F(Microphone, ASoundServerThatRestartsServesTheNextCapture)
{
    ASSERT_TRUE(microphone.start(std::nullopt) == std::nullopt);
    session.stopSoundServer();
    // The capture that ran ends; nothing can start while the server is away.
    ASSERT_TRUE(Tests::processEventsUntil([this] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures.first(), AudioCaptureError::deviceLost());
    EXPECT_FALSE(microphone.availability().available);
    EXPECT_TRUE(microphone.start(std::nullopt).has_value());

    ASSERT_EQ(session.startSoundServer(), QString());
    EXPECT_TRUE(microphone.availability().available);
    ASSERT_TRUE(microphone.start(std::nullopt) == std::nullopt);
    play(tone(0.5));
    microphone.stop();
    EXPECT_NEAR(toneLevel(), 0.5 / std::sqrt(2.0), 0.05);
}
