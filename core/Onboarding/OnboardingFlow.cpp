/*
 * Works out which onboarding screen comes first, next or before, as functions of a step and the
 * readiness passed in, with no state kept between calls. The ordered list from rail() is the base:
 * railIndex() turns a step into a position, and the moving functions add or subtract one from it.
 * signIn and blocked are not on that list, so they have no position and take the fallback
 * branches. The requirements of a step feed canAutoSkip(), which next() asks before stopping at a
 * screen.
 */
#include "Onboarding/OnboardingFlow.h"

#include "Base/EnumNames.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr auto kStepNames = enumNames<OnboardingStep>({
    { OnboardingStep::signIn, u"signIn" },
    { OnboardingStep::welcome, u"welcome" },
    { OnboardingStep::hearYou, u"hearYou" },
    { OnboardingStep::typeForYou, u"typeForYou" },
    { OnboardingStep::feelYourKey, u"feelYourKey" },
    { OnboardingStep::yourKey, u"yourKey" },
    { OnboardingStep::tryIt, u"tryIt" },
    { OnboardingStep::allSet, u"allSet" },
    { OnboardingStep::blocked, u"blocked" },
});
// The names are stored as the resume step and read back, so two steps sharing a name could not be
// told apart after a load.
static_assert(kStepNames.isOneToOne());

} // namespace

QString onboardingStepName(OnboardingStep step)
{
    return kStepNames.name(step);
}

std::optional<OnboardingStep> onboardingStepFromName(const QString &rawValue)
{
    return kStepNames.value(rawValue);
}

namespace OnboardingFlow {

const std::vector<OnboardingStep> &rail()
{
    static const std::vector<OnboardingStep> steps
        = { OnboardingStep::welcome,     OnboardingStep::hearYou, OnboardingStep::typeForYou,
            OnboardingStep::feelYourKey, OnboardingStep::yourKey, OnboardingStep::tryIt,
            OnboardingStep::allSet };
    return steps;
}

std::optional<int> railIndex(OnboardingStep step)
{
    const auto &r = rail();
    const auto it = std::find(r.begin(), r.end(), step);
    if (it == r.end())
        return std::nullopt;
    return static_cast<int>(it - r.begin());
}

std::vector<Requirement> requirements(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::hearYou:
        // The order matters: hotRequirement() takes the first entry, so the microphone is the one
        // for this step.
        return { Requirement::microphone, Requirement::speechRecognition,
                 Requirement::speechModel };
    case OnboardingStep::typeForYou:
        return { Requirement::accessibility };
    case OnboardingStep::feelYourKey:
        return { Requirement::inputMonitoring };
    default:
        return {};
    }
}

std::optional<Requirement> hotRequirement(OnboardingStep step)
{
    const auto list = requirements(step);
    if (list.empty())
        return std::nullopt;
    return list.front();
}

bool canAutoSkip(OnboardingStep step, const Readiness &readiness)
{
    auto list = requirements(step);
    // A missing speech model never holds the step: it downloads in the background.
    std::erase(list, Requirement::speechModel);
    // A step that requires nothing is there to be seen. Without this check all_of over the empty
    // list would be true, and next() would pass over welcome, yourKey, tryIt and even allSet.
    if (list.empty())
        return false;
    return std::all_of(list.begin(), list.end(),
                       [&](Requirement r) { return readiness[r].isGranted(); });
}

OnboardingStep next(OnboardingStep after, const Readiness &readiness)
{
    const auto index = railIndex(after);
    if (!index)
        return OnboardingStep::allSet;
    const auto &r = rail();
    // With microphone and speech recognition granted but accessibility denied, going on from
    // welcome passes over hearYou and stops at typeForYou.
    for (size_t i = static_cast<size_t>(*index) + 1; i < r.size(); ++i) {
        if (!canAutoSkip(r[i], readiness))
            return r[i];
    }
    // Reached only from allSet itself: allSet ends the list and is never auto-skipped, so from an
    // earlier step the loop has already returned.
    return OnboardingStep::allSet;
}

// Readiness plays no part here, so going back can land on a screen that next() passed over.
std::optional<OnboardingStep> previous(OnboardingStep before)
{
    const auto index = railIndex(before);
    if (!index || *index == 0)
        return std::nullopt;
    return rail()[static_cast<size_t>(*index) - 1];
}

SkipOutcome skipOutcome(OnboardingStep at, const Readiness &readiness)
{
    if (at == OnboardingStep::hearYou && !readiness.canDictateAtAll())
        return SkipOutcome::exitToMenuBar();
    const auto index = railIndex(at);
    if (!index || static_cast<size_t>(*index) + 1 >= rail().size())
        return SkipOutcome::advance(OnboardingStep::allSet);
    // Unlike next(), a skip moves exactly one place, even onto a step whose requirements are
    // already granted.
    return SkipOutcome::advance(rail()[static_cast<size_t>(*index) + 1]);
}

// The order of the checks is the priority: a bad bundle blocks everything, then a missing account,
// and a resume step wins over the completed flag.
OnboardingStep start(const Readiness &, std::optional<OnboardingStep> resuming,
                     bool hasCompletedOnboarding, bool isBundleSane, bool hasAccount)
{
    if (!isBundleSane)
        return OnboardingStep::blocked;
    if (!hasAccount)
        return OnboardingStep::signIn;
    // Only steps on the rail are resumed; a stored signIn or blocked falls through to the
    // completed flag.
    if (resuming && railIndex(*resuming))
        return *resuming;
    if (hasCompletedOnboarding)
        return OnboardingStep::allSet;
    return OnboardingStep::welcome;
}

OnboardingStep resumeStepAfterRelaunch(OnboardingStep from)
{
    // The step that led to the relaunch counts as dealt with: from feelYourKey, at index 3, it
    // resumes at yourKey, at index 4.
    const auto index = railIndex(from);
    if (!index || static_cast<size_t>(*index) + 1 >= rail().size())
        return OnboardingStep::allSet;
    return rail()[static_cast<size_t>(*index) + 1];
}

bool showsSkip(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::hearYou:
    case OnboardingStep::typeForYou:
    case OnboardingStep::feelYourKey:
    case OnboardingStep::yourKey:
    case OnboardingStep::tryIt:
        return true;
    default:
        return false;
    }
}

} // namespace OnboardingFlow

namespace WindowCopy {

QString railTitle(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::signIn:
        return u"Account"_s;
    case OnboardingStep::welcome:
        return u"Welcome"_s;
    case OnboardingStep::hearYou:
        return u"Hearing"_s;
    case OnboardingStep::typeForYou:
        return u"Typing"_s;
    case OnboardingStep::feelYourKey:
        return u"Key access"_s;
    case OnboardingStep::yourKey:
        return u"Your key"_s;
    case OnboardingStep::tryIt:
        return u"Try it"_s;
    case OnboardingStep::allSet:
        return u"Done"_s;
    case OnboardingStep::blocked:
        return u"Blocked"_s;
    }
    return {};
}

} // namespace WindowCopy

} // namespace Quillora
