#pragma once

#include "Onboarding/Requirement.h"
#include "Onboarding/SettingsWords.h"

#include <QtCore/QStringList>

namespace Quillora {

enum class RequirementAction {
    allow,
    openSystemSettings,
    advance,
    fixStaleGrant,
    openDictationSettings,
    copyDetails,
    setUpPolish,
};

QString requirementActionLabel(RequirementAction action, const SettingsWords &words);

enum class StatusTone { quiet, affirmed, neutral, fault };

struct RequirementPresentation {
    QString pill;
    StatusTone tone = StatusTone::quiet;
    std::optional<RequirementAction> action;
    bool isActionEnabled = false;
    std::optional<QString> note;

    friend bool operator==(const RequirementPresentation &, const RequirementPresentation &)
        = default;
};

// Every text about a requirement, in fixed English; the desktop's own words come from `words`.
namespace RequirementCopy {
QString headline(Requirement requirement, const RequirementStatus &status);
RequirementPresentation presentation(Requirement requirement, const RequirementStatus &status,
                                     const SettingsWords &words);
QString repairMenuTitle(Requirement requirement, const RequirementStatus &status);
QStringList guideSteps(Requirement requirement, bool repairing, const SettingsWords &words);
} // namespace RequirementCopy

} // namespace Quillora
