#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// What dictation needs from the machine, in the order they are listed and tie-broken everywhere.
enum class Requirement {
    microphone,
    speechRecognition,
    speechModel,
    accessibility,
    inputMonitoring,
    polishEngine
};

inline constexpr std::array<Requirement, 6> allRequirements
    = { Requirement::microphone,    Requirement::speechRecognition, Requirement::speechModel,
        Requirement::accessibility, Requirement::inputMonitoring,   Requirement::polishEngine };

// The requirements the user is shown and asked to act on: all but the polish engine.
inline constexpr std::array<Requirement, 5> customerFacingRequirements
    = { Requirement::microphone, Requirement::speechRecognition, Requirement::speechModel,
        Requirement::accessibility, Requirement::inputMonitoring };

// What a missing requirement costs; ordered optional < degrades < required.
enum class Severity { optional = 0, degrades = 1, required = 2 };

std::optional<Severity> severityFromRawValue(int rawValue);

QString requirementName(Requirement requirement);
// Exact, case-sensitive match of the raw value.
std::optional<Requirement> requirementFromName(const QString &rawValue);
Severity requirementSeverity(Requirement requirement);
QString requirementTitle(Requirement requirement);
bool requirementIsPromptable(Requirement requirement);
std::optional<QString> requirementDegradedModeDescription(Requirement requirement);

// What is known of one requirement.
class RequirementStatus {
public:
    enum class Kind {
        unavailable,
        unknown,
        notDetermined,
        granted,
        denied,
        restricted,
        grantedButBroken
    };

    RequirementStatus() = default;
    static RequirementStatus unavailable(QString reason)
    {
        return RequirementStatus(Kind::unavailable, std::move(reason));
    }
    static RequirementStatus unknown() { return RequirementStatus(Kind::unknown); }
    static RequirementStatus notDetermined() { return RequirementStatus(Kind::notDetermined); }
    static RequirementStatus granted() { return RequirementStatus(Kind::granted); }
    static RequirementStatus denied() { return RequirementStatus(Kind::denied); }
    static RequirementStatus restricted() { return RequirementStatus(Kind::restricted); }
    static RequirementStatus grantedButBroken()
    {
        return RequirementStatus(Kind::grantedButBroken);
    }

    Kind kind() const { return m_kind; }
    // The reason of `unavailable`.
    const QString &reason() const { return m_reason; }

    bool isGranted() const { return m_kind == Kind::granted; }
    bool needsAttention() const { return m_kind != Kind::unknown && m_kind != Kind::granted; }
    bool isKnown() const { return m_kind != Kind::unknown; }

    friend bool operator==(const RequirementStatus &a, const RequirementStatus &b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::unavailable || a.m_reason == b.m_reason);
    }

private:
    explicit RequirementStatus(Kind kind, QString reason = {})
        : m_kind(kind)
        , m_reason(std::move(reason))
    {
    }
    Kind m_kind = Kind::unknown;
    QString m_reason;
};

} // namespace Quillora
