#include "Hotkeys/KeyPath.h"

#include "Base/Assert.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

QString suppressionWord(bool canSuppress)
{
    return canSuppress ? u"can suppress"_s : u"listen only"_s;
}

} // namespace

KeyPath::KeyPath(std::shared_ptr<Clock> clock, Environment environment, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_environment(std::move(environment))
    , m_stored(BindingSet::defaults())
    , m_bindings(BindingSet::defaults())
    , m_arbiter(BindingSet::defaults(), ChordArbiter::defaultArbitrationWindow)
    , m_machine(doubleTapWindow, minHold)
    , m_judgedUpTo(m_clock->uptime())
{
}

void KeyPath::load(const StoredShortcuts &stored)
{
    m_seenKeys = stored.seenKeys;
    m_announcements = stored.bindings.announcements;
    install(stored.bindings.bindings, stored.bindings.needsSave);
}

void KeyPath::install(const BindingSet &stored, bool persist)
{
    m_stored = stored;
    const ShortcutOverrides overrides = ShortcutStore::applyingOverrides(stored, m_environment);
    m_bindings = overrides.bindings;
    m_pinned = overrides.pinned;
    for (const QString &announcement : overrides.announcements) {
        if (!m_announcements.contains(announcement))
            m_announcements.append(announcement);
    }
    deliver(m_arbiter.apply(m_bindings, m_clock->uptime()));
    m_machine.cancelSession();
    m_handsFreeIsLive = false;
    scheduleArbitration();
    if (persist)
        Q_EMIT storedBindingsChanged(m_stored);
    QStringList keys;
    for (ShortcutAction action : allShortcutActions)
        keys.append(shortcutActionName(action) + u' ' + m_bindings.glyph(action));
    DiagnosticsLog::diag(u"keys · "_s + keys.join(u" · "_s));
    Q_EMIT bindingsChanged(m_bindings);
}

void KeyPath::tapStarted(const QString &where, bool canSuppress)
{
    m_tapWhere = where;
    m_tapIsLive = true;
    m_canSuppress = canSuppress;
    logSuppression();
}

void KeyPath::logSuppression() const
{
    if (m_tapWhere.isEmpty())
        return;
    QString line = u"event tap · "_s + m_tapWhere + u" · "_s + suppressionWord(m_canSuppress);
    if (m_canSuppress && !m_listenOnly.empty()) {
        QStringList keys;
        for (KeyCode keycode : m_listenOnly)
            keys.append(KeyRef::fromKeycode(keycode).glyph());
        line += u" · listen only: "_s + keys.join(u", "_s);
    }
    DiagnosticsLog::diag(line);
}

void KeyPath::tapFailed(const QString &why, bool accessibilityTrusted)
{
    m_tapWhere.clear();
    m_canSuppress = false;
    // A recording begun now says at once that no key can reach it.
    m_tapIsLive = false;
    QString line = u"NO HOTKEY — the event tap could not be created, so no key will ever reach "
                   u"the app."_s;
    if (!why.isEmpty())
        line += u' ' + why;
    line += u" Start Quillora in an X11 desktop session, then relaunch. (Trusted for "
            u"Accessibility: "_s
        + (accessibilityTrusted ? u"true"_s : u"false"_s) + u".)"_s;
    DiagnosticsLog::always(line);
}

void KeyPath::setCanSuppress(bool canSuppress)
{
    if (canSuppress == m_canSuppress)
        return;
    m_canSuppress = canSuppress;
    // The running source lost or regained its power to keep keys from the front application.
    logSuppression();
}

void KeyPath::setListenOnlyKeys(const KeyCodeSet &keys)
{
    if (keys == m_listenOnly)
        return;
    m_listenOnly = keys;
    // Another application took or let go of one of the bound keys.
    logSuppression();
}

void KeyPath::commit(ShortcutAction action, const ShortcutBinding &binding)
{
    BindingSet stored = m_stored;
    stored.set(action, binding);
    install(stored, true);
}

void KeyPath::swap(ShortcutAction first, ShortcutAction second)
{
    BindingSet stored = m_stored;
    const ShortcutBinding a = m_stored[first];
    const ShortcutBinding b = m_stored[second];
    stored.set(first, ShortcutBinding(b.keys(), shortcutActionGesture(first)));
    stored.set(second, ShortcutBinding(a.keys(), shortcutActionGesture(second)));
    install(stored, true);
}

void KeyPath::acceptAdjacencyOffer(const ShortcutSuggestions::AdjacencyOffer &offer)
{
    m_arbiter.setSlipCount(0);
    commit(offer.move, ShortcutBinding(offer.to.keys(), shortcutActionGesture(offer.move)));
}

std::unique_ptr<RecorderMachine> KeyPath::recorder(ShortcutAction action) const
{
    LegalityContext context;
    context.action = action;
    context.canSuppress = m_canSuppress;
    context.others = m_bindings.bindings();
    context.others.erase(action);
    context.seenKeycodes = m_seenKeys.allKeycodes();
    context.systemHotkeys = m_systemHotkeys;
    context.allowUnseen = false;
    return std::make_unique<RecorderMachine>(action, m_bindings[action], std::move(context),
                                             m_tapIsLive);
}

void KeyPath::perform(const RecorderEffects &effects, ShortcutAction action)
{
    for (const RecorderEffect &effect : effects) {
        switch (effect.kind) {
        case RecorderEffect::Kind::commit:
            commit(action, effect.binding);
            break;
        case RecorderEffect::Kind::suspendBindings:
            deliver(m_arbiter.suspend(m_clock->uptime()));
            m_machine.cancelSession();
            break;
        case RecorderEffect::Kind::resumeBindings:
            m_arbiter.resume();
            break;
        case RecorderEffect::Kind::announce:
        case RecorderEffect::Kind::scheduleTick:
            // Spoken and ticked by the recording.
            break;
        }
    }
}

KeySet KeyPath::heldModifiers() const
{
    KeySet held;
    if (!m_heldKeys)
        return held;
    for (KeyCode keycode : m_heldKeys()) {
        const KeyRef key = KeyRef::fromKeycode(keycode);
        if (key.isModifier() || keycode == Keycode::fn)
            held.insert(key);
    }
    return held;
}

std::optional<QString> KeyPath::diagnosis() const
{
    if (!hasTap())
        return u"The keyboard tap could not be created — Quillora needs an X11 session to feel "
               u"keys."_s;
    const ShortcutBinding &ptt = m_bindings[ShortcutAction::pushToTalk];
    if (ptt.keys() == KeySet { KeyRef::key(Keycode::fn) } && !m_seenKeys.hasSeen(Keycode::fn))
        return u"This computer has never sent fn to Quillora. Pick another key."_s;
    return std::nullopt;
}

void KeyPath::dictationFinished()
{
    m_machine.cancelSession();
    m_arbiter.forgetSession();
    m_isDictating = false;
    m_handsFreeIsLive = false;
}

bool KeyPath::handle(const RawKeyEvent &event)
{
    const KeyCode keycode = event.keycode;
    const RawKeyEvent::Phase phase = event.phase;
    const bool isRepeat = event.isRepeat;
    const double at = judgedTime(event.time);
    // A press the source already let through counts for the gestures as a heard key does, and
    // neither it, its repeats nor its release is taken for swallowed.
    const bool suppressible = canSuppress(keycode) && !event.letThrough;
    if (phase == RawKeyEvent::Phase::down)
        recordSeen(keycode);
    if (m_recorderKey) {
        // Called synchronously: the recording may end (and clear this handler) inside.
        const RecorderKeyHandler handler = m_recorderKey;
        handler(KeyRef::fromKeycode(keycode), phase, at);
    }
    // A chord whose window ran out before this key was pressed was pressed before it, however
    // late the main thread got to its timer: a cancel key pressed after it cancels its dictation.
    settleArbitration(at);
    m_judgedUpTo = at;

    // While a shortcut is being recorded every key belongs to the recorder: the cancel key is
    // one the user may be trying out, not a request to drop the running dictation.
    const ShortcutBinding cancelBinding = m_bindings[ShortcutAction::cancel];
    if (!isRepeat && phase == RawKeyEvent::Phase::down && m_isDictating && !m_arbiter.isSuspended()
        && !cancelBinding.isEmpty() && cancelBinding.allKeycodes().count(keycode)) {
        post([this] { Q_EMIT cancelRequested(); });
        return settleSwallow(keycode, phase, isRepeat, suppressible);
    }

    const bool consumes = suppressible && !isRepeat && m_arbiter.consumes(keycode);
    const bool swallow = settleSwallow(keycode, phase, isRepeat, consumes);
    if (DiagnosticsLog::isEnabled() && isBound(keycode)) {
        DiagnosticsLog::diag(u"key · "_s + QString::number(keycode) + u' '
                             + (phase == RawKeyEvent::Phase::down ? u"DOWN"_s : u"up"_s)
                             + (swallow ? u" · absorbed"_s : QString()));
    }
    deliver(m_arbiter.handle(RawKeyEvent { keycode, phase, at, isRepeat }));
    scheduleArbitration();
    return swallow;
}

double KeyPath::judgedTime(double eventTime) const
{
    // A source stamping on another clock can neither put a key in the future nor before a key
    // already judged.
    return std::max(m_judgedUpTo, std::min(eventTime, m_clock->uptime()));
}

void KeyPath::settleArbitration(double time)
{
    const auto deadline = m_arbiter.pendingDeadline();
    if (!deadline || *deadline > time)
        return;
    // A chord completed after its window (its first key long held) commits as it completes.
    m_judgedUpTo = std::max(*deadline, m_judgedUpTo);
    deliver(m_arbiter.flush(m_judgedUpTo));
}

// A key whose press was swallowed stays swallowed until it is released: its automatic repeats
// and its key-up never reach the front application either (holding Control-Space must not type
// spaces), and a release is never swallowed for a press the application did see.
bool KeyPath::settleSwallow(KeyCode keycode, RawKeyEvent::Phase phase, bool isRepeat, bool swallow)
{
    if (phase == RawKeyEvent::Phase::up)
        return m_swallowedHeld.erase(keycode) > 0;
    if (isRepeat)
        return m_swallowedHeld.count(keycode) > 0;
    if (swallow)
        m_swallowedHeld.insert(keycode);
    else
        m_swallowedHeld.erase(keycode);
    return swallow;
}

void KeyPath::recordSeen(KeyCode keycode)
{
    if (!m_seenKeys.record(keycode, SeenKeyRegistry::globalKeyboard()))
        return;
    Q_EMIT seenKeysChanged(m_seenKeys);
}

void KeyPath::deliver(const std::vector<ArbiterEvent> &events)
{
    for (const ArbiterEvent &event : events)
        emitTrigger(trigger(event));
}

bool KeyPath::isBound(KeyCode keycode) const
{
    for (ShortcutAction action : allShortcutActions) {
        if (m_bindings[action].allKeycodes().count(keycode))
            return true;
    }
    return false;
}

std::optional<DictationTrigger> KeyPath::trigger(const ArbiterEvent &event)
{
    m_lastFired[event.action] = m_clock->now();
    const ShortcutAction fired = event.action;
    post([this, fired] { Q_EMIT actionFired(fired); });
    const bool down = event.phase == ArbiterEvent::Phase::down;
    switch (event.action) {
    case ShortcutAction::pushToTalk: {
        std::optional<DictationTrigger> result;
        if (down) {
            const bool wasLocked = m_machine.isLockedHandsFree();
            result = m_machine.fnDown(event.time);
            if (!wasLocked && m_machine.isLockedHandsFree()) {
                post([this] { Q_EMIT handsFreeEngaged(); });
            }
        } else {
            result = m_machine.fnUp(event.time);
        }
        scheduleTimeout(event.time);
        return result;
    }
    case ShortcutAction::voiceEdit:
        return down ? m_machine.rightCmdDown(event.time) : m_machine.rightCmdUp(event.time);
    case ShortcutAction::handsFree:
        if (!down)
            return std::nullopt;
        if (m_handsFreeIsLive) {
            m_handsFreeIsLive = false;
            m_machine.cancelSession();
            return DictationTrigger::endDictation;
        }
        m_handsFreeIsLive = true;
        m_machine.fnDown(event.time);
        m_machine.lockHeldSession();
        return DictationTrigger::beginDictation;
    case ShortcutAction::cancel:
        return std::nullopt;
    }
    return std::nullopt;
}

void KeyPath::emitTrigger(std::optional<DictationTrigger> trigger)
{
    if (!trigger)
        return;
    if (*trigger == DictationTrigger::beginDictation)
        m_isDictating = true;
    else if (*trigger == DictationTrigger::endDictation)
        m_isDictating = false;
    const DictationTrigger value = *trigger;
    post([this, value] { Q_EMIT triggered(value); });
}

void KeyPath::post(std::function<void()> callback)
{
    // Receivers are never called from inside the key event that caused the signal.
    QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
}

// Both timers judge only after the key events already waiting for the main thread: a key
// pressed before a window ran out, but not yet handled, is handled first (each is queued
// behind them).
void KeyPath::scheduleArbitration()
{
    m_arbitrationTimer.cancel();
    const auto deadline = m_arbiter.pendingDeadline();
    if (!deadline)
        return;
    const double delay = std::max(0.0, *deadline - m_clock->uptime());
    m_arbitrationTimer = m_clock->schedule(delay, this, [this] {
        post([this] {
            const double now = m_clock->uptime();
            if (m_arbiter.pendingDeadline() && *m_arbiter.pendingDeadline() <= now + 0.0005)
                settleArbitration(now + 0.0005);
        });
    });
}

void KeyPath::scheduleTimeout(double from)
{
    m_timeoutTimer.cancel();
    const double due = from + m_machine.doubleTapWindow() + timeoutSlack;
    m_timeoutTimer = m_clock->schedule(std::max(0.0, due - m_clock->uptime()), this, [this, due] {
        post([this, due] {
            // A press made before the window ran out counts, though its own window was
            // still open when the timer fired.
            settleArbitration(due);
            // A press handled meanwhile rescheduled the timeout.
            if (m_timeoutTimer.isActive())
                return;
            m_judgedUpTo = std::max(m_judgedUpTo, due);
            emitTrigger(m_machine.timeout(m_judgedUpTo));
        });
    });
}

} // namespace Quillora

#include "moc_KeyPath.cpp"
