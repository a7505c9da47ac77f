/*
 * Drives a ReadinessStore with a scripted probe, a manual clock and a progress file in a temporary
 * folder, and checks what it keeps when answers come late, change or are not asked for. An answer
 * goes from the probe's table through a refresh into the store's readiness and progress, and a
 * second OnboardingProgressFile on the same path reads what was saved. A coroutine that sleeps
 * goes on only once a test advances the clock and lets events run, so the order of those calls
 * matters. The tests of installs, report text and the reset command use no store.
 */
#include "Onboarding/BundleIntegrity.h"
#include "Onboarding/PermissionReport.h"
#include "Onboarding/PermissionReset.h"
#include "Onboarding/ReadinessStore.h"

#include "Base/Clock.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

// Answers each requirement after its own delay on the manual clock, from what the table holds
// at the moment the question was asked.
class SlowProbe final : public ReadinessProbe {
public:
    explicit SlowProbe(std::shared_ptr<ManualClock> clock)
        : m_clock(std::move(clock))
    {
    }
    // A requirement without an entry answers notDetermined, so a test lists just those it cares
    // about.
    std::map<Requirement, RequirementStatus> answers;
    // Seconds on the manual clock. Without an entry the answer comes without sleeping, and the
    // clock need not move.
    std::map<Requirement, double> delays;
    int calls = 0;

    QCoro::Task<RequirementStatus> status(Requirement requirement) override
    {
        // Counted before any sleep, so the number tells how many questions were asked, not how
        // many were answered.
        ++calls;
        const auto found = answers.find(requirement);
        // The copy made before the sleep fixes the answer. Reading the table afterwards would
        // return the newer status, and the test of out-of-order answers would have no conflict to
        // show.
        const RequirementStatus answer
            = found == answers.end() ? RequirementStatus::notDetermined() : found->second;
        const double delay = delays.count(requirement) ? delays[requirement] : 0.0;
        // The coroutine holds its own reference, so the clock outlives the sleep even if the probe
        // is gone by then.
        auto clock = m_clock;
        if (delay > 0)
            co_await clock->sleep(delay);
        co_return answer;
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

class ReadinessStoreFixture : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that was
    // not created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The stores of a test share its probe, clock and file path. Whatever a store should find at
    // its start has to be saved before this call.
    std::unique_ptr<ReadinessStore> makeStore(bool sane = true)
    {
        return std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(path()), sane, clock);
    }
    QString path() const { return folder.filePath(u"onboarding.json"_s); }

    // Time passes in a hundred small steps with events handled after each, so a sleep begun during
    // the run gets its share of the time. One large jump would wake just the sleeps that were
    // already waiting.
    void runClock(double seconds)
    {
        for (int i = 0; i < 100; ++i) {
            clock->advance(seconds / 100);
            Tests::processPendingEvents();
        }
    }

    QTemporaryDir folder;
    // Declared before the probe, whose initializer uses it; members are initialized in the order
    // of their declaration.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100.0);
    std::shared_ptr<SlowProbe> probe = std::make_shared<SlowProbe>(clock);
};

} // namespace

TEST_F(ReadinessStoreFixture, ASlowOlderAnswerNeverOverwritesANewerOne)
{
    auto store = makeStore();
    probe->answers[R::accessibility] = S::granted();
    Tests::runTask(store->refreshAll());
    ASSERT_TRUE(store->readiness()[R::accessibility].isGranted());
    // The earlier grant has to be on record: without it a late denial would read as plain denied,
    // and the checks for a false broken grant at the end would pass for the wrong reason.
    ASSERT_TRUE(store->progress().grantedOnce.count(R::accessibility));

    // A probe starts while the bus is briefly unreachable and takes its time answering...
    probe->answers[R::accessibility] = S::denied();
    probe->delays[R::accessibility] = 3.0;
    // The task is kept rather than awaited, so it stays in its three-second sleep with the denial
    // already copied while the newer refresh runs to its end.
    auto slow = store->refresh({ R::accessibility });
    // ...while a newer one sees the grant intact and answers at once.
    probe->answers[R::accessibility] = S::granted();
    probe->delays[R::accessibility] = 0.0;
    Tests::runTask(store->refresh({ R::accessibility }));
    // Four seconds are more than the delay of three, so the old denial does arrive before the
    // checks; they would otherwise say nothing about it.
    runClock(4.0);
    Tests::runTask(std::move(slow));

    EXPECT_EQ(store->readiness()[R::accessibility], S::granted());
    EXPECT_EQ(store->progress().staleGrantCount, 0) << "no false broken grant was counted";
    EXPECT_TRUE(store->progress().brokenGrants.empty());
}

