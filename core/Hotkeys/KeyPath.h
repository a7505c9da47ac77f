#pragma once

#include "Hotkeys/ChordArbiter.h"
#include "Hotkeys/FnKeyStateMachine.h"
#include "Hotkeys/RecorderMachine.h"

#include "Base/Clock.h"
#include "Base/Environment.h"
#include "Shortcuts/SeenKeyRegistry.h"
#include "Shortcuts/ShortcutStore.h"
#include "Shortcuts/ShortcutSuggestions.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace Quillora {

// The road from raw key events to dictation triggers: the chord arbiter, the push-to-talk
// gestures, the arbitration and double-tap timers on the injected clock, the cancel key, and the
// bindings in force. The operating system's key source feeds it; it never touches the platform.
//
// The bindings kept in "shortcuts.json" are the user's own. Bindings pinned for one run by
// "QUILLORA_PTT_KEY" / "QUILLORA_EDIT_KEY" are laid on top of them and never written back. The key
// path reads and writes no file: its owner loads the shortcut files (ShortcutFileStore), hands
// them to load(), and writes what storedBindingsChanged / seenKeysChanged report.
class KeyPath final : public QObject {
    Q_OBJECT

public:
    static constexpr double doubleTapWindow = 0.6;
    static constexpr double minHold = 0.3;
    // The double-tap timeout fires this long after the last push-to-talk press or release.
    static constexpr double timeoutSlack = 0.05;

    KeyPath(std::shared_ptr<Clock> clock, Environment environment, QObject *parent = nullptr);

    // Installs what the shortcut files held (repaired on loading); reports the bindings for
    // saving when the repair asks for it.
    void load(const StoredShortcuts &stored);

    // One key event, judged by when the key was pressed or let go (`event.time`, on this key
    // path's clock), not by when it got here: a key that waited behind a busy main thread counts
    // as pressed at its own time. Answers whether the event should be swallowed.
    bool handle(const RawKeyEvent &event);
    // A key event happening now.
    bool handle(KeyCode keycode, RawKeyEvent::Phase phase, bool isRepeat)
    {
        return handle(RawKeyEvent { keycode, phase, m_clock->uptime(), isRepeat });
    }

    // Makes `stored` the user's bindings, with the pins laid over them for this run; `persist`
    // reports them through storedBindingsChanged for saving.
    void install(const BindingSet &stored, bool persist);
    void commit(ShortcutAction action, const ShortcutBinding &binding);
    // Exchanges the keys of two actions; each keeps its own gesture.
    void swap(ShortcutAction first, ShortcutAction second);
    void acceptAdjacencyOffer(const ShortcutSuggestions::AdjacencyOffer &offer);

    std::unique_ptr<RecorderMachine> recorder(ShortcutAction action) const;
    void perform(const RecorderEffects &effects, ShortcutAction action);

    // While a shortcut is recorded, every key event (repeats included) goes to the recording
    // (KeyRecording, which sets and clears this) first, with the uptime at which it arrived; the
    // live bindings are suspended meanwhile, so nothing the user presses for the recorder starts,
    // stops or cancels a dictation.
    using RecorderKeyHandler
        = std::function<void(const KeyRef &key, RawKeyEvent::Phase phase, double time)>;
    void setRecorderKeyHandler(RecorderKeyHandler handler) { m_recorderKey = std::move(handler); }
    bool routesToRecorder() const { return static_cast<bool>(m_recorderKey); }

    // Where the keys held at this moment are read from (the key source); none: nothing is held.
    void setHeldKeysReader(std::function<KeyCodeSet()> reader) { m_heldKeys = std::move(reader); }
    // The modifiers and fn held now, each on its own side, for a recording that begins.
    KeySet heldModifiers() const;

    // Whether a key source is running (tapStarted and no tapFailed since).
    bool hasTap() const { return !m_tapWhere.isEmpty(); }
    // The one thing wrong with the key set-up, in a sentence; none when nothing is.
    std::optional<QString> diagnosis() const;
    // The messages of loading the shortcut files, handed out once.
    QStringList takeAnnouncements() { return std::exchange(m_announcements, {}); }

    // The coordinator ended or cancelled the dictation itself (or it ended on its own).
    void dictationFinished();

    // The key source started, observing keys from `where`; the log says so and whether bound keys
    // can be kept from the front application.
    void tapStarted(const QString &where, bool canSuppress);
    // The key source could not start (`why`): no key will ever arrive. Written to the system log
    // whether or not diagnostics are on.
    void tapFailed(const QString &why, bool accessibilityTrusted);

