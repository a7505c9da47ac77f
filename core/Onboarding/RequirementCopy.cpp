/*
 * Turns a requirement and its status into the words, tone and action shown for it. The generic
 * presentation depends mostly on the status; rowPresentation starts from that result and
 * overwrites fields with what a Linux desktop can offer, using the commands and reasons of
 * LinuxReadiness. The functions keep no state: wording that differs between desktops comes in
 * through SettingsWords, and the session check reads the environment it is handed.
 */
#include "Onboarding/RequirementCopy.h"

using namespace Qt::StringLiterals;

namespace Quillora {

QString requirementActionLabel(RequirementAction action, const SettingsWords &words)
{
    switch (action) {
    case RequirementAction::allow:
        return u"Allow"_s;
    case RequirementAction::openSystemSettings:
        // The one label that is not fixed here, because each desktop names its settings
        // differently.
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
    case RequirementAction::chooseMicrophone:
        return u"Choose a microphone"_s;
    case RequirementAction::turnOn:
        return u"Turn on"_s;
    case RequirementAction::copyInstallCommand:
        return u"Copy the command"_s;
    case RequirementAction::restartApplication:
        return u"Restart Quillora"_s;
    }
    return {};
}

namespace RequirementCopy {

using Kind = RequirementStatus::Kind;

// Builds the sentence in order of precedence: a grant that does not work, then a block by the
// organization, then one sentence per requirement. That last group does not look at the status
// again, so denied and notDetermined read the same: for inputMonitoring both give "Turn on
// Keyboard access so the key works".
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
    // The values in each braced result follow the field order of RequirementPresentation: pill,
    // tone, action, whether the action is enabled, note. Reordering the struct's fields means
    // reordering them here too.
    switch (status.kind()) {
    case Kind::unknown:
        // Nothing is known yet, so there is no action to offer and the row stays quiet until a
        // real status arrives.
        return { u"Checking…"_s, StatusTone::quiet, std::nullopt, false, std::nullopt };
    case Kind::notDetermined:
        // An undecided requirement can be asked for directly only if it is promptable: the
        // microphone gets allow, while accessibility sends the user to the settings.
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
    // The reason itself becomes the pill text, so whoever reports unavailable is writing words the
    // user will read. The speech model and the polish engine are not switches in the system
    // settings, so each gets an action of its own.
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
    // Blocked and broken come before the requirement is looked at, so a speech model that is
    // grantedButBroken reads "Fix English (US) speech model…" and not "Install the speech model…".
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
    // An entry for this requirement wins whatever repairing says, and wins even if its list is
    // empty, because presence in the map is tested and not the content.
    if (const auto own = words.stepsFor.find(requirement); own != words.stepsFor.end())
        return own->second;
    return repairing ? words.repairSteps : words.guideSteps;
}

RequirementPresentation rowPresentation(Requirement requirement, const RequirementStatus &status,
                                        const SettingsWords &words)
{
    // The generic result is the starting point, so a field that a branch below leaves alone keeps
    // its value from presentation. When adding a branch, check the tone and note it inherits.
    RequirementPresentation shown = presentation(requirement, status, words);
    // Checking and granted look the same on each desktop. Returning here also means the branches
    // below deal only with requirements that need attention.
    if (status.kind() == Kind::unknown || status.kind() == Kind::granted)
        return shown;
    // Empty for requirements without a package; just the accessibility and speech model branches
    // put it into a note.
    const QString command = LinuxReadiness::installCommand(requirement);
    switch (requirement) {
    case Requirement::microphone:
        // The sound server lists no input, or the chosen one carries no sound.
        shown.pill
            = status.kind() == Kind::grantedButBroken ? u"No sound"_s : u"No microphone found"_s;
        shown.tone = StatusTone::neutral;
        shown.action = RequirementAction::chooseMicrophone;
        shown.isActionEnabled = true;
        shown.note = u"Plug in a microphone or pick another input; Quillora notices it within a "
                     "second."_s;
        return shown;
    case Requirement::accessibility:
        // The probe's reasons are told apart by their text, so the reason must be exactly the
        // shared notInstalled constant. A differently worded reason falls through to the next
        // branch, which offers no install command.
        if (status.kind() == Kind::unavailable && status.reason() == LinuxReadiness::notInstalled) {
            shown.pill = LinuxReadiness::notInstalled;
            shown.action = RequirementAction::copyInstallCommand;
            shown.isActionEnabled = true;
            shown.note = u"The accessibility bus is not installed. Install it with “"_s + command
                + u"”, then log out and in again."_s;
            return shown;
        }
        if (status.kind() == Kind::unavailable) {
            // Without a session bus there is nothing to switch on.
            shown.pill = status.reason();
            // The action stays visible but disabled, so the row keeps its shape while the pill
            // gives the reason it cannot be used.
            shown.action = RequirementAction::turnOn;
            shown.isActionEnabled = false;
            shown.note = std::nullopt;
            return shown;
        }
        // Reached by the statuses other than unknown, granted and unavailable. Tone is set
        // explicitly because restricted and grantedButBroken arrive here with the fault tone.
        shown.pill = u"Off"_s;
        shown.tone = StatusTone::neutral;
        shown.action = RequirementAction::turnOn;
        shown.isActionEnabled = true;
        shown.note = u"Quillora turns on the desktop's accessibility switch itself. "_s
            + LinuxReadiness::restartSentence();
        return shown;
    case Requirement::inputMonitoring:
        // Here the session is suitable and a restart is enough, so this must be tested before the
        // X11 advice below, which would send the user to log out for nothing. The fault tone from
        // presentation is kept.
        if (status.kind() == Kind::grantedButBroken) {
            shown.pill = u"Not listening"_s;
            shown.action = RequirementAction::restartApplication;
            shown.isActionEnabled = true;
            shown.note = u"The key can be heard in this session, but Quillora started listening "
                         "before it could. Restarting Quillora picks it up."_s;
            return shown;
        }
        shown.pill = LinuxReadiness::needsX11;
        shown.tone = StatusTone::neutral;
        // Changing the session happens at the login screen, outside the application, so the
        // generic action is removed and the note carries the instructions.
        shown.action = std::nullopt;
        shown.isActionEnabled = false;
        shown.note = u"Quillora hears the key through the X server, which a Wayland session keeps "
                     "from other applications. Log out and choose an X11 (Xorg) session on the "
                     "login screen."_s;
        return shown;
    case Requirement::speechModel:
        // Only unavailable carries a reason; for other statuses reason() would be empty and leave
        // a blank pill, so the fixed text stands in.
        shown.pill
            = status.kind() == Kind::unavailable ? status.reason() : LinuxReadiness::notInstalled;
        shown.tone = StatusTone::neutral;
        shown.action = RequirementAction::copyInstallCommand;
        shown.isActionEnabled = true;
        shown.note = u"The on-device recogniser needs its English model. Install it with “"_s
            + command + u"”; Quillora notices it without a restart."_s;
        return shown;
    // No Linux wording of their own: the generic presentation is shown unchanged.
    case Requirement::speechRecognition:
    case Requirement::polishEngine:
        return shown;
    }
    return shown;
}

} // namespace RequirementCopy

namespace LinuxReadiness {

QString installCommand(Requirement requirement)
{
    switch (requirement) {
    case Requirement::accessibility:
        return u"sudo apt install at-spi2-core"_s;
    // Recognition and its model share one package, so both cases give the same command.
    case Requirement::speechModel:
    case Requirement::speechRecognition:
        return u"sudo apt install pocketsphinx-en-us"_s;
    default:
        return {};
    }
}

QString restartSentence()
{
    return u"Qt and KDE applications that were already open must be restarted once before text "
           "can be typed into them."_s;
}

bool isWaylandSession(const Environment &environment)
{
    // An unset variable and an empty one count the same. A non-empty WAYLAND_DISPLAY decides
    // alone: with "wayland-0" the answer is true even if XDG_SESSION_TYPE reads "x11".
    if (!environment.value(u"WAYLAND_DISPLAY"_s).value_or(QString()).isEmpty())
        return true;
    // Spaces and letter case are ignored, so " Wayland" matches too; an unset variable becomes an
    // empty string and gives false.
    return environment.value(u"XDG_SESSION_TYPE"_s).value_or(QString()).trimmed().toLower()
        == u"wayland"_s;
}

} // namespace LinuxReadiness

} // namespace Quillora
