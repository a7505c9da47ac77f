#include "Onboarding/ReadinessStore.h"

#include "Base/Clock.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;

// Counts how often each requirement was asked about.
class CountingProbe final : public ReadinessProbe {
public:
    std::map<Requirement, int> asked;
    FunctionalChecks checks;
    QCoro::Task<RequirementStatus> status(Requirement requirement) override
    {
        ++asked[requirement];
        co_return RequirementStatus::granted();
    }
    void setFunctionalChecks(FunctionalChecks given) override { checks = std::move(given); }
};

class PollTimerFixture : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(50.0);
    std::shared_ptr<CountingProbe> probe = std::make_shared<CountingProbe>();
    std::unique_ptr<ReadinessStore> store = make(true);

    std::unique_ptr<ReadinessStore> make(bool sane)
    {
        return std::make_unique<ReadinessStore>(
            probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)), sane, clock);
    }

    void advance(double seconds)
    {
        clock->advance(seconds);
        processPendingEvents();
    }
    int asked(Requirement requirement) { return probe->asked[requirement]; }
    // Forgets what was asked so far.
    void reset() { probe->asked.clear(); }
};

} // namespace

TEST_F(PollTimerFixture, NoTimerWhileTheWindowIsHidden)
{
    store->restartTimer();
    EXPECT_FALSE(store->isTimerRunning());
    store->startHotPeriod(R::accessibility);
    EXPECT_FALSE(store->isTimerRunning());
    advance(10);
    EXPECT_TRUE(probe->asked.empty());
    EXPECT_EQ(clock->pendingCount(), 0);
}

// With the window on screen only what its views show is polled: a room without readiness rows
// runs no timer at all; the cheap permissions a view shows are probed every second, the speech
// model every second tick, the polish engine every fifth; a view that hides or goes away takes its
// rows with it, and the window closing stops everything.
TEST_F(PollTimerFixture, ProbesWhatTheViewsOnScreenShowWhenThePolicyMakesItDue)
{
    store->windowDidAppear();
    processPendingEvents();
    reset();
    EXPECT_FALSE(store->isTimerRunning()) << "nothing on screen shows readiness";
    EXPECT_EQ(clock->pendingCount(), 0);
    advance(5);
    EXPECT_TRUE(probe->asked.empty());

    QObject page;
    QObject card;
    store->showRequirements(&page, { R::accessibility, R::inputMonitoring });
    store->showRequirements(&card, { R::speechModel, R::polishEngine });
    store->windowDidAppear(); // again: still one timer
    processPendingEvents();
    EXPECT_EQ(clock->pendingCount(), 1);
    reset();
    for (int i = 0; i < 10; ++i)
        advance(1);
    EXPECT_EQ(asked(R::accessibility), 10);
    EXPECT_EQ(asked(R::inputMonitoring), 10);
    EXPECT_EQ(asked(R::microphone), 0) << "no view shows it";
    EXPECT_EQ(asked(R::speechRecognition), 0);
    EXPECT_EQ(asked(R::speechModel), 5);
    EXPECT_EQ(asked(R::polishEngine), 2);

    // The page hides; the card's rows stay polled.
    store->showRequirements(&page, {});
    reset();
    advance(2);
    EXPECT_EQ(asked(R::accessibility), 0);
    EXPECT_EQ(asked(R::speechModel), 1);
    {
        QObject gone;
        store->showRequirements(&gone, { R::microphone });
        EXPECT_TRUE(store->visibleRequirements().contains(R::microphone));
    }
    EXPECT_EQ(store->visibleRequirements(), (std::set { R::speechModel, R::polishEngine }))
        << "a view that went away shows nothing";

    // The card hides too: the timer stops.
    store->showRequirements(&card, {});
    EXPECT_FALSE(store->isTimerRunning());
    EXPECT_EQ(clock->pendingCount(), 0);

    // Shown again, then the window closes: the restarted timer finds no interval.
    store->showRequirements(&card, { R::microphone });
    EXPECT_TRUE(store->isTimerRunning());
    store->setWindowVisible(false);
    store->restartTimer();
    reset();
    advance(5);
    EXPECT_TRUE(probe->asked.empty());

    // The store goes first while the card still shows rows and the store shows some of its own:
    // neither end reaches the store once it is gone.
    store->showRequirements(store.get(), { R::speechModel });
    store.reset();
}

// A hot requirement is polled four times a second until its period ends; the tick after the end
// probes nothing and drops back to the one-second tick.
TEST_F(PollTimerFixture, HotPeriodPollsFastThenSlowsDown)
{
    QObject page;
    store->showRequirements(&page, { R::microphone, R::accessibility });
    store->windowDidAppear();
    processPendingEvents();
    store->startHotPeriod(R::accessibility, 2.0);
    reset();
    advance(1.0);
    EXPECT_EQ(asked(R::accessibility), 4);
    EXPECT_EQ(asked(R::microphone), 1);
    reset();
    advance(1.0); // the last tick lands on the end of the period
    EXPECT_EQ(asked(R::accessibility), 3);
    EXPECT_FALSE(store->pollContext().isHot);
    reset();
    advance(1.0);
    EXPECT_EQ(asked(R::accessibility), 1);
    EXPECT_EQ(asked(R::microphone), 1);
}

