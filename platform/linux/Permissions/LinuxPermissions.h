#pragma once

#include "AudioInput.h"
#include "FocusedElement.h"
#include "KeyEventSource.h"
#include "Permissions.h"
#include "SpeechRecognizer.h"
#include "linux/Permissions/LinuxPermissionEvents.h"

#include <memory>
#include <optional>

namespace Quillora {

// An X11 desktop session: no per-application privacy switches and no settings links that work
// across desktops, so the words name what Linux does have (the sound input, the accessibility
// bus, the X session) and nothing is opened yet. Nothing is ever asked of the user either: a
// permission reads granted exactly when the capability behind it works here, and refused when it
// does not, never undetermined.
class LinuxPermissions final : public Permissions {
public:
    // The capabilities whose working stands for each permission; any may be null (refused).
    LinuxPermissions(std::shared_ptr<AudioInput> audio, std::shared_ptr<SpeechRecognizer> speech,
                     std::shared_ptr<FocusedElement> focused, std::shared_ptr<KeyEventSource> keys);

    Availability availability() const override { return Availability::yes(); }
    PermissionState microphone() const override;
    PermissionState speechRecognition() const override;
    void requestSpeechRecognition(std::function<void(PermissionState)> answer) override
    {
        answer(speechRecognition());
    }
    bool isAccessibilityTrusted() const override;
    bool isInputMonitoringAllowed() const override;
    SettingsWords words() const override;
    ActionResult openSettings(Requirement) override { return ActionResult::failed; }
    PermissionEvents &events() override { return m_events; }

private:
    std::shared_ptr<AudioInput> m_audio;
    std::shared_ptr<SpeechRecognizer> m_speech;
    std::shared_ptr<FocusedElement> m_focused;
    std::shared_ptr<KeyEventSource> m_keys;
    // Started by the first read of each permission it follows, from a const read.
    mutable LinuxPermissionEvents m_events;
    // Whether the sound server had an input to record from when last asked; kept only while the
    // server's events are followed or no server answers, and dropped at each announcement of the
    // microphone.
    mutable std::optional<bool> m_recordable;
};

} // namespace Quillora