    void setCanSuppress(bool canSuppress);
    bool canSuppress() const { return m_canSuppress; }
    // The bound keys the source can only hear (another application holds them); the others stay
    // swallowable.
    void setListenOnlyKeys(const KeyCodeSet &keys);
    const KeyCodeSet &listenOnlyKeys() const { return m_listenOnly; }
    // Whether a press of this key can be kept from the front application.
    bool canSuppress(KeyCode keycode) const
    {
        return m_canSuppress && !m_listenOnly.contains(keycode);
    }
    void setTapIsLive(bool live) { m_tapIsLive = live; }
    void setSystemHotkeys(QList<SystemHotkeyRecord> records)
    {
        m_systemHotkeys = std::move(records);
    }

    const BindingSet &bindings() const { return m_bindings; }
    const BindingSet &storedBindings() const { return m_stored; }
    const std::map<ShortcutAction, QString> &pinned() const { return m_pinned; }
    const QStringList &announcements() const { return m_announcements; }
    const SeenKeyRegistry &seenKeys() const { return m_seenKeys; }
    const QList<SystemHotkeyRecord> &systemHotkeys() const { return m_systemHotkeys; }
    bool isDictating() const { return m_isDictating; }
    bool handsFreeIsLive() const { return m_handsFreeIsLive; }
    // When each action last fired (its last press or release reached the gesture machine), on the
    // wall clock; nothing before the first, never kept across launches.
    const std::map<ShortcutAction, QDateTime> &lastFired() const { return m_lastFired; }
    ChordArbiter &arbiter() { return m_arbiter; }
    // The key path's own clock: key events and recorder times are in its uptime.
    double uptime() const { return m_clock->uptime(); }
    const std::shared_ptr<Clock> &clock() const { return m_clock; }
    QDateTime now() const { return m_clock->now(); }
    FnKeyStateMachine &machine() { return m_machine; }

Q_SIGNALS:
    // A trigger for the dictation and edit sessions. Never emitted from inside the key event that
    // caused it (queued), so a receiver may call back into the key path.
    void triggered(Quillora::DictationTrigger trigger);
    // The cancel key during a dictation (queued).
    void cancelRequested();
    // A double tap locked push-to-talk hands-free (queued).
    void handsFreeEngaged();
    // The bindings in force changed (at once, from install()).
    void bindingsChanged(const Quillora::BindingSet &bindings);
    // The user's own bindings (pins left out) changed and are to be saved.
    void storedBindingsChanged(const Quillora::BindingSet &stored);
    // An action's keys fired; lastFired() has the time (queued).
    void actionFired(Quillora::ShortcutAction action);
    // A key code was seen for the first time; the registry is to be saved.
    void seenKeysChanged(const Quillora::SeenKeyRegistry &registry);

private:
    void deliver(const std::vector<ArbiterEvent> &events);
    std::optional<DictationTrigger> trigger(const ArbiterEvent &event);
    void emitTrigger(std::optional<DictationTrigger> trigger);
    void post(std::function<void()> callback);
    // The time a key event is judged at: its own, but never later than now nor earlier than
    // what was judged before it.
    double judgedTime(double eventTime) const;
    // Commits the pending chord when its window ran out by `time`, as of the window's end.
    void settleArbitration(double time);
    void scheduleArbitration();
    void scheduleTimeout(double from);
    void recordSeen(KeyCode keycode);
    bool settleSwallow(KeyCode keycode, RawKeyEvent::Phase phase, bool isRepeat, bool swallow);
    bool isBound(KeyCode keycode) const;
    void logSuppression() const;

    std::shared_ptr<Clock> m_clock;
    Environment m_environment;
    BindingSet m_stored;
    BindingSet m_bindings;
    std::map<ShortcutAction, QString> m_pinned;
    QStringList m_announcements;
    SeenKeyRegistry m_seenKeys;
    QList<SystemHotkeyRecord> m_systemHotkeys;
    ChordArbiter m_arbiter;
    FnKeyStateMachine m_machine;
    ClockTimer m_arbitrationTimer;
    ClockTimer m_timeoutTimer;
    // The latest time a key or a timer was judged at; keys are never judged before it.
    double m_judgedUpTo;
    bool m_canSuppress = false;
    KeyCodeSet m_listenOnly;
    bool m_tapIsLive = true;
    bool m_isDictating = false;
    bool m_handsFreeIsLive = false;
    std::set<KeyCode> m_swallowedHeld;
    std::map<ShortcutAction, QDateTime> m_lastFired;
    // Where the running key source observes keys; empty while none runs.
    QString m_tapWhere;
    RecorderKeyHandler m_recorderKey;
    std::function<KeyCodeSet()> m_heldKeys;
};

} // namespace Quillora
