/*
 * Supplies the fixed wording shown when the desktop's settings cannot be reached, built afresh on
 * each call to words().
 */
#include "unavailable/UnavailablePermissions.h"

using namespace Qt::StringLiterals;

namespace Quillora {

UnavailablePermissions::UnavailablePermissions(QString reason)
    : m_reason(std::move(reason))
{
}

SettingsWords UnavailablePermissions::words() const
{
    SettingsWords words;
    words.openSettingsLabel = u"Open Settings"_s;
    for (Requirement requirement : allRequirements)
        words.locations[requirement] = u"Your desktop's settings"_s;
    // Has to follow the loop, which would otherwise overwrite it with the general location: the
    // polish engine is reached at a local address, not through a desktop switch.
    words.locations[Requirement::polishEngine] = u"Ollama on this computer · 127.0.0.1:11434"_s;
    words.deniedNote = u"You'll need to turn this on yourself in your desktop's settings."_s;
    words.restrictedNote = u"An administrator of this computer controls this setting."_s;
    words.staleGrantNote = u"It is allowed, but it isn't working now."_s;
    words.guideSteps
        = { u"Open your desktop's settings"_s, u"Find the switch for Quillora"_s, u"Turn it on"_s };
    words.repairSteps = { u"Open your desktop's settings"_s, u"Turn the switch off and on"_s,
                          u"Start Quillora again"_s };
    return words;
}

} // namespace Quillora
