/*
 * Decides which shortcut a set of held keys means when several bindings share keys. A key down
 * that satisfies a binding makes it pending; until the arbitration window ends, further keys may
 * turn it into a larger chord, and then commit makes it live and reports its down event. Releasing
 * a key of the live chord reports the up event. Keys in m_latchedOut are held but ignored until
 * released. The caller feeds events through handle and calls flush once pendingDeadline is
 * reached, since nothing here runs a timer.
 */
#include "Hotkeys/ChordArbiter.h"

#include "Shortcuts/KeyboardAdjacency.h"

#include <algorithm>

namespace Quillora {

namespace {

// Half a millisecond for a timer that fires a hair early.
constexpr double tolerance = 0.0005;

// Like the other set algorithms used here, this needs both inputs sorted in the same order.
KeyCodeSet intersection(const KeyCodeSet &a, const KeyCodeSet &b)
{
    KeyCodeSet out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

bool includes(const KeyCodeSet &outer, const KeyCodeSet &inner)
{
    return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}

} // namespace

// Each initializer reads the member before it, so m_configuration, m_candidates and
// m_boundKeycodes must be declared in that order.
ChordArbiter::ChordArbiter(BindingSet bindings, double arbitrationWindow)
    : m_window(arbitrationWindow)
    , m_configuration(std::move(bindings))
    , m_candidates(m_configuration.arbitrated())
    , m_boundKeycodes(boundKeycodesOf(m_candidates))
{
}

KeyCodeSet ChordArbiter::boundKeycodesOf(
    const std::vector<std::pair<ShortcutAction, ShortcutBinding>> &candidates)
{
    KeyCodeSet out;
    for (const auto &[action, binding] : candidates) {
        const KeyCodeSet codes = binding.allKeycodes();
        out.insert(codes.begin(), codes.end());
    }
    return out;
}

KeyCodeSet ChordArbiter::freeKeys() const
{
    KeyCodeSet out;
    std::set_difference(m_heldKeycodes.begin(), m_heldKeycodes.end(), m_latchedOut.begin(),
                        m_latchedOut.end(), std::inserter(out, out.end()));
    return out;
}

std::vector<ArbiterEvent> ChordArbiter::handle(const RawKeyEvent &event)
{
    if (event.isRepeat)
        return {};
    return event.phase == RawKeyEvent::Phase::down ? keyDown(event.keycode, event.time)
                                                   : keyUp(event.keycode, event.time);
}

std::vector<ArbiterEvent> ChordArbiter::keyDown(KeyCode k, double t)
{
    if (m_heldKeycodes.count(k))
        return {};
    // Recorded even while suspended, so that resume knows which keys are still down and can latch
    // them out.
    m_heldKeycodes.insert(k);
    if (m_isSuspended || m_latchedOut.count(k))
        return {};
    // The window counts from the first bound key, not from the moment a chord is complete. With a
    // window of 0.1, keys at 10.00 and 10.04 still give a deadline of 10.10.
    if (m_boundKeycodes.count(k) && !m_interestSince)
        m_interestSince = t;

    std::vector<ArbiterEvent> events;
    // A pending chord whose window has passed is settled before the new key is considered, so a
    // late key cannot enlarge it.
    if (m_pending && t >= m_pending->since + m_window)
        events = commit(t);

    if (m_liveAction)
        return events;

    const KeyCodeSet free = freeKeys();
    if (m_pending) {
        std::optional<std::pair<ShortcutAction, KeyCodeSet>> best;
        for (const auto &[action, binding] : m_candidates) {
            if (!binding.isSatisfiedBy(free))
                continue;
            // A replacement must contain all pending keys and the new one, so a pending chord can
            // only grow. The most matched keys win, and on a tie the earlier candidate stays.
            KeyCodeSet c = intersection(free, binding.allKeycodes());
            if (!includes(c, m_pending->keycodes) || !c.count(k))
                continue;
            if (!best || c.size() > best->second.size())
                best.emplace(action, std::move(c));
        }
        if (best) {
            // Keeps the original start time; otherwise each added key would postpone the commit.
            m_pending = Pending { best->first, best->second, m_pending->since };
        } else if (!m_pending->keycodes.count(k)) {
            // The key fits no larger chord, so it is ignored until released and the pending one
            // stands. It counts as a slip only when it lies next to a pending key.
            m_latchedOut.insert(k);
            if (KeyboardAdjacency::areAdjacent(KeyCodeSet { k }, m_pending->keycodes))
                ++m_slipCount;
        }
    } else {
        std::optional<std::pair<ShortcutAction, KeyCodeSet>> best;
        for (const auto &[action, binding] : m_candidates) {
            if (!binding.isSatisfiedBy(free))
                continue;
            KeyCodeSet c = intersection(free, binding.allKeycodes());
            if (!best || c.size() > best->second.size())
                best.emplace(action, std::move(c));
        }
        if (best)
            m_pending = Pending { best->first, best->second, m_interestSince.value_or(t) };
    }
    return events;
}

std::vector<ArbiterEvent> ChordArbiter::keyUp(KeyCode k, double t)
{
    m_heldKeycodes.erase(k);
    m_latchedOut.erase(k);
    // Once no bound key is held, the next bound key starts a new window.
    if (std::none_of(m_boundKeycodes.begin(), m_boundKeycodes.end(),
                     [&](KeyCode c) { return m_heldKeycodes.count(c) > 0; }))
        m_interestSince.reset();
    if (m_isSuspended)
        return {};

    std::vector<ArbiterEvent> events;
    // Releasing a pending key ends the wait early. A tap shorter than the window therefore commits
    // here and is released just below, giving down and up events with the same time.
    if (m_pending && (m_pending->keycodes.count(k) || t >= m_pending->since + m_window - tolerance))
        events = commit(t);
    if (m_liveAction && m_liveKeycodes.count(k)) {
        const ShortcutAction action = *m_liveAction;
        m_liveAction.reset();
        m_liveKeycodes.clear();
        // Keys of the chord still held are latched, so letting go of one key of a two-key chord
        // cannot trigger a binding on the other.
        for (KeyCode c : m_configuration[action].allKeycodes()) {
            if (m_heldKeycodes.count(c))
                m_latchedOut.insert(c);
        }
        events.push_back({ action, ArbiterEvent::Phase::up, t });
    }
    return events;
}

std::vector<ArbiterEvent> ChordArbiter::commit(double t)
{
    const Pending pending = *m_pending;
    m_pending.reset();
    if (m_liveAction)
        return {};
    m_liveAction = pending.action;
    m_liveKeycodes = pending.keycodes;
    return { { pending.action, ArbiterEvent::Phase::down, t } };
}

std::vector<ArbiterEvent> ChordArbiter::flush(double time)
{
    // With a deadline of 10.1, a call from 10.0995 on commits; an earlier one changes nothing and
    // may be repeated.
    if (m_pending && time >= m_pending->since + m_window - tolerance)
        return commit(time);
    return {};
}

std::optional<double> ChordArbiter::pendingDeadline() const
{
    if (!m_pending)
        return std::nullopt;
    return m_pending->since + m_window;
}

void ChordArbiter::reset()
{
    m_pending.reset();
    m_liveAction.reset();
    m_liveKeycodes.clear();
    m_interestSince.reset();
    // Whatever is held now must be released and pressed again before it can take part in a chord.
    m_latchedOut = m_heldKeycodes;
}

std::vector<ArbiterEvent> ChordArbiter::apply(const BindingSet &bindings, double time)
{
    std::vector<ArbiterEvent> events;
    // The up event has to be built before reset clears the live action, or its listener would
    // never see the end.
    if (m_liveAction)
        events.push_back({ *m_liveAction, ArbiterEvent::Phase::up, time });
    m_configuration = bindings;
    m_candidates = m_configuration.arbitrated();
    m_boundKeycodes = boundKeycodesOf(m_candidates);
    reset();
    return events;
}

std::vector<ArbiterEvent> ChordArbiter::suspend(double time)
{
    if (m_isSuspended)
        return {};
    m_isSuspended = true;
    std::vector<ArbiterEvent> events;
    if (m_liveAction)
        events.push_back({ *m_liveAction, ArbiterEvent::Phase::up, time });
    reset();
    return events;
}

void ChordArbiter::resume()
{
    m_isSuspended = false;
    m_latchedOut.insert(m_heldKeycodes.begin(), m_heldKeycodes.end());
}

void ChordArbiter::forgetSession()
{
    // Unlike reset, this latches held keys only when an action was live, and it reports no up
    // event for that action.
    if (m_liveAction)
        m_latchedOut.insert(m_heldKeycodes.begin(), m_heldKeycodes.end());
    m_liveAction.reset();
    m_liveKeycodes.clear();
    m_pending.reset();
}

bool ChordArbiter::consumes(KeyCode keycode) const
{
    if (m_isSuspended)
        return false;
    KeyCodeSet held = m_heldKeycodes;
    // The key is added to a copy, so the answer is the same before and after handle has recorded
    // it. Latched keys count as held here.
    held.insert(keycode);
    for (const auto &[action, binding] : m_candidates) {
        bool typingKey = false;
        for (const KeyRef &key : binding.nonModifiers()) {
            const auto codes = key.keycodes();
            if (std::find(codes.begin(), codes.end(), keycode) == codes.end())
                continue;
            const KeyClass c = key.keyClass();
            // Only keys that emit text, navigate or belong to the low function keys qualify, so a
            // binding made of modifiers alone never consumes its key.
            if (key.emitsText() || c == KeyClass::navigation || c == KeyClass::functionLow)
                typingKey = true;
        }
        if (typingKey && binding.isSatisfiedBy(held))
            return true;
    }
    return false;
}

} // namespace Quillora
