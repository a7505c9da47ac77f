#include "linux/Permissions/LinuxPermissions.h"

#include "Audio/InputDevices.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

template<typename Capability> bool works(const std::shared_ptr<Capability> &capability)
{
    return capability && capability->availability().available;
}

PermissionState grantedWhen(bool working)
{
    return working ? PermissionState::authorized : PermissionState::denied;
}

} // namespace

LinuxPermissions::LinuxPermissions(std::shared_ptr<AudioInput> audio,
                                   std::shared_ptr<SpeechRecognizer> speech,
                                   std::shared_ptr<FocusedElement> focused,
                                   std::shared_ptr<KeyEventSource> keys)
    : m_audio(std::move(audio))
    , m_speech(std::move(speech))
    , m_focused(std::move(focused))
    , m_keys(std::move(keys))
{
    if (m_speech)
        m_events.followSpeechRecognizer(m_speech.get());
    // Connected before anyone else can hear the events: whoever asks again on an announcement
    // finds the kept answer already gone.
    QObject::connect(&m_events, &PermissionEvents::changed, &m_events,
                     [this](Requirement requirement) {
                         if (requirement == Requirement::microphone)
                             m_recordable.reset();
                     });
}

PermissionState LinuxPermissions::microphone() const
{
    if (!m_audio)
        return PermissionState::denied;
    // Every question to the sound server is a round trip on the main thread, and readiness asks
    // every second while a view shows the microphone (four times a second while it is hot).
    // While the server announces its inputs coming and going, and the server itself going, the
    // last answer stands until an announcement: a poll with nothing changed asks nothing.
    if (m_recordable) {
        if (m_events.follows(Requirement::microphone))
            return grantedWhen(*m_recordable);
        // With no server to follow the last answer stands too, until a server is found.
        if (m_events.missesSoundServer()) {
            m_events.lookForSoundServer();
            return grantedWhen(*m_recordable);
        }
    }
    // The list of inputs, asked once, says both that the server answers and that it has an
    // input to record from.
    const bool recordable = !AudioInputDevices::all(m_audio->devices()).isEmpty();
    // From here on the server says when its inputs change (once one answers at all). Starting to
    // follow is announced too, so a change between the question and the start is asked about.
    m_events.watchSoundServer();
    if (m_events.follows(Requirement::microphone) || m_events.missesSoundServer())
        m_recordable = recordable;
    return grantedWhen(recordable);
}

PermissionState LinuxPermissions::speechRecognition() const
{
    return grantedWhen(works(m_speech));
}

bool LinuxPermissions::isAccessibilityTrusted() const
{
    m_events.watchAccessibility();
    return works(m_focused);
}

bool LinuxPermissions::isInputMonitoringAllowed() const
{
    return works(m_keys);
}

SettingsWords LinuxPermissions::words() const
{
    SettingsWords words;
    words.openSettingsLabel = u"Open Settings"_s;
    words.locations = {
        { Requirement::microphone, u"Linux · Settings › Sound › Input"_s },
        { Requirement::speechRecognition, u"Linux · speech recognition on this computer"_s },
        { Requirement::speechModel, u"Linux · the pocketsphinx-en-us package"_s },
        { Requirement::accessibility,
          u"Linux · the accessibility bus (the at-spi2-core package)"_s },
        { Requirement::inputMonitoring, u"Linux · an X11 desktop session"_s },
        { Requirement::polishEngine, u"Ollama on this computer · 127.0.0.1:11434"_s },
    };
    words.deniedNote = u"You'll need to turn this on yourself in your desktop's settings."_s;
    words.restrictedNote = u"An administrator of this computer controls this setting."_s;
    words.staleGrantNote = u"It is allowed, but it isn't working now."_s;
    words.guideSteps
        = { u"Open your desktop's settings"_s, u"Find the setting named above"_s, u"Turn it on"_s };
    words.repairSteps = { u"Open your desktop's settings"_s, u"Turn the setting off and on"_s,
                          u"Start Quillora again"_s };
    // What a Linux user really does where there is no switch to turn on.
    words.stepsFor = {
        // The model's files are looked for at every poll: no restart is needed.
        { Requirement::speechModel,
          { u"Install the pocketsphinx-en-us package"_s,
            u"Quillora notices it without a restart"_s } },
        { Requirement::speechRecognition,
          { u"Install the pocketsphinx-en-us package"_s,
            u"Quillora notices it without a restart"_s } },
        { Requirement::accessibility,
          { u"Install the at-spi2-core package"_s, u"Log out and log in again"_s,
            u"Start Quillora again"_s } },
        { Requirement::inputMonitoring,
          { u"Log out"_s, u"Choose an X11 (Xorg) session on the login screen"_s,
            u"Start Quillora again"_s } },
    };
    return words;
}

} // namespace Quillora
