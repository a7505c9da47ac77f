// The application's sound on a real sound server: the chimes of a dictation are really played on
// the output (recorded from the null sink's monitor with parec), and the pill's meter reads the
// microphone's levels on its own clock, so it calibrates on the quiet before the voice.

#include "app/AppContext.h"
#include "support/ScriptedWindowModels.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "DesktopSession.h"
#include "SinkRecording.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillViewModel.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/SettingsSegment.h"
#include "app/Shell/WindowModels.h"
#include "Storage/PreferenceFile.h"
#include "fake/FakePlatform.h"
#include "linux/AudioInput/PulseAudioInput.h"
#include "linux/SoundPlayer/PulseSoundPlayer.h"

#include "support/RunTask.h"
#include "support/ScriptedTranscriber.h"

#include "Base/AsyncStream.h"
#include "Audio/CueSound.h"
#include "Base/Clock.h"
#include "History/HistoryService.h"
#include "Notes/NotesPreferences.h"
#include "Transcription/TranscriptionService.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

double referenceNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

} // namespace

TEST(SoundOnADesktop, ADictationsChimesAreHeardAndItsLevelsCalibrateTheMeter)
{
    Tests::DesktopSession session;
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    for (const QString &program : { u"parec"_s, u"paplay"_s, u"sox"_s }) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program.toStdString() << " is not installed";
    }
    // 0.8 s of quiet, then 0.7 s of a steady voice.
    const QString voice = session.home() + u"/voice.wav"_s;
    ASSERT_EQ(session.run(u"sox"_s,
                          { u"-D"_s, u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"1"_s, u"-b"_s,
                            u"16"_s, voice, u"synth"_s, u"0.7"_s, u"sine"_s, u"300"_s, u"vol"_s,
                            u"0.3"_s, u"pad"_s, u"0.8"_s, u"0"_s }),
              0);

    QTemporaryDir folder;
    FakePlatform fake;
    AppContext::Options options;
    options.clock = Clock::system();
    options.dataFolder = folder.path();
    options.platform = fake.platform();
    options.platform->audioInput = std::make_shared<PulseAudioInput>();
    options.platform->sounds = std::make_shared<PulseSoundPlayer>();
    options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
    // Hears nothing: these dictations are about their sound.
    Tests::ScriptedTranscribers transcribers;
    options.transcriberFactory = transcribers.factory();
    options.polishWithService = false;
    options.showsPill = true;
    auto context = std::make_unique<AppContext>(std::move(options));
    ASSERT_NE(Tests::runTask(context->parts().history.store()), nullptr);

    Tests::SinkRecording recording(session);
    ASSERT_TRUE(recording.started());
    const auto listen = [&](const std::function<bool()> &until) {
        recording.listenUntil(until, std::chrono::seconds(15));
    };
    const auto listenFor = [&](int milliseconds) { recording.listenFor(milliseconds); };
    listenFor(300);

    // The readings as the microphone gives them, to find the quiet and the voice by.
    QList<std::pair<float, double>> readings;
    QObject::connect(context->parts().platform.audioInput.get(), &AudioInput::level,
                     [&](float rms, double time) {
                         readings.append({ rms, time });
                     });
    context->parts().coordinator.beginDictation(false);
    listenFor(300);
    ASSERT_TRUE(context->parts().coordinator.isDictating());
    QProcess *player = session.spawn(u"paplay"_s, { voice });
    ASSERT_TRUE(player);
    listen([&] { return player->state() == QProcess::NotRunning; });
    listenFor(100);
    const double now = referenceNow();

    std::optional<double> quiet;
    std::optional<double> loud;
    for (const auto &[rms, time] : readings) {
        if (rms < 0.001F && !loud)
            quiet = time;
        if (rms > 0.15F)
            loud = time;
    }
    ASSERT_TRUE(quiet && loud) << readings.size() << " readings";
    // Timed on the pill's clock: the voice was just now.
    EXPECT_LT(now - *loud, 3.0);
    const RibbonModel &ribbon = context->parts().pill->model()->ribbon;
    EXPECT_TRUE(ribbon.isCalibrated());
    // The quiet reads low and the voice high: each bar shows its own moment.
    EXPECT_LT(ribbon.energy(*quiet), 0.1);
    EXPECT_GT(ribbon.energy(*loud - 0.05), 0.5);

    context->parts().coordinator.endDictation();
    listenFor(700);

    // The rising chime, the voice and the falling chime.
    const QList<Tests::Burst> bursts = Tests::burstsIn(recording.samples());
    ASSERT_EQ(bursts.size(), 3) << "recorded " << recording.samples().size() / 2 << " samples";
    for (const Tests::Burst &chime : { bursts.first(), bursts.last() }) {
        EXPECT_GT(chime.milliseconds(), 45);
        EXPECT_LT(chime.milliseconds(), 80);
        EXPECT_NEAR(chime.peak, 0.069, 0.015);
    }
    EXPECT_GT(bursts[1].milliseconds(), 600);
    context.reset();
}

