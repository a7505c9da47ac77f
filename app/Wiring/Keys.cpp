#include "app/Wiring/Keys.h"

#include "Platform.h"
#include "Base/SerialWriter.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Shell/DictationKeyLabel.h"
#include "Shortcuts/ShortcutStore.h"

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

namespace {

// Writes the seen keys off the window's thread. A key seen for the first time is recorded as it
// is pressed, often a key the user waits on (a room's key, the dictation key), and the file's
// flush to the disk can take tens of milliseconds. One write at a time and the newest registry
// last: a change that comes while one is queued only replaces what that one writes. Made as a
// child of the key path, it ends with it, after the writes it took on are done.
class SeenKeysWriter final : public QObject {
public:
    SeenKeysWriter(ShortcutFileStore &files, QObject *parent)
        : QObject(parent)
        , m_files(files)
    {
    }

    void save(const SeenKeyRegistry &seen)
    {
        m_writer.postLatest(seenKeysFile, [files = &m_files, seen] { files->saveSeenKeys(seen); });
    }

private:
    // The one kind of job: each write replaces the one still waiting.
    static constexpr int seenKeysFile = 0;

    ShortcutFileStore &m_files;
    SerialWriter m_writer;
};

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

    // The key source asks at once whether to swallow; everything else is a signal. Each key is
    // stamped on the key path's clock with when it was pressed, so a key that waited for a busy
    // main thread (a slow start, a dictation's begin) is judged by its own time.
    keys->setClock(path->clock());
    keys->setHandler([path](const RawKeyEvent &event) { return path->handle(event); });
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
    // The files are read before any write is queued: from here on the seen keys' file is the
    // writer's alone.
    const StoredShortcuts stored = shortcuts->load();
    auto *seenKeys = new SeenKeysWriter(*shortcuts, path);
    QObject::connect(path, &KeyPath::seenKeysChanged, seenKeys,
                     [seenKeys](const SeenKeyRegistry &seen) { seenKeys->save(seen); });
    path->load(stored);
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
