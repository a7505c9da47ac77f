#include "linux/Permissions/LinuxPermissions.h"

using namespace Qt::StringLiterals;

namespace Quillora {

SettingsWords LinuxPermissions::words() const
{
    SettingsWords words;
    words.openSettingsLabel = u"Open Settings"_s;
    words.locations = {
        { Requirement::microphone, u"Linux · Settings › Sound › Input"_s },
        { Requirement::speechRecognition, u"Linux · speech recognition on this computer"_s },
        { Requirement::speechModel, u"Linux · the pocketsphinx-en-us package"_s },
        { Requirement::accessibility, u"Linux · Settings › Accessibility"_s },
        { Requirement::inputMonitoring, u"Linux · an X11 desktop session"_s },
        { Requirement::polishEngine, u"Ollama on this computer · 127.0.0.1:11434"_s },
    };
    words.deniedNote = u"You'll need to turn this on yourself in your desktop's settings."_s;
    words.restrictedNote = u"An administrator of this computer controls this setting."_s;
    words.staleGrantNote
        = u"The switch is on, but the desktop is applying it to an older copy of Quillora."_s;
    words.guideSteps
        = { u"Open your desktop's settings"_s, u"Find the setting named above"_s, u"Turn it on"_s };
    words.repairSteps = { u"Open your desktop's settings"_s, u"Turn the setting off and on"_s,
                          u"Start Quillora again"_s };
    return words;
}

} // namespace Quillora
