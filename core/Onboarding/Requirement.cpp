/*
 * Fixed facts about each requirement, answered by plain lookups that keep no state: its stored
 * name, its severity, the title shown to the user, whether the system can prompt for it, and what
 * still works without it. Names go through one table in both directions, while the other answers
 * are chosen by switch or comparison.
 */
#include "Onboarding/Requirement.h"

#include "Base/EnumNames.h"

using namespace Qt::StringLiterals;

namespace Quillora {

std::optional<Severity> severityFromRawValue(int rawValue)
{
    // A cast to an enum class accepts an int that no enumerator has, so the range is checked
    // first: 2 becomes required, while 3 or -1 gives nullopt. The bounds must follow the values
    // given in Severity.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<Severity>(rawValue);
}

namespace {

constexpr auto kRequirementNames = enumNames<Requirement>({
    { Requirement::microphone, u"microphone" },
    { Requirement::speechRecognition, u"speechRecognition" },
    { Requirement::speechModel, u"speechModel" },
    { Requirement::accessibility, u"accessibility" },
    { Requirement::inputMonitoring, u"inputMonitoring" },
    { Requirement::polishEngine, u"polishEngine" },
});
// Reading a name back must lead to the requirement it was written for, so a table that is not
// one-to-one stops the build.
static_assert(kRequirementNames.isOneToOne());

} // namespace

QString requirementName(Requirement requirement)
{
    return kRequirementNames.name(requirement);
}

std::optional<Requirement> requirementFromName(const QString &rawValue)
{
    return kRequirementNames.value(rawValue);
}

Severity requirementSeverity(Requirement requirement)
{
    switch (requirement) {
    case Requirement::microphone:
    case Requirement::speechRecognition:
    case Requirement::speechModel:
        return Severity::required;
    case Requirement::accessibility:
    case Requirement::inputMonitoring:
        return Severity::degrades;
    case Requirement::polishEngine:
        return Severity::optional;
    }
    return Severity::optional;
}

QString requirementTitle(Requirement requirement)
{
    switch (requirement) {
    case Requirement::microphone:
        return u"Microphone"_s;
    case Requirement::speechRecognition:
        return u"Speech Recognition"_s;
    case Requirement::speechModel:
        return u"English (US) speech model"_s;
    case Requirement::accessibility:
        return u"Accessibility"_s;
    case Requirement::inputMonitoring:
        // Keys pressed in other applications reaching Quillora; the stored name stays
        // "inputMonitoring".
        return u"Keyboard access"_s;
    case Requirement::polishEngine:
        return u"Local polish"_s;
    }
    return {};
}

bool requirementIsPromptable(Requirement requirement)
{
    return requirement == Requirement::microphone || requirement == Requirement::speechRecognition
        || requirement == Requirement::inputMonitoring;
}

// The requirements with a text here are those whose severity is below required; for the others
// dictation has no reduced mode to describe, hence nullopt.
std::optional<QString> requirementDegradedModeDescription(Requirement requirement)
{
    switch (requirement) {
    case Requirement::accessibility:
        return u"Text will land on your clipboard — turn on Accessibility any time in Settings."_s;
    case Requirement::inputMonitoring:
        return u"The key is off — click the pill to dictate."_s;
    case Requirement::polishEngine:
        return u"Polish is off — your words are inserted exactly as spoken."_s;
    default:
        return std::nullopt;
    }
}

} // namespace Quillora