TEST_F(ReadinessStoreFixture, AFreshDenialOfAOnceGrantedRequirementReadsBrokenAndIsSaved)
{
    auto store = makeStore();
    probe->answers[R::accessibility] = S::granted();
    Tests::runTask(store->refreshAll());
    probe->answers[R::accessibility] = S::denied();
    Tests::runTask(store->refresh({ R::accessibility }));
    // The first refresh recorded the grant, so the store shows the denial as grantedButBroken, by
    // the same rule as OnboardingProgress::adjusted.
    EXPECT_EQ(store->readiness()[R::accessibility], S::grantedButBroken());
    EXPECT_EQ(store->progress().staleGrantCount, 1);
    // A partial answer keeps the other statuses.
    EXPECT_EQ(store->readiness()[R::microphone], S::notDetermined());
    // Read through a separate object, so this sees what reached the disk and not the store's own
    // copy.
    const auto saved = OnboardingProgressFile(path()).load();
    EXPECT_TRUE(saved.brokenGrants.count(R::accessibility));
}

// Resetting keeps only the key names, says so to whoever shows the progress, and takes the user
// back to the first step at once rather than at the next launch.
TEST_F(ReadinessStoreFixture, ResettingOnboardingKeepsTheKeysAnnouncesAndStartsOver)
{
    auto store = makeStore();
    store->setStep(OnboardingStep::allSet);
    // A reference into the store: the assignments below change its live progress directly. Each
    // field except the key names is moved off its default, so one that the reset forgets shows up
    // in the comparison.
    OnboardingProgress &progress = store->progress();
    progress.hasCompletedOnboarding = true;
    progress.staleGrantCount = 4;
    progress.launchAtLogin = true;
    progress.showsDock = false;
    progress.formatsStructure = false;
    progress.grantedOnce = { R::microphone };
    progress.dictateKeyName = u"rightControl"_s;
    progress.editKeyName = u"rightShift"_s;
    int announced = 0;
    // Connected after the setup, so the count covers the reset alone and one reset must announce
    // itself once.
    QObject::connect(store.get(), &ReadinessStore::progressChanged, [&] { ++announced; });

    store->resetOnboarding();

    OnboardingProgress expected;
    expected.dictateKeyName = u"rightControl"_s;
    expected.editKeyName = u"rightShift"_s;
    EXPECT_EQ(store->progress(), expected);
    EXPECT_EQ(OnboardingProgressFile(path()).load(), expected);
    EXPECT_EQ(store->step(), OnboardingStep::welcome);
    EXPECT_EQ(announced, 1);
}

// Where a denial only says the capability is missing now, a requirement once granted and now
// denied reads denied, and no stale grant is counted or saved.
TEST_F(ReadinessStoreFixture, WithoutStaleGrantsALostGrantReadsAsItComes)
{
    auto store = makeStore();
    // Switched off before the first answer, so the grant that follows is lost under the new
    // reading.
    store->setReadsStaleGrants(false);
    probe->answers[R::microphone] = S::granted();
    Tests::runTask(store->refreshAll());
    probe->answers[R::microphone] = S::denied();
    Tests::runTask(store->refresh({ R::microphone }));
    EXPECT_EQ(store->readiness()[R::microphone], S::denied());
    EXPECT_EQ(store->progress().staleGrantCount, 0);
    EXPECT_TRUE(OnboardingProgressFile(path()).load().brokenGrants.empty());
    // The way back works as well: after the plain denial a new grant reads granted again.
    probe->answers[R::microphone] = S::granted();
    Tests::runTask(store->refresh({ R::microphone }));
    EXPECT_EQ(store->readiness()[R::microphone], S::granted());
}

TEST_F(ReadinessStoreFixture, CheckNowShowsForAtLeastItsMinimumAndIgnoresASecondPress)
{
    auto store = makeStore();
    // Kept unfinished on purpose. The probe has no delays here, so what holds the check open is
    // the minimum time it shows.
    auto first = store->checkNow();
    Tests::processPendingEvents();
    EXPECT_TRUE(store->isChecking());
    const int callsAfterFirst = probe->calls;
    // The second press finishes while the clock stands still and asks the probe nothing, so it
    // neither queues a check nor waits for the first.
    Tests::runTask(store->checkNow());
    EXPECT_EQ(probe->calls, callsAfterFirst);
    // After 0.4 s the check still shows, and after 0.1 s more it may end, which puts the minimum
    // above 0.4 s and at no more than 0.5 s.
    runClock(0.4);
    EXPECT_TRUE(store->isChecking());
    runClock(0.1);
    Tests::runTask(std::move(first));
    EXPECT_FALSE(store->isChecking());
    EXPECT_EQ(store->readiness()[R::microphone], S::notDetermined());
}