// The sound page's loudness, chosen as a user chooses it, is heard on the real output through the
// player a dictation uses: both chimes at the chosen loudness.
TEST(SoundOnADesktop, TheSoundPagesLoudnessIsHeardOnTheOutputAtThatLoudness)
{
    Tests::DesktopSession session;
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    if (QStandardPaths::findExecutable(u"parec"_s).isEmpty())
        GTEST_SKIP() << "parec is not installed";

    QTemporaryDir folder;
    FakePlatform fake;
    AppContext::Options options;
    options.clock = Clock::system();
    options.dataFolder = folder.path();
    options.platform = fake.platform();
    auto sounds = std::make_shared<PulseSoundPlayer>();
    options.platform->sounds = sounds;
    options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
    // Hears nothing: these dictations are about their sound.
    Tests::ScriptedTranscribers transcribers;
    options.transcriberFactory = transcribers.factory();
    options.polishWithService = false;
    auto context = std::make_unique<AppContext>(std::move(options));
    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::sound);
    ASSERT_TRUE(entry);
    Tests::ScriptedWindowModels window(context->parts().preferences);
    std::unique_ptr<SettingsPageView> view(entry->make(context->models(), window, nullptr));
    auto *page = qobject_cast<SoundSettingsView *>(view.get());
    ASSERT_NE(page, nullptr);
    const QList<SettingsSegment *> segments = page->loudness()->segments();
    ASSERT_EQ(segments.size(), 3);

    Tests::SinkRecording recording(session);
    ASSERT_TRUE(recording.started());
    ASSERT_TRUE(recording.listenUntil([&] { return !recording.samples().isEmpty(); }))
        << "the monitor sends nothing";
    struct Case {
        const char *name;
        SettingsSegment *segment;
        CueLoudness loudness;
    };
    for (const Case &c : { Case { "faint", segments[0], CueLoudness::faint },
                           Case { "normal", segments[2], CueLoudness::normal } }) {
        SCOPED_TRACE(c.name);
        // Whole samples only: the recording is two bytes a sample.
        const qsizetype from = recording.samples().size() / 2 * 2;
        c.segment->click();
        EXPECT_EQ(context->parts().notesPreferences.settings().cueLoudness, c.loudness);
        // The second chime follows a quarter of a second later; both are played out.
        recording.listenFor(400);
        ASSERT_TRUE(recording.listenUntil([&] { return sounds->playing() == 0; }));
        recording.listenFor(300);
        const QList<Tests::Burst> bursts = Tests::burstsIn(recording.samples().mid(from));
        ASSERT_EQ(bursts.size(), 2)
            << "recorded " << (recording.samples().size() - from) / 2 << " samples";
        // The chime peaks near 0.138 of full scale at full volume.
        const double peak = 0.138 * CueSound::volume(c.loudness);
        for (const Tests::Burst &chime : bursts)
            EXPECT_NEAR(chime.peak, peak, 0.25 * peak + 0.003);
        // Rising, then falling (told apart where the faint chime's fades are not cut off).
        if (c.loudness == CueLoudness::normal) {
            EXPECT_GT(bursts[0].lateCrossings, bursts[0].earlyCrossings);
            EXPECT_LT(bursts[1].lateCrossings, bursts[1].earlyCrossings);
        }
    }
    view.reset();
    context.reset();
}
