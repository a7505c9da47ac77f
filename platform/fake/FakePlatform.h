/*
 * Bundles one instance of each listed fake and turns the bundle into the Platform that code under
 * test takes. The members keep the concrete fake types, so a test can reach their controls, while
 * platform() passes the same objects on. A change made through a member after platform() was
 * called is therefore still seen by the code under test. Each FakePlatform builds its own fakes,
 * so separate instances share no state.
 */
#pragma once

#include "Platform.h"
#include "fake/FakeApplicationCatalog.h"
#include "fake/FakeAudioInput.h"
#include "fake/FakeCompositing.h"
#include "fake/FakeFocusedElement.h"
#include "fake/FakeKeyEventSource.h"
#include "fake/FakeKeystrokePoster.h"
#include "fake/FakeLegacySecretStore.h"
#include "fake/FakeLoginItem.h"
#include "fake/FakePasteboard.h"
#include "fake/FakeSoundPlayer.h"
#include "fake/FakeSpeechRecognizer.h"
#include "fake/FakeSpellChecker.h"
#include "fake/FakePermissions.h"
#include "fake/FakeSystemHotkeysSource.h"
#include "fake/FakeWorkspace.h"

#include <memory>

namespace Quillora {

// Every capability as a fake, with its controls: build one, hand platform() to the code under
// test, and steer the fakes through the members.
struct FakePlatform {
    // Made together with the struct, so no pointer is null unless a test resets it. Copying a
    // FakePlatform copies the pointers, not the fakes: both copies then steer the same objects.
    std::shared_ptr<FakeKeyEventSource> keyEvents = std::make_shared<FakeKeyEventSource>();
    std::shared_ptr<FakeKeystrokePoster> keystrokes = std::make_shared<FakeKeystrokePoster>();
    std::shared_ptr<FakeFocusedElement> focusedElement = std::make_shared<FakeFocusedElement>();
    std::shared_ptr<FakeAudioInput> audioInput = std::make_shared<FakeAudioInput>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeSoundPlayer> sounds = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<FakeSpeechRecognizer> speech = std::make_shared<FakeSpeechRecognizer>();
    std::shared_ptr<FakeLegacySecretStore> legacySecrets
        = std::make_shared<FakeLegacySecretStore>();
    std::shared_ptr<FakeSystemHotkeysSource> systemHotkeys
        = std::make_shared<FakeSystemHotkeysSource>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeApplicationCatalog> applications
        = std::make_shared<FakeApplicationCatalog>();
    std::shared_ptr<FakeSpellChecker> spelling = std::make_shared<FakeSpellChecker>();
    std::shared_ptr<FakeCompositing> compositing = std::make_shared<FakeCompositing>();

    // Can be called repeatedly; every result refers to the same fakes.
    Platform platform() const
    {
        // The values are matched by position, so this order must follow that of Platform, and a
        // new capability goes in at the same place in both.
        return { keyEvents,  keystrokes, focusedElement, audioInput,    loginItem,
                 sounds,     speech,     legacySecrets,  systemHotkeys, permissions,
                 pasteboard, workspace,  applications,   spelling,      compositing };
    }
};

} // namespace Quillora