// Guide mode polls its requirement fast for as long as the card shows, past the end of the
// hot period it started with; once the guide is left unconfirmed, a hot period of its own runs
// out as any other.
TEST_F(PollTimerFixture, GuideModePollsItsRequirementFastUntilItEnds)
{
    QObject screen;
    store->showRequirements(&screen, { R::microphone, R::speechRecognition, R::speechModel });
    store->windowDidAppear();
    processPendingEvents();
    store->enterGuideMode(R::speechModel);
    advance(PollPolicy::hotWindow + 10.0);
    reset();
    advance(1.0);
    EXPECT_TRUE(store->pollContext().isHot);
    EXPECT_EQ(store->pollContext().hotRequirement, R::speechModel);
    EXPECT_EQ(asked(R::speechModel), 4);
    EXPECT_EQ(asked(R::microphone), 1);

    store->exitGuideMode(false);
    reset();
    advance(1.0);
    EXPECT_EQ(asked(R::speechModel), 4) << "still hot right after an unconfirmed guide";
    advance(PollPolicy::hotWindow);
    reset();
    advance(2.0);
    EXPECT_FALSE(store->pollContext().isHot);
    EXPECT_EQ(asked(R::speechModel), 1) << "back to every other second while on screen";
}

TEST_F(PollTimerFixture, WithoutASaneInstallTicksProbeNothing)
{
    store = make(false);
    store->windowDidAppear();
    advance(5);
    EXPECT_TRUE(probe->asked.empty());
}

TEST_F(PollTimerFixture, AttachingChecksHandsThemToTheProbeAndProbesAgain)
{
    store->attachFunctionalChecks(FunctionalChecks { [] { return false; }, {} });
    processPendingEvents();
    ASSERT_TRUE(probe->checks.isTapLive);
    EXPECT_FALSE(probe->checks.isTapLive());
    EXPECT_EQ(asked(R::inputMonitoring), 1);
    EXPECT_EQ(asked(R::polishEngine), 1);
}

namespace {

// The pill's store with the window closed: the microphone missing blocks dictation.
class BlockedFixture : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(50.0);
    std::shared_ptr<FakeReadinessProbe> probe = granted();
    ReadinessStore store { probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)),
                           true, clock };

    static std::shared_ptr<FakeReadinessProbe> granted()
    {
        std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
        probe->set(R::microphone, RequirementStatus::denied());
        return probe;
    }

    void SetUp() override
    {
        store.setPollsWhileBlocked(true);
        runTask(store.refreshAll());
        ASSERT_EQ(store.readiness().blocking(), std::vector { R::microphone });
    }

    void advance(double seconds)
    {
        clock->advance(seconds);
        processPendingEvents();
    }
    // How often `requirement` was asked since the last call.
    int asked(Requirement requirement)
    {
        const int n = int(
            std::count(probe->queries().begin() + m_seen, probe->queries().end(), requirement));
        m_seen = probe->queries().size();
        return n;
    }

private:
    qsizetype m_seen = 0;
};

} // namespace

// What blocks dictation is polled while the window is closed, unless the desktop announces its
// changes: then it is asked again exactly when one comes, and nothing wakes in between. Losing
// the announcements (the sound server gone) brings the poll back.
TEST_F(BlockedFixture, AnnouncedChangesReplaceThePollOfWhatBlocks)
{
    asked(R::microphone);
    EXPECT_TRUE(store.isTimerRunning());
    advance(3);
    EXPECT_EQ(asked(R::microphone), 3) << "polled every second while it blocks";

    probe->setAnnounces(R::microphone, true);
    processPendingEvents();
    EXPECT_EQ(asked(R::microphone), 1) << "asked once as the announcements begin";
    EXPECT_FALSE(store.isTimerRunning());
    EXPECT_EQ(clock->pendingCount(), 0);
    advance(30);
    EXPECT_EQ(asked(R::microphone), 0);

    // A microphone plugged in, then pulled out again.
    probe->announce(R::microphone, RequirementStatus::granted());
    processPendingEvents();
    EXPECT_EQ(asked(R::microphone), 1);
    EXPECT_TRUE(store.readiness().blocking().empty());
    probe->announce(R::microphone, RequirementStatus::denied());
    processPendingEvents();
    EXPECT_EQ(store.readiness().blocking(), std::vector { R::microphone });
    EXPECT_FALSE(store.isTimerRunning()) << "still announced: nothing to poll";

    // Another requirement blocking too is polled on its own.
    probe->announce(R::speechModel, RequirementStatus::denied());
    processPendingEvents();
    EXPECT_TRUE(store.isTimerRunning());
    asked(R::microphone);
    advance(4);
    EXPECT_EQ(asked(R::speechModel), 2) << "the speech model's own cadence";
    EXPECT_EQ(asked(R::microphone), 0);
    probe->announce(R::speechModel, RequirementStatus::granted());
    processPendingEvents();
    EXPECT_FALSE(store.isTimerRunning());

    probe->setAnnounces(R::microphone, false);
    processPendingEvents();
    asked(R::microphone);
    EXPECT_TRUE(store.isTimerRunning());
    advance(2);
    EXPECT_EQ(asked(R::microphone), 2);
}

// Rows on screen are polled as before, announced or not: an announcement comes on top, and does
// not restart a schedule whose tick it leaves as it was.
TEST_F(BlockedFixture, AnOpenWindowKeepsPollingTheRowsItShows)
{
    probe->setAnnounces(R::microphone, true);
    QObject page;
    store.showRequirements(&page, { R::microphone });
    store.windowDidAppear();
    processPendingEvents();
    asked(R::microphone);
    advance(0.5);
    probe->announce(R::microphone, RequirementStatus::denied());
    processPendingEvents();
    EXPECT_EQ(asked(R::microphone), 1);
    advance(0.5);
    EXPECT_EQ(asked(R::microphone), 1) << "the second's tick came when it was due";
    advance(2);
    EXPECT_EQ(asked(R::microphone), 2);
}
