// The dictation chimes as a listener hears them: what the sound server's output plays is
// recorded from the null sink's monitor with parec, and the chimes must be in it, at their volume
// and length.

#include "DesktopSession.h"
#include "linux/SoundPlayer/PulseSoundPlayer.h"

#include "Audio/CueSound.h"
#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr int recordRate = 44100;

// A stretch of the recording louder than the silence around it.
struct Burst {
    qsizetype first = 0;
    qsizetype last = 0;
    double peak = 0;
    // Zero crossings in the first and in the second half: a rising sweep crosses more often late.
    int earlyCrossings = 0;
    int lateCrossings = 0;

    double milliseconds() const { return double(last - first + 1) * 1000.0 / recordRate; }
};

// Samples above 1 % of full scale belong to a burst; 50 ms of quiet ends it.
QList<Burst> burstsIn(const QByteArray &pcm)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const qsizetype quietGap = recordRate / 20;
    QList<Burst> bursts;
    std::optional<Burst> open;
    for (qsizetype i = 0; i < count; ++i) {
        const double value = std::abs(samples[i] / 32768.0);
        if (value < 0.01)
            continue;
        if (open && i - open->last > quietGap) {
            bursts.append(*open);
            open.reset();
        }
        if (!open)
            open = Burst { i, i, 0, 0, 0 };
        open->last = i;
        open->peak = std::max(open->peak, value);
    }
    if (open)
        bursts.append(*open);
    for (Burst &burst : bursts) {
        const qsizetype middle = (burst.first + burst.last) / 2;
        for (qsizetype i = burst.first + 1; i <= burst.last; ++i) {
            if ((samples[i - 1] < 0) != (samples[i] < 0))
                ++(i < middle ? burst.earlyCrossings : burst.lateCrossings);
        }
    }
    return bursts;
}

} // namespace

TEST(Cues, BothChimesAreHeardOnTheOutputAtTheirVolumeAndLength)
{
    Tests::DesktopSession session;
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    if (QStandardPaths::findExecutable(u"parec"_s).isEmpty())
        GTEST_SKIP() << "parec is not installed";

    // Everything the output plays, as one channel of 16-bit samples.
    QProcess *recorder
        = session.spawn(u"parec"_s,
                        { u"-d"_s, u"quillora_test_sink.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                          u"--rate=44100"_s, u"--channels=1"_s, u"--latency-msec=20"_s });
    ASSERT_TRUE(recorder);
    QByteArray recorded;
    // Records until `done` holds (the server may take a while on a busy machine).
    const auto listenUntil = [&](const std::function<bool()> &done) {
        return Tests::processEventsUntil(
            [&] {
                recorder->waitForReadyRead(5);
                recorded += recorder->readAllStandardOutput();
                return done();
            },
            std::chrono::seconds(20));
    };
    const auto listenFor = [&](int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        listenUntil([&] { return deadline.hasExpired(); });
    };
    ASSERT_TRUE(listenUntil([&] { return !recorded.isEmpty(); })) << "the monitor sends nothing";

    PulseSoundPlayer player;
    ASSERT_TRUE(player.availability().available) << player.availability().reason.toStdString();
    const float volume = CueSound::volume(CueLoudness::normal);
    // Each chime is played out (its stream drained and let go) before the next.
    EXPECT_EQ(player.play(CueSound::rising(), volume), ActionResult::ok);
    EXPECT_TRUE(listenUntil([&] { return player.playing() == 0; }));
    listenFor(200);
    EXPECT_EQ(player.play(CueSound::falling(), volume), ActionResult::ok);
    EXPECT_TRUE(listenUntil([&] { return player.playing() == 0; }));
    listenFor(300);

    const QList<Burst> bursts = burstsIn(recorded);
    ASSERT_EQ(bursts.size(), 2) << "recorded " << recorded.size() / 2 << " samples";
    for (const Burst &burst : bursts) {
        SCOPED_TRACE(burst.first);
        // 70 ms, less the faint ends of its fades.
        EXPECT_GT(burst.milliseconds(), 45);
        EXPECT_LT(burst.milliseconds(), 80);
        // The chime peaks near 0.138 of full scale; at half volume, near 0.069.
        EXPECT_NEAR(burst.peak, 0.138 * volume, 0.015);
    }
    // Rising, then falling.
    EXPECT_GT(bursts[0].lateCrossings, bursts[0].earlyCrossings);
    EXPECT_LT(bursts[1].lateCrossings, bursts[1].earlyCrossings);
}

TEST(Cues, ASoundServerStartedAfterThePlayerIsUsedForTheNextChime)
{
    Tests::DesktopSession session;
    session.pointAtSoundServer();
    PulseSoundPlayer player;
    EXPECT_FALSE(player.availability().available);
    EXPECT_EQ(player.play(CueSound::rising(), 0.5F), ActionResult::failed);
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    EXPECT_TRUE(player.availability().available) << player.availability().reason.toStdString();
    EXPECT_EQ(player.play(CueSound::rising(), 0.5F), ActionResult::ok);

    // And again after the server restarted.
    session.stopSoundServer();
    EXPECT_FALSE(player.availability().available);
    ASSERT_EQ(session.startSoundServer(), QString());
    EXPECT_EQ(player.play(CueSound::falling(), 0.5F), ActionResult::ok);
    EXPECT_TRUE(Tests::processEventsUntil([&] { return player.playing() == 0; }));
}
