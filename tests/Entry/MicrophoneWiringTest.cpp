// The microphone in the running application: readiness keeps looking while something blocks
// dictation (so a microphone plugged in is seen within a poll, and fast after a dictation failed
// for want of one), and a microphone lost mid-dictation ends it with the error and keeps the
// words.

#include "WiringFixture.h"

#include "Interface/Strings.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillViewModel.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class MicrophoneWiring : public WiringFixture {
protected:
    void buildWithPill()
    {
        build([this](AppContext::Options &options) {
            options.showsPill = true;
            options.readinessProbe = probe;
        });
    }
    HUDPanelController &pill() { return *context->parts().pill; }
    PillState::Kind pillState() { return pill().model()->state.kind(); }
    qsizetype microphoneProbes() const { return probe->queries().count(Requirement::microphone); }

    std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
};

} // namespace

TEST_F(MicrophoneWiring, PluggingAMicrophoneInTurnsTheBlockedPillReadyWithinAPoll)
{
    probe->set(Requirement::microphone, RequirementStatus::denied());
    buildWithPill();
    ASSERT_EQ(pillState(), PillState::Kind::blocked);
    EXPECT_TRUE(context->parts().readiness.isTimerRunning()) << "what blocks dictation is polled";

    probe->set(Requirement::microphone, RequirementStatus::granted());
    advance(1.0);
    EXPECT_EQ(pillState(), PillState::Kind::idle);
    // Nothing blocks any more: the application is left alone.
    EXPECT_FALSE(context->parts().readiness.isTimerRunning());
    const qsizetype probes = microphoneProbes();
    advance(5.0);
    EXPECT_EQ(microphoneProbes(), probes);
}

TEST_F(MicrophoneWiring, ASpeechModelInstalledWhileBlockedIsSeenAtItsOwnPoll)
{
    probe->set(Requirement::speechModel, RequirementStatus::unavailable(u"Not downloaded"_s));
    buildWithPill();
    ASSERT_EQ(pillState(), PillState::Kind::blocked);
    probe->set(Requirement::speechModel, RequirementStatus::granted());
    advance(2.1);
    EXPECT_EQ(pillState(), PillState::Kind::idle);
}

TEST_F(MicrophoneWiring, ADictationThatFindsNoMicrophoneHasItLookedAtAgainAndFast)
{
    buildWithPill();
    ASSERT_EQ(pillState(), PillState::Kind::idle);
    // Unplugged after the launch: readiness still believes in it, the dictation finds out.
    probe->set(Requirement::microphone, RequirementStatus::denied());
    fake.audioInput->failStartWith(AudioCaptureError::noInputDevice());
    const qsizetype before = microphoneProbes();
    context->parts().coordinator.beginDictation(false);
    settle();
    EXPECT_FALSE(context->parts().coordinator.isDictating());
    EXPECT_EQ(microphoneProbes(), before + 1);
    EXPECT_FALSE(context->parts().readiness.readiness().blocking().empty());

    // Plugged in again: seen at the next quarter-second tick, well before an ordinary poll.
    probe->set(Requirement::microphone, RequirementStatus::granted());
    fake.audioInput->failStartWith(std::nullopt);
    advance(0.3);
    EXPECT_TRUE(context->parts().readiness.readiness().blocking().empty());
    advance(3.0);
    EXPECT_EQ(pillState(), PillState::Kind::idle);
}

TEST_F(MicrophoneWiring, AMicrophoneLostMidDictationEndsItWithTheErrorAndKeepsTheWords)
{
    buildWithPill();
    context->parts().coordinator.beginDictation(false);
    settle();
    fake.audioInput->feed(QByteArray(640, '\0'), 0.1F, 1.0);
    settle();
    ASSERT_TRUE(context->parts().coordinator.isDictating());
    const qsizetype probes = microphoneProbes();

    fake.audioInput->loseDevice();
    settle();
    // Over at once, not listening on to nothing until the key is let go.
    EXPECT_FALSE(context->parts().coordinator.isDictating());
    EXPECT_FALSE(fake.audioInput->isRunning());
    EXPECT_EQ(pillState(), PillState::Kind::error);
    EXPECT_EQ(pill().model()->state, PillState::error(u"The microphone was disconnected."_s));
    // The notice gives the microphone as the reason, not the service.
    EXPECT_EQ(pill().noticeSlab()->text(),
              u"The microphone was disconnected. "_s
                  + Strings::get(Strings::Key::noticeCaptureRedirected));
    // The words heard are kept as a failed dictation's are: on the clipboard, not typed.
    EXPECT_EQ(typed(), QString());
    EXPECT_EQ(fake.pasteboard->plainText(), u"hello there"_s);
    // The later release of the key finds nothing to end.
    context->parts().coordinator.endDictation();
    advance(1.0);
    EXPECT_EQ(typed(), QString());
    EXPECT_GT(microphoneProbes(), probes) << "readiness looks at the microphone again";
}
