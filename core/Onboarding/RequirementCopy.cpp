#include "Onboarding/RequirementCopy.h"

using namespace Qt::StringLiterals;

namespace Quillora {

QString requirementActionLabel(RequirementAction action, const SettingsWords &words)
{
    switch (action) {
    case RequirementAction::allow:
        return u"Allow"_s;
    case RequirementAction::openSystemSettings:
        return words.openSettingsLabel;
    case RequirementAction::advance:
        return u"Continue"_s;
    case RequirementAction::fixStaleGrant:
        return u"Fix this"_s;
    case RequirementAction::openDictationSettings:
        return u"How to install it"_s;
    case RequirementAction::copyDetails:
        return u"Copy details"_s;
    case RequirementAction::setUpPolish:
        return u"Set up local polish"_s;
    }
    return {};
}

namespace RequirementCopy {

using Kind = RequirementStatus::Kind;

QString headline(Requirement requirement, const RequirementStatus &status)
{
    const QString title = requirementTitle(requirement);
    if (status.kind() == Kind::grantedButBroken) {
        // Allowed, yet not working: say what is missing now.
        switch (requirement) {
        case Requirement::microphone:
            return u"The microphone is on, but no sound comes through"_s;
        case Requirement::inputMonitoring:
            return u"The key is allowed, but its presses don't reach Quillora"_s;
        default:
            return title + u" is on, but isn't working now"_s;
        }
    }
    if (status.kind() == Kind::restricted)
        return title + u" is blocked by your organization"_s;
    switch (requirement) {
    case Requirement::microphone:
    case Requirement::speechRecognition:
        return u"Turn on "_s + title + u" so Quillora can hear you"_s;
    case Requirement::speechModel:
        return u"Install the English speech model to dictate"_s;
    case Requirement::accessibility:
        return u"Turn on Accessibility so text lands at your cursor"_s;
    case Requirement::inputMonitoring:
        return u"Turn on "_s + title + u" so the key works"_s;
    case Requirement::polishEngine:
        return u"Local polish is not running — words are inserted as spoken"_s;
    }
    return {};
}

RequirementPresentation presentation(Requirement requirement, const RequirementStatus &status,
                                     const SettingsWords &words)
{
    switch (status.kind()) {
    case Kind::unknown:
        return { u"Checking…"_s, StatusTone::quiet, std::nullopt, false, std::nullopt };
    case Kind::notDetermined:
        return { u"Not set"_s, StatusTone::neutral,
                 requirementIsPromptable(requirement) ? RequirementAction::allow
                                                      : RequirementAction::openSystemSettings,
                 true, std::nullopt };
    case Kind::granted:
        return { u"On"_s, StatusTone::affirmed, RequirementAction::advance, true, std::nullopt };
    case Kind::denied:
        return { u"Off"_s, StatusTone::neutral, RequirementAction::openSystemSettings, true,
                 words.deniedNote };
    case Kind::restricted:
        return { u"Blocked by your organization"_s, StatusTone::fault,
                 RequirementAction::copyDetails, true, words.restrictedNote };
    case Kind::grantedButBroken:
        return { u"Needs repair"_s, StatusTone::fault, RequirementAction::fixStaleGrant, true,
                 words.staleGrantNote };
    case Kind::unavailable: {
        RequirementAction action = RequirementAction::openSystemSettings;
        if (requirement == Requirement::speechModel)
            action = RequirementAction::openDictationSettings;
        else if (requirement == Requirement::polishEngine)
            action = RequirementAction::setUpPolish;
        return { status.reason(), StatusTone::neutral, action, true, std::nullopt };
    }
    }
    return {};
}

QString repairMenuTitle(Requirement requirement, const RequirementStatus &status)
{
    const QString title = requirementTitle(requirement);
    if (status.kind() == Kind::restricted)
        return title + u" is blocked…"_s;
    if (status.kind() == Kind::grantedButBroken)
        return u"Fix "_s + title + u"…"_s;
    if (requirement == Requirement::polishEngine)
        return u"Set up local polish…"_s;
    if (requirement == Requirement::speechModel)
        return u"Install the speech model…"_s;
    return u"Turn on "_s + title + u"…"_s;
}

QStringList guideSteps(Requirement requirement, bool repairing, const SettingsWords &words)
{
    if (const auto own = words.stepsFor.find(requirement); own != words.stepsFor.end())
        return own->second;
    return repairing ? words.repairSteps : words.guideSteps;
}

} // namespace RequirementCopy

} // namespace Quillora
