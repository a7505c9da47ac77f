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

#include "Base/NotNull.h"

#include <memory>

namespace Quillora {

class Compositing;

// Every operating-system capability the application uses, one narrow interface each. Each member
// is there (the type holds no null): where this machine offers no backend, it holds a stand-in
// whose availability() says why and whose operations do nothing.
struct Platform {
    SharedNotNull<KeyEventSource> keyEvents;
    SharedNotNull<KeystrokePoster> keystrokes;
    SharedNotNull<FocusedElement> focusedElement;
    SharedNotNull<AudioInput> audioInput;
    SharedNotNull<LoginItem> loginItem;
    SharedNotNull<SoundPlayer> sounds;
    SharedNotNull<SpeechRecognizer> speech;
    SharedNotNull<LegacySecretStore> legacySecrets;
    SharedNotNull<SystemHotkeysSource> systemHotkeys;
    SharedNotNull<Permissions> permissions;
    SharedNotNull<Pasteboard> pasteboard;
    SharedNotNull<Workspace> workspace;
    // The installed applications, by the identifiers `workspace` reports.
    SharedNotNull<ApplicationCatalog> applications;
    // The spelling dictionaries of the languages the user writes.
    SharedNotNull<SpellChecker> spelling;
    // Whether a compositing manager draws the desktop, followed as one starts or stops.
    SharedNotNull<Compositing> compositing;
};

// The capabilities of this machine: for each one the Linux backend when it is built and
// available, else an unavailable stand-in with the reason. Tests use FakePlatform instead.
Platform createPlatform();

} // namespace Quillora
