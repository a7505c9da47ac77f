// The dictation chimes as a listener hears them: what the sound server's output plays is
// recorded from the null sink's monitor with parec, and the chimes must be in it, at their volume
// and length.

#include "DesktopSession.h"
#include "SinkRecording.h"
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

TEST(Cues, BothChimesAreHeardOnTheOutputAtTheirVolumeAndLength)
{
    Tests::DesktopSession session;
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    if (QStandardPaths::findExecutable(u"parec"_s).isEmpty())
        GTEST_SKIP() << "parec is not installed";

    Tests::SinkRecording recording(session);
    ASSERT_TRUE(recording.started());
    const auto listenUntil
        = [&](const std::function<bool()> &done) { return recording.listenUntil(done); };
    const auto listenFor = [&](int milliseconds) { recording.listenFor(milliseconds); };
    ASSERT_TRUE(listenUntil([&] { return !recording.samples().isEmpty(); }))
        << "the monitor sends nothing";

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

    const QList<Tests::Burst> bursts = Tests::burstsIn(recording.samples());
    ASSERT_EQ(bursts.size(), 2) << "recorded " << recording.samples().size() / 2 << " samples";
    for (const Tests::Burst &burst : bursts) {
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
