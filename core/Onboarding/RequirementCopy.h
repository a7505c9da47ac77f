#pragma once

#include "Onboarding/Requirement.h"
#include "Onboarding/SettingsWords.h"

#include "Base/Environment.h"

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
    // What a Linux desktop offers where there is no switch to send the user to.
    chooseMicrophone,
    turnOn,
    copyInstallCommand,
    restartApplication,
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
// What a requirement row shows on a Linux desktop: what the user (or Quillora itself) can really
// do there, from the statuses and reasons the Linux probe reports.
RequirementPresentation rowPresentation(Requirement requirement, const RequirementStatus &status,
                                        const SettingsWords &words);
} // namespace RequirementCopy

// The reasons the Linux probe gives with `unavailable`, and what the rows offer for them.
namespace LinuxReadiness {
// A package the requirement needs is missing (the accessibility bus, the speech model).
inline const QString notInstalled = QStringLiteral("Not installed");
// No session bus: the accessibility bus can neither be asked for nor started.
inline const QString busUnreachable = QStringLiteral("The accessibility bus cannot be reached.");
// Keys pressed elsewhere reach an application only in an X11 session.
inline const QString needsX11 = QStringLiteral("Needs an X11 session");
// The command that installs the package a requirement needs; empty for the others.
QString installCommand(Requirement requirement);
// Said once accessibility is turned on: applications that started before it must start again.
QString restartSentence();
// A Wayland session ("WAYLAND_DISPLAY" set, or "XDG_SESSION_TYPE" reading "wayland"): the X
// server Quillora taps and types through is then only the compatibility server, which sees no
// key pressed in a Wayland window, however well the tap itself starts.
bool isWaylandSession(const Environment &environment);
} // namespace LinuxReadiness

} // namespace Quillora
