/*
 * Filters the fixed list of customer-facing requirements down to the rows to show, keeping the
 * list's order.
 */
#include "SettingsRoom/PermissionsRules.h"

namespace Quillora::PermissionsRules {

std::vector<Requirement> shown(const Readiness &readiness)
{
    std::vector<Requirement> requirements;
    for (const Requirement requirement : customerFacingRequirements) {
        if (requirement == Requirement::speechRecognition)
            continue;
        if (requirement == Requirement::speechModel) {
            const RequirementStatus status = readiness[requirement];
            // An unknown status hides the row just as a granted one does, so the model is listed
            // only once it is known to be missing.
            if (status.isGranted() || !status.isKnown())
                continue;
        }
        requirements.push_back(requirement);
    }
    return requirements;
}

} // namespace Quillora::PermissionsRules