TEST_F(ReadinessStoreFixture, AnInsaneInstallProbesNothingAndAResumeStepServesOneLaunch)
{
    OnboardingProgress progress;
    progress.resumeStep = OnboardingStep::yourKey;
    // Saved before the store is made, so that the store finds a resume step at its start.
    ASSERT_TRUE(OnboardingProgressFile(path()).save(progress));
    auto store = makeStore(false);
    Tests::runTask(store->checkNow());
    Tests::runTask(store->refreshAll());
    // Neither the check on request nor the full refresh gets through to the probe, and readiness
    // stays unknown rather than turning into denials.
    EXPECT_EQ(probe->calls, 0);
    EXPECT_FALSE(store->isChecking());
    EXPECT_EQ(store->readiness(), Readiness::unknown());
    // The step is gone from the file although the install is not sane, so the next launch does not
    // resume there again.
    EXPECT_FALSE(OnboardingProgressFile(path()).load().resumeStep);
}

TEST(BundleIntegrity, SanityAndDuplicateNotice)
{
    EXPECT_TRUE(BundleIntegrity::isSane(u"io.quillora.app"_s, u"mic"_s, u"speech"_s));
    EXPECT_FALSE(BundleIntegrity::isSane(u"io.quillora.app"_s, u""_s, u"speech"_s));
    EXPECT_FALSE(BundleIntegrity::isSane(std::nullopt, u"mic"_s, u"speech"_s));

    const QString installed = u"/usr/lib/quillora/"_s;
    // A program below the installed prefix is no duplicate, even with the flag true. The same
    // outside path gives the notice with the flag true and none with it false.
    EXPECT_FALSE(BundleIntegrity::duplicateInstallNotice(u"/usr/lib/quillora/bin/quillora"_s, true,
                                                         installed));
    EXPECT_EQ(
        BundleIntegrity::duplicateInstallNotice(u"/home/u/Downloads/quillora"_s, true, installed),
        u"You're running the copy in /home/u/Downloads/quillora. Permissions you grant apply to "
        u"this copy only."_s);
    EXPECT_FALSE(
        BundleIntegrity::duplicateInstallNotice(u"/home/u/Downloads/quillora"_s, false, installed));

    QTemporaryDir dir;
    const QString exe = dir.filePath(u"quillora"_s);
    const QString data = dir.filePath(u"model.dat"_s);
    // Opening for writing creates an empty file, and the temporary object closes it at the end of
    // the statement. Existence is what counts: the program alone is not enough until the data file
    // is there too.
    QFile(exe).open(QIODevice::WriteOnly);
    EXPECT_FALSE(BundleIntegrity::isInstallSane(exe, { data }));
    QFile(data).open(QIODevice::WriteOnly);
    EXPECT_TRUE(BundleIntegrity::isInstallSane(exe, { data }));
    // An empty program path fails even with no data files to look for.
    EXPECT_FALSE(BundleIntegrity::isInstallSane(QString(), {}));
}

TEST(PermissionReport, PreflightLineAndDiagnostics)
{
    // In order: microphone, speech, accessibility, input monitoring. A false accessibility prints
    // NO together with its consequence, a true flag prints yes.
    PermissionPreflightStatus status { u"authorized"_s, u"not-yet-asked"_s, false, true };
    EXPECT_EQ(
        status.reportLine(),
        u"permissions · mic authorized · speech not-yet-asked · accessibility NO (no text will be "
        u"inserted) · input-monitoring yes"_s);
    EXPECT_EQ(PermissionReport::preflightWord(S::denied()), u"DENIED"_s);
    // The reason given with unavailable does not reach the line; the word is the same whatever the
    // text.
    EXPECT_EQ(PermissionReport::preflightWord(S::unavailable(u"x"_s)), u"unknown"_s);

    // The missing second field prints as "none" instead of dropping its line, so the report keeps
    // its shape.
    const QString text = PermissionReport::diagnostics(
        R::polishEngine, { u"1.0.0"_s, std::nullopt, u"/usr/bin/quillora"_s, u"Debian 12"_s });
    EXPECT_EQ(text,
              u"Quillora 1.0.0\nRequirement: Local polish (polishEngine)\nBundle: none\n"
              u"Path: /usr/bin/quillora\nSystem: Debian 12"_s);
}

