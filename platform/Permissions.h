#pragma once

#include "Onboarding/Requirement.h"
#include "Onboarding/SettingsWords.h"
#include "PermissionEvents.h"
#include "Results.h"

#include <functional>

namespace Quillora {

// What the desktop answers about one permission, read without asking the user anything.
enum class PermissionState { notDetermined, restricted, denied, authorized };

// The desktop's switches for what dictation needs: their states, the words for where each one
// lives, and a way to open its settings. The states are raw answers; what they mean for
// dictation is decided above this layer.
class Permissions {
public:
    virtual ~Permissions() = default;

    // The microphone may be recorded from.
    virtual PermissionState microphone() const = 0;
    // The on-device recogniser may listen.
    virtual PermissionState speechRecognition() const = 0;
    // Asks the user for speech recognition where the desktop asks; `answer` receives the state
    // once it is known, on any thread, at most once, and possibly never.
    virtual void requestSpeechRecognition(std::function<void(PermissionState)> answer) = 0;
    // Text can be read from and written into other applications.
    virtual bool isAccessibilityTrusted() const = 0;
    // Keys pressed in other applications can be observed.
    virtual bool isInputMonitoringAllowed() const = 0;

    virtual Availability availability() const = 0;
    // The desktop's own words for the readiness and onboarding texts.
    virtual SettingsWords words() const = 0;
    // Opens the settings where the user can turn `requirement` on.
    virtual ActionResult openSettings(Requirement requirement) = 0;
    // Where the desktop announces changes of the states above, for as long as these permissions
    // live.
    virtual PermissionEvents &events() = 0;
};

} // namespace Quillora
