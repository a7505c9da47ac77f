#include "DesktopSession.h"
#include "linux/AudioInput/QtAudioInput.h"

#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <gtest/gtest.h>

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

} // namespace

TEST(Microphone, ATonePlayedIntoTheSoundServerArrivesAsSixteenKilohertzMonoAtItsLevel)
{
    QString why;
    Tests::DesktopSession &session = Tests::DesktopSession::sharedSound(&why);
    if (!why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    if (QStandardPaths::findExecutable(u"sox"_s).isEmpty())
        GTEST_SKIP() << "sox is not installed";
    // One second of 440 Hz at half scale, stereo at 48 kHz; no dither, so it is the same each run.
    const QString tone = session.home() + u"/tone.wav"_s;
    ASSERT_EQ(
        session.run(u"sox"_s,
                    { u"-D"_s, u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s,
                      tone, u"synth"_s, u"1.0"_s, u"sine"_s, u"440"_s, u"vol"_s, u"0.5"_s }),
        0);

    QtAudioInput microphone;
    QList<AudioDeviceFacts> devices;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        devices = microphone.devices();
        if (AudioInputDevices::device(devices, Tests::DesktopSession::microphoneSource()))
            break;
        Tests::processPendingEvents(1);
        QThread::msleep(50);
    }
    ASSERT_TRUE(AudioInputDevices::device(devices, Tests::DesktopSession::microphoneSource()))
        << "the test microphone is not listed";

    QByteArray captured;
    float loudest = 0;
    QStringList diagnostics;
    QObject::connect(&microphone, &AudioInput::chunk, [&](const QByteArray &pcm) {
        EXPECT_FALSE(pcm.isEmpty());
        EXPECT_EQ(pcm.size() % 2, 0);
        captured += pcm;
    });
    QObject::connect(&microphone, &AudioInput::level,
                     [&](float rms, double) { loudest = std::max(loudest, rms); });
    QObject::connect(&microphone, &AudioInput::diagnostic,
                     [&](const QString &line) { diagnostics << line; });

    // A stored microphone that is gone falls back to the default input, and says so.
    const auto error = microphone.start(u"unplugged-usb-mic"_s);
    ASSERT_FALSE(error) << error->description().toStdString();
    EXPECT_EQ(
        diagnostics,
        QStringList { u"mic · unplugged-usb-mic not connected · using the system default"_s });

    QProcess *player = session.spawn(u"paplay"_s, { tone });
    ASSERT_TRUE(player);
    deadline.setRemainingTime(10000);
    while (!deadline.hasExpired() && player->state() != QProcess::NotRunning) {
        Tests::processPendingEvents(1);
        QThread::msleep(5);
    }
    QDeadlineTimer tail(500);
    while (!tail.hasExpired()) {
        Tests::processPendingEvents(1);
        QThread::msleep(5);
    }
    EXPECT_EQ(player->exitCode(), 0);
    microphone.stop();

    // About one second at 16 kHz; an idle null sink sends nothing, so little more than the tone.
    const qsizetype samples = captured.size() / 2;
    EXPECT_GT(samples, 14000);
    EXPECT_LT(samples, 26000);
    // The tone's level, whatever silence surrounds it: a sine at half scale has RMS 0.5/√2.
    double best = 0;
    for (qsizetype at = 0; at + 4000 <= samples; at += 1000)
        best = std::max(best, rmsOf(captured, at, at + 4000));
    EXPECT_NEAR(best, 0.5 / std::sqrt(2.0), 0.04);
    EXPECT_NEAR(loudest, 0.5 / std::sqrt(2.0), 0.05);
}
