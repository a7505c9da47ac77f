#include "app/Wiring/Keys.h"

#include "Platform.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Shell/DictationKeyLabel.h"
#include "Shortcuts/ShortcutStore.h"

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

namespace {

// Every key of every binding: the keys the key source may be asked to swallow.
KeyCodeSet boundKeys(const BindingSet &bindings)
{
    KeyCodeSet keys;
    for (const auto &[action, binding] : bindings.bindings()) {
        const KeyCodeSet codes = binding.allKeycodes();
        keys.insert(codes.begin(), codes.end());
    }
    return keys;
}

} // namespace

void connectKeySource(const Platform &platform, KeyPath &keyPath)
{
    KeyEventSource *keys = platform.keyEvents.get();
    KeyPath *path = &keyPath;

    // The key source asks at once whether to swallow; everything else is a signal.
    keys->setHandler([path](const RawKeyEvent &event) {
        return path->handle(event.keycode, event.phase, event.isRepeat);
    });
    QObject::connect(keys, &KeyEventSource::canSuppressChanged, path, &KeyPath::setCanSuppress);
    QObject::connect(keys, &KeyEventSource::listenOnlyKeysChanged, path,
                     &KeyPath::setListenOnlyKeys);
    QObject::connect(keys, &KeyEventSource::livenessChanged, path, &KeyPath::setTapIsLive);
    QObject::connect(path, &KeyPath::bindingsChanged, keys, [keys](const BindingSet &bindings) {
        keys->setSwallowableKeys(boundKeys(bindings));
    });
    path->setCanSuppress(keys->canSuppress());
    path->setListenOnlyKeys(keys->listenOnlyKeys());
    path->setSystemHotkeys(platform.systemHotkeys->readSystemHotkeys());
    // A recording that begins with keys held waits for them to be let go.
    path->setHeldKeysReader([keys] { return keys->heldKeys(); });
}

void startKeys(const KeyOwners &owners)
{
    const Platform &platform = owners.platform;
    KeyEventSource *keys = platform.keyEvents.get();
    KeyPath *path = &owners.path;

    // The key path routes keys and reports changes; the shortcut files are written here.
    ShortcutFileStore *shortcuts = &owners.shortcuts;
    QObject::connect(path, &KeyPath::storedBindingsChanged, path,
                     [shortcuts](const BindingSet &stored) { shortcuts->saveBindings(stored); });
    QObject::connect(path, &KeyPath::seenKeysChanged, path,
                     [shortcuts](const SeenKeyRegistry &seen) { shortcuts->saveSeenKeys(seen); });
    path->load(shortcuts->load());
    // The home room names the dictation key as the keyboard labels it.
    DictationKeyLabel *keyLabel = &owners.dictationKey;
    const auto keyText = [](const BindingSet &bindings) {
        const ShortcutBinding &binding = bindings[ShortcutAction::pushToTalk];
        return binding.isEmpty() ? QString() : binding.glyph();
    };
    QObject::connect(path, &KeyPath::bindingsChanged, keyLabel,
                     [keyLabel, keyText](const BindingSet &b) { keyLabel->setText(keyText(b)); });
    keyLabel->setText(keyText(path->bindings()));
    keys->setSwallowableKeys(boundKeys(path->bindings()));
    bool live = false;
    if (keys->availability().available)
        live = keys->start() == ActionResult::ok;
    if (live)
        path->tapStarted(u"X11 record"_s, keys->canSuppress());
    else
        path->tapFailed(keys->availability().reason,
                        platform.permissions->isAccessibilityTrusted());
    owners.tapIsLive->store(live);
    // The views see the keys once the key source has started (or said why it could not).
    owners.shortcutsModel.attach(path);
    QObject::connect(keys, &KeyEventSource::livenessChanged, keys,
                     [tapIsLive = owners.tapIsLive](bool isLive) { tapIsLive->store(isLive); });
}

} // namespace Quillora::Wiring
