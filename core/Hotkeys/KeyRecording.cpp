#include "Hotkeys/KeyRecording.h"

#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"

#include <algorithm>

namespace Quillora {

namespace {

constexpr KeyCode escapeKey = 53;
constexpr KeyCode backspaceKey = 51;
constexpr KeyCode forwardDeleteKey = 117;
constexpr int tickMs = 1000 / 30;

bool endsRecording(RecorderState::Kind kind)
{
    using Kind = RecorderState::Kind;
    return kind == Kind::rest || kind == Kind::armed || kind == Kind::timedOut
        || kind == Kind::cleared || kind == Kind::blocked;
}

} // namespace

KeyRecording::KeyRecording(ShortcutsModel &model, KeyPath &path, ShortcutAction action)
    : m_model(&model)
    , m_path(&path)
    , m_machine(path.recorder(action))
{
    m_ticker.setInterval(tickMs);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &KeyRecording::tick);
}

KeyRecording::~KeyRecording()
{
    // A recording that goes while it routes (its row torn down with the window around it) leaves
    // the key path as it found it, and tells nobody anything while that teardown is under way.
    release(true, true);
}

double KeyRecording::uptime() const
{
    return m_path ? m_path->uptime() : 0;
}

void KeyRecording::start()
{
    if (m_routing || !m_path || !m_model)
        return;
    m_abandoned = false;
    m_routing = true;
    m_model->began(*this);
    const QPointer<KeyRecording> self(this);
    m_path->setRecorderKeyHandler([self](const KeyRef &key, RawKeyEvent::Phase phase, double time) {
        if (self)
            self->handleKey(key, phase, time);
    });
    m_ticker.start();
    act(m_machine->beginRecording(uptime(), m_path->heldModifiers()));
}

void KeyRecording::cancel()
{
    act(m_machine->cancel());
    stop();
}

void KeyRecording::stop()
{
    const bool wasRouting = m_routing;
    release(true, false);
    if (isCapturing()) {
        // The keys are already back: only the machine's state goes.
        m_machine->cancel();
        m_abandoned = true;
    } else if (!wasRouting) {
        return;
    }
    Q_EMIT finished();
    Q_EMIT stateChanged();
}

void KeyRecording::choose(const ShortcutBinding &binding)
{
    act(m_machine->chooseSuggestion(binding, uptime()));
    stop();
}

void KeyRecording::overrideUnseen()
{
    act(m_machine->overrideUnseen(uptime()));
}

void KeyRecording::swapWith(ShortcutAction other)
{
    if (!m_model || state().kind != RecorderState::Kind::judged)
        return;
    const ShortcutAction mine = action();
    const ShortcutBinding recorded = state().binding;
    const ShortcutBinding current = m_model->bindings()[mine];
    ++m_acting;
    // One install, so one save: this action takes the recorded keys, the other this one's.
    m_model->apply({ { mine, ShortcutBinding(recorded.keys(), shortcutActionGesture(mine)) },
                     { other, ShortcutBinding(current.keys(), shortcutActionGesture(other)) } });
    --m_acting;
    act(m_machine->cancel());
    stop();
}

void KeyRecording::tick()
{
    act(m_machine->tick(uptime()));
}

void KeyRecording::handleKey(const KeyRef &key, RawKeyEvent::Phase phase, double time)
{
    if (!m_routing)
        return;
    // A key that has just come through the key source has been seen, even when this is its
    // first press ever: judging it "never sent" would refuse the very key the user pressed.
    if (m_path) {
        const std::vector<KeyCode> codes = key.keycodes();
        const KeyCodeSet &seen = m_machine->context().seenKeycodes;
        if (std::any_of(codes.begin(), codes.end(), [&](KeyCode c) { return !seen.count(c); })) {
            LegalityContext context = m_machine->context();
            context.seenKeycodes = m_path->seenKeys().allKeycodes();
            m_machine->update(std::move(context), true);
        }
    }
    if (phase == RawKeyEvent::Phase::down) {
        if (isCapturing() && key == KeyRef::key(escapeKey)) {
            cancel();
            return;
        }
        if (isCapturing()
            && (key == KeyRef::key(backspaceKey) || key == KeyRef::key(forwardDeleteKey))) {
            act(m_machine->clear(time));
            return;
        }
        act(m_machine->keyDown(key, time));
        return;
    }
    const bool waiting = state().kind == RecorderState::Kind::waitingForRelease;
    act(m_machine->keyUp(key, time));
    // Held modifiers may have been reported without their side when the recording began.
    if (waiting && key.isModifier() && key.side() != KeySide::either)
        act(m_machine->keyUp(KeyRef::modifier(key.modifierKind(), KeySide::either), time));
}

void KeyRecording::act(const RecorderEffects &effects)
{
    ++m_acting;
    // A commit republishes the bindings at once, while this recording is still acting.
    if (m_path && !effects.empty())
        m_path->perform(effects, action());
    for (const RecorderEffect &effect : effects) {
        if (effect.kind == RecorderEffect::Kind::announce)
            Q_EMIT announced(effect.text);
    }
    const bool ends = m_routing && endsRecording(state().kind);
    if (endsRecording(state().kind))
        m_ticker.stop();
    // The machine's own effects resumed the live bindings.
    if (ends)
        release(false, false);
    --m_acting;
    if (ends)
        Q_EMIT finished();
    Q_EMIT stateChanged();
}

void KeyRecording::release(bool resume, bool quietly)
{
    m_ticker.stop();
    if (!m_routing)
        return;
    m_routing = false;
    if (m_path) {
        m_path->setRecorderKeyHandler({});
        if (resume)
            m_path->arbiter().resume();
    }
    if (m_model)
        m_model->ended(*this, quietly);
}

} // namespace Quillora

#include "moc_KeyRecording.cpp"
