#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QString>

namespace Quillora {

// The four permission states, read without asking for anything.
struct PermissionPreflightStatus {
    // "not-yet-asked", "restricted", "DENIED", "authorized" or "unknown".
    QString mic;
    QString speech;
    bool accessibility = false;
    bool inputMonitoring = false;

    // The one line the diagnostics log gets when dictation starts.
    QString reportLine() const;
};

namespace PermissionReport {

// A status as the preflight line spells it.
QString preflightWord(const RequirementStatus &status);

struct Facts {
    QString version;
    std::optional<QString> bundleIdentifier;
    QString executablePath;
    QString systemVersion;
};

// Five lines about one requirement, for the user to paste into a support request.
QString diagnostics(Requirement requirement, const Facts &facts);

} // namespace PermissionReport

} // namespace Quillora