TEST(PermissionReset, SucceedsFailsAndNeverHangs)
{
    // The exit code decides: the standard commands true and false end with 0 and 1. A program that
    // cannot be started also gives false.
    EXPECT_TRUE(Tests::runTask(PermissionReset::run(u"true"_s, {})));
    EXPECT_FALSE(Tests::runTask(PermissionReset::run(u"false"_s, {})));
    EXPECT_FALSE(Tests::runTask(PermissionReset::run(u"/nonexistent/reset-tool"_s, {})));
    QElapsedTimer timer;
    timer.start();
    // The command would sleep for 30 s but gets 200 ms. The bound of 5000 ms leaves room for a
    // slow machine and is still far below 30 s, so it fails if the limit is not kept.
    EXPECT_FALSE(Tests::runTask(PermissionReset::run(u"sleep"_s, { u"30"_s }, 200)));
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(ReadinessStoreFixture, ContinuePassesOverGrantedStepsAndBackNeverSkips)
{
    auto store = makeStore();
    for (const R r : allRequirements)
        probe->answers[r] = S::granted();
    // The one denial, so typing is the step that stops Continue; the steps before and after it can
    // be passed.
    probe->answers[R::accessibility] = S::denied();
    Tests::runTask(store->refreshAll());
    store->setStep(OnboardingStep::welcome);
    // Hearing is all granted: Continue lands on Typing.
    store->advance();
    EXPECT_EQ(store->step(), OnboardingStep::typeForYou);
    // Continue leaves typing although accessibility is still denied: requirements decide which
    // later steps are passed over, not whether the current one may be left.
    store->advance();
    // Key access is granted too.
    EXPECT_EQ(store->step(), OnboardingStep::yourKey);
    // Back stops at key access, which Continue had just passed over because it was granted.
    store->goBack();
    EXPECT_EQ(store->step(), OnboardingStep::feelYourKey);
    store->goBack();
    EXPECT_EQ(store->step(), OnboardingStep::typeForYou);
    store->setStep(OnboardingStep::welcome);
    // There is no step before welcome, so going back leaves the store where it is.
    store->goBack();
    EXPECT_EQ(store->step(), OnboardingStep::welcome);
}

TEST_F(ReadinessStoreFixture, SkipOnHearingLeavesOnlyWhileDictationCannotWork)
{
    auto store = makeStore();
    probe->answers[R::microphone] = S::denied();
    Tests::runTask(store->refreshAll());
    store->setStep(OnboardingStep::hearYou);
    // The outcome is just returned and the step stays at hearYou, so it is up to the caller to
    // close the window.
    EXPECT_EQ(store->skip(), SkipOutcome::exitToMenuBar());
    EXPECT_EQ(store->step(), OnboardingStep::hearYou);
    for (const R r : allRequirements)
        probe->answers[r] = S::granted();
    Tests::runTask(store->refreshAll());
    // The same call now advances, and this time the store moves its own step.
    EXPECT_EQ(store->skip().kind, SkipOutcome::Kind::advance);
    EXPECT_NE(store->step(), OnboardingStep::hearYou);
}

TEST_F(ReadinessStoreFixture, GuideIsConfirmedOnceByItsOwnRequirement)
{
    auto store = makeStore();
    probe->answers[R::accessibility] = S::denied();
    probe->answers[R::microphone] = S::denied();
    Tests::runTask(store->refreshAll());
    int confirmations = 0;
    // Changes to true are counted, so a signal for the flag going back to false adds nothing.
    QObject::connect(store.get(), &ReadinessStore::guideConfirmedChanged,
                     [&] { confirmations += store->guideConfirmed() ? 1 : 0; });
    store->enterGuideMode(R::accessibility);
    // A grant for another requirement during the guide must not confirm it.
    probe->answers[R::microphone] = S::granted();
    Tests::runTask(store->refreshAll());
    EXPECT_FALSE(store->guideConfirmed());
    probe->answers[R::accessibility] = S::granted();
    Tests::runTask(store->refreshAll());
    // The second refresh finds the same grant again and must not confirm a second time.
    Tests::runTask(store->refreshAll());
    EXPECT_TRUE(store->guideConfirmed());
    EXPECT_EQ(confirmations, 1);
    // Leaving the guide clears the confirmation, so the next guide starts unconfirmed.
    store->exitGuideMode(false);
    EXPECT_FALSE(store->guideConfirmed());
}
