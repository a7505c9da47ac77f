/*
 * Checks the rules that move a user through onboarding: forward past granted steps, back, out by
 * skipping, and to the right step at launch or after a relaunch. The functions get the current
 * step and, where it matters, a Readiness as arguments, so each expectation stands alone and needs
 * no store. The granted helper builds those Readiness values. Moving on and skipping follow
 * different rules, and several expectations exist to keep them apart.
 */
#include "Onboarding/OnboardingFlow.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;
using Step = OnboardingStep;

// The map is taken by value and filled in, so the caller's copy is untouched. The loop runs last:
// a requirement given in both places ends up granted, and one given in neither has no entry.
Readiness granted(std::initializer_list<R> requirements, std::map<R, S> extra = {})
{
    for (R r : requirements)
        extra[r] = S::granted();
    return Readiness(extra);
}

TEST(OnboardingFlow, NextSkipsStepsWhoseRequirementsAreGranted)
{
    struct Row {
        const char *name;
        Step after;
        Readiness readiness;
        Step expected;
    };
    // In the first row hearing, typing and key access are all granted, so next passes three steps
    // and stops at yourKey; the missing model does not count. In the fourth row typing is passed
    // but the denial stops it at feelYourKey. The last rows show that allSet, signIn and blocked
    // all lead to allSet, so next has an answer for them too.
    const Row rows[] = {
        { "missing model does not hold hearing", Step::welcome,
          granted({ R::microphone, R::speechRecognition, R::accessibility, R::inputMonitoring },
                  { { R::speechModel, S::unavailable(u"Not downloaded"_s) } }),
          Step::yourKey },
        { "unknown readiness", Step::welcome, Readiness::unknown(), Step::hearYou },
        { "empty readiness", Step::welcome, Readiness(), Step::hearYou },
        { "input monitoring denied", Step::hearYou,
          granted({ R::accessibility }, { { R::inputMonitoring, S::denied() } }),
          Step::feelYourKey },
        { "broken grant holds the step", Step::hearYou,
          Readiness({ { R::accessibility, S::grantedButBroken() } }), Step::typeForYou },
        { "your key is never skipped", Step::feelYourKey, Readiness::unknown(), Step::yourKey },
        { "after try it", Step::tryIt, Readiness(), Step::allSet },
        { "after all set", Step::allSet, Readiness(), Step::allSet },
        { "after sign in", Step::signIn, Readiness(), Step::allSet },
        { "after blocked", Step::blocked, Readiness(), Step::allSet },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OnboardingFlow::next(row.after, row.readiness), row.expected);
    }
    // yourKey has no requirement of its own, as hotRequirement shows further down, so no grant can
    // make it pass by itself.
    EXPECT_FALSE(OnboardingFlow::canAutoSkip(Step::yourKey, granted({ R::microphone })));
    EXPECT_TRUE(OnboardingFlow::canAutoSkip(Step::hearYou,
                                            granted({ R::microphone, R::speechRecognition })));
}

TEST(OnboardingFlow, BackSkipAndStart)
{
    // These three have nothing before them, so the caller must be ready for nullopt.
    EXPECT_EQ(OnboardingFlow::previous(Step::welcome), std::nullopt);
    EXPECT_EQ(OnboardingFlow::previous(Step::signIn), std::nullopt);
    EXPECT_EQ(OnboardingFlow::previous(Step::blocked), std::nullopt);
    EXPECT_EQ(OnboardingFlow::previous(Step::hearYou), Step::welcome);
    EXPECT_EQ(OnboardingFlow::previous(Step::allSet), Step::tryIt);

    const Readiness hearing = granted({ R::microphone, R::speechRecognition, R::speechModel });
    EXPECT_EQ(OnboardingFlow::skipOutcome(Step::hearYou, hearing),
              SkipOutcome::advance(Step::typeForYou));
    // Skipping asks for more than auto-skipping: without the speech model canAutoSkip lets hearYou
    // pass, but skip leaves onboarding instead of advancing.
    EXPECT_EQ(OnboardingFlow::skipOutcome(Step::hearYou,
                                          granted({ R::microphone, R::speechRecognition })),
              SkipOutcome::exitToMenuBar());
    // Skip goes to the step right after, even though input monitoring is granted and next would
    // have passed over feelYourKey.
    EXPECT_EQ(OnboardingFlow::skipOutcome(Step::typeForYou, granted({ R::inputMonitoring })),
              SkipOutcome::advance(Step::feelYourKey));
    for (Step s : { Step::tryIt, Step::allSet, Step::signIn })
        EXPECT_EQ(OnboardingFlow::skipOutcome(s, Readiness()), SkipOutcome::advance(Step::allSet));

    const Readiness r;
    // With all three flags false the result is blocked. With just the second true it is signIn,
    // although a resume step is given; with all three true that step is used.
    EXPECT_EQ(OnboardingFlow::start(r, std::nullopt, false, false, false), Step::blocked);
    EXPECT_EQ(OnboardingFlow::start(r, Step::tryIt, false, true, false), Step::signIn);
    EXPECT_EQ(OnboardingFlow::start(r, Step::tryIt, true, true, true), Step::tryIt);
    // A saved signIn is not resumed once the last flag is true: the user starts at welcome.
    EXPECT_EQ(OnboardingFlow::start(r, Step::signIn, false, true, true), Step::welcome);
    EXPECT_EQ(OnboardingFlow::start(r, std::nullopt, true, true, true), Step::allSet);

    // A relaunch picks up after key access rather than on it. The three results agree with what
    // next gives for these steps.
    EXPECT_EQ(OnboardingFlow::resumeStepAfterRelaunch(Step::feelYourKey), Step::yourKey);
    EXPECT_EQ(OnboardingFlow::resumeStepAfterRelaunch(Step::allSet), Step::allSet);
    EXPECT_EQ(OnboardingFlow::resumeStepAfterRelaunch(Step::blocked), Step::allSet);
}

TEST(OnboardingFlow, StepsAndRail)
{
    // Step names are matched by case, and an unknown name gives nullopt rather than a default
    // step.
    EXPECT_EQ(onboardingStepFromName(u"Welcome"_s), std::nullopt);
    EXPECT_EQ(onboardingStepFromName(u"tryIt"_s), Step::tryIt);
    // The rail counts from 0, so its seven steps, welcome to allSet, take 0 to 6; blocked has no
    // place on it.
    EXPECT_EQ(OnboardingFlow::railIndex(Step::welcome), 0);
    EXPECT_EQ(OnboardingFlow::railIndex(Step::allSet), 6);
    EXPECT_EQ(OnboardingFlow::railIndex(Step::blocked), std::nullopt);
    // Hearing needs two grants to be passed, yet a single requirement, the microphone, is the one
    // to poll fast.
    EXPECT_EQ(OnboardingFlow::hotRequirement(Step::hearYou), R::microphone);
    EXPECT_EQ(OnboardingFlow::hotRequirement(Step::yourKey), std::nullopt);
    EXPECT_TRUE(OnboardingFlow::showsSkip(Step::tryIt));
    EXPECT_FALSE(OnboardingFlow::showsSkip(Step::allSet));
    EXPECT_EQ(WindowCopy::railTitle(Step::feelYourKey), u"Key access"_s);
}

} // namespace
