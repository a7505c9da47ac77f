/*
 * Supplies the fixed macOS texts and settings links that a fake permissions object starts with.
 * The constructor copies them into m_words, which words() hands out until setWords() replaces
 * them. The maps are keyed by requirement and not equally complete, so a lookup has to cope with a
 * missing entry.
 */
#include "fake/FakePermissions.h"

using namespace Qt::StringLiterals;

namespace Quillora {

FakePermissions::FakePermissions()
    : m_words(originalWords())
{
}

SettingsWords FakePermissions::originalWords()
{
    // Shared stem of the privacy links; a pane is picked by the query added to it, as in
    // "?Privacy_Microphone".
    const QString security = u"x-apple.systempreferences:com.apple.preference.security"_s;
    SettingsWords words;
    words.openSettingsLabel = u"Open System Settings"_s;
    words.locations = {
        { Requirement::microphone, u"macOS · Privacy & Security › Microphone"_s },
        { Requirement::speechRecognition, u"macOS · Privacy & Security › Speech Recognition"_s },
        { Requirement::speechModel, u"macOS · Keyboard › Dictation"_s },
        { Requirement::accessibility, u"macOS · Privacy & Security › Accessibility"_s },
        { Requirement::inputMonitoring, u"macOS · Privacy & Security › Input Monitoring"_s },
        { Requirement::polishEngine, u"Ollama on this Mac · 127.0.0.1:11434"_s },
    };
    // polishEngine has a location above but no entry here, since it names a local server and not a
    // settings pane.
    words.links = {
        { Requirement::microphone, security + u"?Privacy_Microphone"_s },
        { Requirement::speechRecognition, security + u"?Privacy_SpeechRecognition"_s },
        { Requirement::speechModel,
          u"x-apple.systempreferences:com.apple.preference.keyboard?Dictation"_s },
        { Requirement::accessibility, security + u"?Privacy_Accessibility"_s },
        { Requirement::inputMonitoring, security + u"?Privacy_ListenEvent"_s },
    };
    // The stem without a query, so it names no single privacy pane.
    words.fallbackLink = security;
    // These names equal the part after "Privacy_" in the links: input monitoring is "ListenEvent"
    // in both. speechModel and polishEngine have none.
    words.resetNames = {
        { Requirement::microphone, u"Microphone"_s },
        { Requirement::speechRecognition, u"SpeechRecognition"_s },
        { Requirement::accessibility, u"Accessibility"_s },
        { Requirement::inputMonitoring, u"ListenEvent"_s },
    };
    words.deniedNote = u"You'll need to turn this on yourself; macOS only asks once."_s;
    words.restrictedNote = u"A profile on this Mac controls this setting."_s;
    words.staleGrantNote
        = u"The switch is on, but macOS is applying it to an older copy of Quillora."_s;
    words.guideSteps = { u"Find Quillora in the list"_s, u"Turn the switch on"_s,
                         u"Enter your password if asked"_s };
    words.repairSteps = { u"Find Quillora in the list"_s, u"Select it and press −"_s,
                          u"Press + and choose Quillora again"_s };
    return words;
}

} // namespace Quillora
