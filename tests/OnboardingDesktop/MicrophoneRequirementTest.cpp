// The microphone requirement of the wired application against a real sound server: PulseAudio
// with a null sink, whose monitor is no microphone, and a source remapped from it that the test
// loads and unloads while the readiness store polls, as a user plugs a microphone in and pulls it
// out.

#include "DesktopSession.h"
#include "support/WiredWindow.h"
#include "fake/FakePlatform.h"
#include "Onboarding/ReadinessStore.h"
#include "Onboarding/RequirementCopy.h"
#include "linux/AudioInput/PulseAudioInput.h"
#include "linux/Permissions/LinuxPermissions.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

class MicrophoneRequirement : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = session.startSoundServer();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        // Made once the session points at its sound server; the rest of the desktop is fake.
        audio = std::make_shared<PulseAudioInput>();
        Platform platform = fakes.platform();
        platform.audioInput = audio;
        platform.permissions = std::make_shared<LinuxPermissions>(
            audio, fakes.speech, fakes.focusedElement, fakes.keyEvents);
        app = std::make_unique<Tests::WiredWindow>(platform);
        store = &app->context->parts().readiness;
        words = platform.permissions->words();
    }

    // Runs a pactl command; its output.
    QByteArray pactl(const QStringList &arguments)
    {
        QByteArray output;
        EXPECT_EQ(session.run(u"pactl"_s, arguments, 5000, &output), 0)
            << arguments.join(u' ').toStdString();
        return output.trimmed();
    }

    // Waits, the store polling on its own timer, until the microphone reads `status`.
    bool readsAtNextPolls(const S &status)
    {
        return Tests::processEventsUntil(
            [&] { return store->readiness()[R::microphone] == status; }, std::chrono::seconds(10));
    }

    RequirementPresentation row() const
    {
        return RequirementCopy::rowPresentation(R::microphone, store->readiness()[R::microphone],
                                                words);
    }

    Tests::DesktopSession session;
    FakePlatform fakes;
    std::shared_ptr<PulseAudioInput> audio;
    std::unique_ptr<Tests::WiredWindow> app;
    ReadinessStore *store = nullptr;
    SettingsWords words;
};

} // namespace

// With only the null sink's monitor the server lists no microphone: the row reads "No
// microphone found" with the input picker. A source loaded while the hearing screen shows is
// seen by the store's own polling and reads on, with no restart; unloaded, it reads off again.
TEST_F(MicrophoneRequirement, ASourceLoadedWhileItRunsTurnsTheRowOnAndBackOff)
{
    const QByteArray module = pactl({ u"list"_s, u"short"_s, u"modules"_s });
    ASSERT_TRUE(module.contains("module-remap-source")) << module.constData();
    pactl({ u"unload-module"_s, u"module-remap-source"_s });
    ASSERT_TRUE(audio->devices().isEmpty()) << "a monitor is no microphone";

    store->setStep(OnboardingStep::hearYou);
    QObject hearingScreen;
    store->showRequirements(&hearingScreen,
                            { R::microphone, R::speechRecognition, R::speechModel });
    store->windowDidAppear();
    ASSERT_TRUE(readsAtNextPolls(S::denied()));
    EXPECT_EQ(row().pill, u"No microphone found"_s);
    EXPECT_EQ(row().action, RequirementAction::chooseMicrophone);
    EXPECT_TRUE(row().isActionEnabled);
    EXPECT_FALSE(store->readiness().canDictateAtAll());

    // Plugged in while Quillora runs: nobody asks the store to look again.
    pactl({ u"load-module"_s, u"module-remap-source"_s, u"master=quillora_test_sink.monitor"_s,
            u"source_name="_s + Tests::DesktopSession::microphoneSource() });
    ASSERT_TRUE(readsAtNextPolls(S::granted()));
    EXPECT_EQ(row().pill, u"On"_s);
    ASSERT_EQ(audio->devices().size(), 1);
    EXPECT_EQ(audio->devices().first().uid, Tests::DesktopSession::microphoneSource());

    // Pulled out again.
    pactl({ u"unload-module"_s, u"module-remap-source"_s });
    ASSERT_TRUE(readsAtNextPolls(S::denied()));
    EXPECT_EQ(row().pill, u"No microphone found"_s);

    // The sound server gone altogether reads the same, with nothing thrown.
    session.stopSoundServer();
    Tests::runTask(store->refresh({ R::microphone }));
    EXPECT_EQ(store->readiness()[R::microphone], S::denied());
}
