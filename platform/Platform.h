#pragma once

#include "ApplicationCatalog.h"
#include "AudioInput.h"
#include "FocusedElement.h"
#include "KeyEventSource.h"
#include "KeystrokePoster.h"
#include "LegacySecretStore.h"
#include "LoginItem.h"
#include "Pasteboard.h"
#include "Permissions.h"
#include "Results.h"
#include "SoundPlayer.h"
#include "SpellChecker.h"
#include "SpeechRecognizer.h"
#include "SystemHotkeysSource.h"
#include "Workspace.h"

#include <memory>

namespace Quillora {

class Compositing;

// Every operating-system capability the application uses, one narrow interface each. Each member
// is never null: where this machine offers no backend, it holds a stand-in whose availability()
// says why and whose operations do nothing.
struct Platform {
    std::shared_ptr<KeyEventSource> keyEvents;
    std::shared_ptr<KeystrokePoster> keystrokes;
    std::shared_ptr<FocusedElement> focusedElement;
    std::shared_ptr<AudioInput> audioInput;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<SoundPlayer> sounds;
    std::shared_ptr<SpeechRecognizer> speech;
    std::shared_ptr<LegacySecretStore> legacySecrets;
    std::shared_ptr<SystemHotkeysSource> systemHotkeys;
    std::shared_ptr<Permissions> permissions;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<Workspace> workspace;
    // The installed applications, by the identifiers `workspace` reports.
    std::shared_ptr<ApplicationCatalog> applications;
    // The spelling dictionaries of the languages the user writes.
    std::shared_ptr<SpellChecker> spelling;
    // Whether a compositing manager draws the desktop, followed as one starts or stops.
    std::shared_ptr<Compositing> compositing;
};

// The capabilities of this machine: for each one the Linux backend when it is built and
// available, else an unavailable stand-in with the reason. Tests use FakePlatform instead.
Platform createPlatform();

} // namespace Quillora
