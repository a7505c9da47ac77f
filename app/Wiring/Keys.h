#pragma once

#include <atomic>
#include <memory>

namespace Quillora {

class DictationKeyLabel;
class KeyPath;
class ShortcutFileStore;
class ShortcutsModel;
struct Platform;

namespace Wiring {

// The key source of `platform` hands every key to the key path at once (it asks whether to
// swallow) and reports what it can do; the key path tells it which keys the bindings use.
void connectKeySource(const Platform &platform, KeyPath &path);

// What the keys are joined to once they start.
struct KeyOwners {
    const Platform &platform;
    KeyPath &path;
    // The stored bindings and seen keys.
    ShortcutFileStore &shortcuts;
    // The dictation key as the keyboard labels it, for the views.
    DictationKeyLabel &dictationKey;
    // What every window shows of the keys.
    ShortcutsModel &shortcutsModel;
    // Whether the key source delivers events, read from any thread by the readiness checks.
    std::shared_ptr<std::atomic<bool>> tapIsLive;
};

// Loads the stored bindings (and saves them at every change), names the dictation key for the
// views and starts the key source, or says why it could not start.
void startKeys(const KeyOwners &owners);

} // namespace Wiring
} // namespace Quillora
