/*
 * Declares the onboarding steps and the functions that move between them. The functions take the
 * current step, some also the readiness, and return a step, a SkipOutcome or nothing, so the
 * caller has to keep the current step itself. Names from onboardingStepName() can be turned back
 * into steps, which lets a step be stored and resumed.
 */
#pragma once

#include "Onboarding/Readiness.h"

namespace Quillora {

enum class OnboardingStep {
    signIn,
    welcome,
    hearYou,
    typeForYou,
    feelYourKey,
    yourKey,
    tryIt,
    allSet,
    blocked
};

// A step added to the enum has to be added here by hand. Raising only the size would fill the
// extra place with the enumerator of value 0, signIn.
inline constexpr std::array<OnboardingStep, 9> allOnboardingSteps
    = { OnboardingStep::signIn,     OnboardingStep::welcome,     OnboardingStep::hearYou,
        OnboardingStep::typeForYou, OnboardingStep::feelYourKey, OnboardingStep::yourKey,
        OnboardingStep::tryIt,      OnboardingStep::allSet,      OnboardingStep::blocked };

QString onboardingStepName(OnboardingStep step);
// Exact, case-sensitive match.
std::optional<OnboardingStep> onboardingStepFromName(const QString &rawValue);

// What a Skip leads to: another step, or out of onboarding into the menu bar.
struct SkipOutcome {
    enum class Kind { advance, exitToMenuBar };
    Kind kind = Kind::exitToMenuBar;
    // Has a meaning only when kind is advance.
    OnboardingStep step = OnboardingStep::allSet;

    static SkipOutcome advance(OnboardingStep step) { return { Kind::advance, step }; }
    static SkipOutcome exitToMenuBar() { return { Kind::exitToMenuBar, OnboardingStep::allSet }; }

    // The step is compared only for advance, so two exits are equal whatever step they carry.
    friend bool operator==(const SkipOutcome &a, const SkipOutcome &b)
    {
        return a.kind == b.kind && (a.kind != Kind::advance || a.step == b.step);
    }
};

namespace OnboardingFlow {
const std::vector<OnboardingStep> &rail();
std::optional<int> railIndex(OnboardingStep step);
std::vector<Requirement> requirements(OnboardingStep step);
std::optional<Requirement> hotRequirement(OnboardingStep step);
bool canAutoSkip(OnboardingStep step, const Readiness &readiness);
OnboardingStep next(OnboardingStep after, const Readiness &readiness);
std::optional<OnboardingStep> previous(OnboardingStep before);
SkipOutcome skipOutcome(OnboardingStep at, const Readiness &readiness);
OnboardingStep start(const Readiness &readiness, std::optional<OnboardingStep> resuming,
                     bool hasCompletedOnboarding, bool isBundleSane, bool hasAccount);
OnboardingStep resumeStepAfterRelaunch(OnboardingStep from);
bool showsSkip(OnboardingStep step);
} // namespace OnboardingFlow

namespace WindowCopy {
QString railTitle(OnboardingStep step);
} // namespace WindowCopy

} // namespace Quillora
