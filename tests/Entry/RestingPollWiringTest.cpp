// Readiness in the wired application at rest: nothing is probed while no view that shows readiness
// is on screen, the window closed or open on a room without readiness rows; a view that shows
// requirements has them probed while it shows, and probing stops once it hides.

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Shell/ShellModel.h"
#include "fake/FakePlatform.h"
#include "support/ManualTime.h"
#include "support/WiredWindow.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

using R = Requirement;

class RestingPoll : public testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<WiredWindow>(fake.platform(), [this](AppContext::Options &options) {
            options.clock = clock;
            options.readinessProbe = probe;
            // Onboarding finished: the window opens on the rooms.
            OnboardingProgress progress;
            progress.hasCompletedOnboarding = true;
            OnboardingProgressFile(options.dataFolder).save(progress);
        });
        settle();
    }
    void TearDown() override
    {
        app.reset();
        processPendingEvents();
    }

    void settle() { settleClock(*clock); }
    void advance(double seconds) { advanceClock(*clock, seconds); }
    ReadinessStore &readiness() { return app->context->parts().readiness; }
    void go(Room room)
    {
        app->shell->models().shell().go(room);
        settle();
    }
    qsizetype probes() const { return probe->queries().size(); }
    qsizetype probes(R requirement) const { return probe->queries().count(requirement); }
    // The probes asked for over `seconds` of rest.
    qsizetype probesOver(double seconds)
    {
        const qsizetype before = probes();
        advance(seconds);
        return probes() - before;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    FakePlatform fake;
    std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
    std::unique_ptr<WiredWindow> app;
};

} // namespace

TEST_F(RestingPoll, NothingIsProbedUnlessAViewShowsReadiness)
{
    // Closed, nothing blocking dictation.
    EXPECT_FALSE(readiness().isTimerRunning());
    EXPECT_EQ(probesOver(10), 0);

    // Open on rooms that show no readiness: the window's appearance probes once, then nothing.
    app->shell->models().shell().setRoom(Room::notes);
    app->shell->present();
    settle();
    ASSERT_TRUE(readiness().isWindowVisible());
    EXPECT_FALSE(readiness().isTimerRunning());
    EXPECT_EQ(probesOver(10), 0);
    go(Room::home);
    EXPECT_FALSE(readiness().isTimerRunning()) << "a home card that says dictation works";
    EXPECT_EQ(probesOver(10), 0);

    // The settings index shows the requirements the user is asked about: polled while it shows.
    const qsizetype polish = probes(R::polishEngine);
    go(Room::settings);
    EXPECT_TRUE(readiness().isTimerRunning());
    const qsizetype microphone = probes(R::microphone);
    advance(3.5);
    EXPECT_EQ(probes(R::microphone), microphone + 3);
    EXPECT_EQ(probes(R::polishEngine), polish) << "no row of the index shows it";

    // Left for a room without readiness: polling stops.
    go(Room::history);
    EXPECT_FALSE(readiness().isTimerRunning());
    EXPECT_EQ(probesOver(10), 0);

    // Back on the settings page, then the window closes.
    go(Room::settings);
    EXPECT_TRUE(readiness().isTimerRunning());
    app->shell->window()->close();
    settle();
    EXPECT_FALSE(readiness().isTimerRunning());
    EXPECT_EQ(probesOver(10), 0);
}

// A home card asking for a repair watches what it asks for, so the repair shows while the user
// looks; once dictation works again the card shows no requirement and probing stops.
TEST_F(RestingPoll, AHomeCardAskingForARepairWatchesItUntilItIsRepaired)
{
    app->shell->models().shell().setRoom(Room::home);
    probe->set(R::accessibility, RequirementStatus::denied());
    app->shell->present();
    settle();
    ASSERT_EQ(readiness().readiness().mostUrgent(), R::accessibility);
    EXPECT_TRUE(readiness().isTimerRunning());
    EXPECT_EQ(readiness().visibleRequirements(), std::set { R::accessibility });
    const qsizetype before = probes();
    advance(2);
    EXPECT_EQ(probes(), before + 2) << "the accessibility bus alone, once a second";

    probe->set(R::accessibility, RequirementStatus::granted());
    advance(1);
    EXPECT_EQ(readiness().readiness().mostUrgent(), std::nullopt);
    EXPECT_FALSE(readiness().isTimerRunning());
    EXPECT_EQ(probesOver(10), 0);
}
