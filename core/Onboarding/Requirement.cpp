#include "Onboarding/Requirement.h"

#include "Base/EnumNames.h"

using namespace Qt::StringLiterals;

namespace Quillora {

std::optional<Severity> severityFromRawValue(int rawValue)
{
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
        return u"Input Monitoring"_s;
    case Requirement::polishEngine:
        return u"Local polish"_s;
    }
    return {};
}

QString requirementLocationSubtext(Requirement requirement)
{
    switch (requirement) {
    case Requirement::microphone:
        return u"macOS · Privacy & Security › Microphone"_s;
    case Requirement::speechRecognition:
        return u"macOS · Privacy & Security › Speech Recognition"_s;
    case Requirement::speechModel:
        return u"macOS · Keyboard › Dictation"_s;
    case Requirement::accessibility:
        return u"macOS · Privacy & Security › Accessibility"_s;
    case Requirement::inputMonitoring:
        return u"macOS · Privacy & Security › Input Monitoring"_s;
    case Requirement::polishEngine:
        return u"Ollama on this Mac · 127.0.0.1:11434"_s;
    }
    return {};
}

std::optional<QString> requirementDeepLink(Requirement requirement)
{
    switch (requirement) {
    case Requirement::microphone:
        return u"x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"_s;
    case Requirement::speechRecognition:
        return u"x-apple.systempreferences:com.apple.preference.security?Privacy_SpeechRecognition"_s;
    case Requirement::speechModel:
        return u"x-apple.systempreferences:com.apple.preference.keyboard?Dictation"_s;
    case Requirement::accessibility:
        return u"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"_s;
    case Requirement::inputMonitoring:
        return u"x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"_s;
    case Requirement::polishEngine:
        return std::nullopt;
    }
    return std::nullopt;
}

QString requirementFallbackDeepLink()
{
    return u"x-apple.systempreferences:com.apple.preference.security"_s;
}

std::optional<QString> requirementTccServiceName(Requirement requirement)
{
    switch (requirement) {
    case Requirement::microphone:
        return u"Microphone"_s;
    case Requirement::speechRecognition:
        return u"SpeechRecognition"_s;
    case Requirement::accessibility:
        return u"Accessibility"_s;
    case Requirement::inputMonitoring:
        return u"ListenEvent"_s;
    case Requirement::speechModel:
    case Requirement::polishEngine:
        return std::nullopt;
    }
    return std::nullopt;
}

bool requirementIsPromptable(Requirement requirement)
{
    return requirement == Requirement::microphone || requirement == Requirement::speechRecognition
        || requirement == Requirement::inputMonitoring;
}

std::optional<QString> requirementDegradedModeDescription(Requirement requirement)
{
    switch (requirement) {
    case Requirement::accessibility:
        return u"Text will land on your clipboard — turn on Accessibility any time in Settings."_s;
    case Requirement::inputMonitoring:
        return u"The key is off — press and hold the Dock's mic to dictate."_s;
    case Requirement::polishEngine:
        return u"Polish is off — your words are inserted exactly as spoken."_s;
    default:
        return std::nullopt;
    }
}

} // namespace Quillora
