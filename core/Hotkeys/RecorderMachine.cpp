/*
 * Turns key presses, releases and clock readings into a recording state and a list of effects,
 * which the caller carries out. beginRecording opens the capture, keyDown grows the set of held
 * keys, and the first release in keyUp hands it to judge. A legal result waits for a second press,
 * which confirms at once for a press action, or through tick or keyUp after a long enough hold.
 * Times are only compared with each other, so callers must pass them all on one clock. After
 * construction, m_current changes only where a commit effect is returned with it.
 */
#include "Hotkeys/RecorderMachine.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Lets a hold of 0.5995 s confirm while one of 0.598 s is too short.
constexpr double confirmAllowance = 0.001;

QString confirmedText(const ShortcutBinding &binding)
{
    return u"Confirmed, "_s + binding.glyph() + u" is live"_s;
}

} // namespace

RecorderMachine::RecorderMachine(ShortcutAction action, ShortcutBinding current,
                                 LegalityContext context, bool tapIsLive)
    : m_action(action)
    , m_current(std::move(current))
    , m_context(std::move(context))
    , m_tapIsLive(tapIsLive)
{
}

// Replaces the whole state, so a binding, verdict or progress that is not passed falls back to its
// default. confirm and judge may be called with a reference into m_state.binding: the by-value
// parameter copies it before the overwrite, and the new state holds the same binding, so the
// reference still reads correctly afterwards.
void RecorderMachine::setState(Kind kind, ShortcutBinding binding,
                               std::optional<BindingVerdict> verdict, double progress)
{
    m_state = RecorderState { kind, std::move(binding), std::move(verdict), progress };
}

void RecorderMachine::update(LegalityContext context, bool tapIsLive)
{
    m_context = std::move(context);
    m_tapIsLive = tapIsLive;
    // Losing the tap only interrupts a capture; a judgement or a confirmation keeps its state.
    if (!m_tapIsLive && m_state.isCapturing())
        setState(Kind::blocked);
}

RecorderEffects RecorderMachine::judge(const ShortcutBinding &binding)
{
    const BindingVerdict verdict = BindingLegality::judge(binding, m_context);
    setState(Kind::judged, binding, verdict);
    m_confirmStart.reset();
    const QString text = ShortcutCopy::line(verdict, binding, gesture(), &m_context);
    // A legal judgement adds no resume, because a confirming press is still to come. An illegal
    // one expects no such press, so the live bindings come back at once.
    if (verdict.isLegal())
        return { RecorderEffect::announce(text) };
    return { RecorderEffect::resumeBindings(), RecorderEffect::announce(text) };
}

// The commit comes before the resume because effects run in order: the bindings that come back
// already include the new one.
RecorderEffects RecorderMachine::confirm(const ShortcutBinding &binding)
{
    m_current = binding;
    setState(Kind::armed, binding);
    m_failedConfirms = 0;
    return { RecorderEffect::commit(binding), RecorderEffect::resumeBindings(),
             RecorderEffect::announce(confirmedText(binding)) };
}

RecorderEffects RecorderMachine::beginRecording(double time, const KeySet &keysDown)
{
    if (!m_tapIsLive) {
        setState(Kind::blocked);
        return { RecorderEffect::announce(ShortcutCopy::blocked) };
    }
    // Both sets must start empty. A three-key maximum left from an earlier attempt would beat a
    // new one-key press in keyDown's size comparison.
    m_captured.clear();
    m_maximal.clear();
    m_listeningSince = time;
    m_confirmStart.reset();
    if (keysDown.empty()) {
        setState(Kind::listening);
        return { RecorderEffect::suspendBindings(),
                 RecorderEffect::announce(ShortcutCopy::placeholderListening),
                 RecorderEffect::scheduleTick(time + listenTimeout) };
    }
    setState(Kind::waitingForRelease);
    return { RecorderEffect::suspendBindings(),
             RecorderEffect::announce(ShortcutCopy::waitingForRelease),
             RecorderEffect::scheduleTick(time + listenTimeout) };
}

RecorderEffects RecorderMachine::keyDown(const KeyRef &key, double time)
{
    switch (m_state.kind) {
    case Kind::listening:
    case Kind::building:
        m_listeningSince = time;
        m_captured.insert(key);
        // Only a strictly larger set replaces the maximum. Pressing A and then B gives sizes 1 and
        // 2; another down for A while it is held adds nothing.
        if (m_captured.size() > m_maximal.size())
            m_maximal = m_captured;
        setState(Kind::building, ShortcutBinding(m_maximal, gesture()));
        return {};
    case Kind::judged: {
        // After a refusal, further presses are ignored until a recording is begun again.
        if (!m_state.verdict || !m_state.verdict->isLegal())
            return {};
        // A copy, since both setState and beginRecording overwrite m_state.
        const ShortcutBinding binding = m_state.binding;
        const KeyCodeSet codes = binding.allKeycodes();
        const auto keyCodes = key.keycodes();
        // One shared key code is enough, so pressing either key of a two-key binding starts its
        // confirmation.
        const bool ofBinding = std::any_of(keyCodes.begin(), keyCodes.end(),
                                           [&](KeyCode c) { return codes.count(c) > 0; });
        // A key outside the judged binding means the user wants something else. The recording
        // starts over and the same press is fed in as its first key, so it need not be pressed
        // twice. The empty key set makes beginRecording go straight to listening, and its effects
        // stay ahead of those of the press.
        if (!ofBinding) {
            RecorderEffects effects = beginRecording(time, {});
            RecorderEffects more = keyDown(key, time);
            effects.insert(effects.end(), more.begin(), more.end());
            return effects;
        }
        setState(Kind::confirming, binding, std::nullopt, 0);
        m_confirmStart = time;
        // A held action stays in confirming and asks for a tick 0.6 s later. A press action moves
        // on to armed within this same call.
        if (isHoldAction())
            return { RecorderEffect::scheduleTick(time + holdToConfirm) };
        return confirm(binding);
    }
    default:
        return {};
    }
}

RecorderEffects RecorderMachine::keyUp(const KeyRef &key, double time)
{
    switch (m_state.kind) {
    case Kind::waitingForRelease:
        m_captured.erase(key);
        if (!m_captured.empty())
            return {};
        setState(Kind::listening);
        m_listeningSince = time;
        return { RecorderEffect::scheduleTick(time + listenTimeout) };
    case Kind::building:
        m_captured.erase(key);
        // The first release ends the capture, and m_maximal still contains the key just let go.
        // With A and B down, releasing B judges A+B, not A alone.
        return judge(ShortcutBinding(m_maximal, gesture()));
    case Kind::confirming: {
        if (!isHoldAction())
            return {};
        const ShortcutBinding binding = m_state.binding;
        // Measured here as well as in tick, so a long enough hold counts even if no tick fell
        // between its end and the release. Without a start time the elapsed time is 0, which is
        // too short.
        const double elapsed = time - m_confirmStart.value_or(time);
        if (elapsed + confirmAllowance >= holdToConfirm)
            return confirm(binding);
        ++m_failedConfirms;
        // Back to a legal judgement, so pressing the binding again makes another attempt. The
        // verdict must be passed because messageLine reads it in this state.
        setState(Kind::judged, binding, BindingVerdict::ok());
        m_confirmStart.reset();
        const bool holdsFn = binding.keys().count(KeyRef::key(Keycode::fn)) > 0;
        // Checked before the general message, which would otherwise hide the fn one. The first
        // early release gets the plain hint, the second and later ones a fuller explanation.
        if (holdsFn && m_failedConfirms >= 2)
            return { RecorderEffect::announce(ShortcutCopy::fnRefused) };
        if (m_failedConfirms >= 2)
            return { RecorderEffect::announce(ShortcutCopy::releasedTooSoonTwice) };
        return { RecorderEffect::announce(ShortcutCopy::releasedTooSoon) };
    }
    default:
        return {};
    }
}

RecorderEffects RecorderMachine::tick(double time)
{
    switch (m_state.kind) {
    case Kind::waitingForRelease:
        // A release that never arrives must not block the recording. Begun at 10 s, the wait ends
        // at a tick from 12 s on, and the listening time then counts afresh from that tick: 12 s
        // gives a timeout at 18 s.
        if (m_listeningSince && time - *m_listeningSince >= releaseWaitTimeout) {
            setState(Kind::listening);
            m_captured.clear();
            m_listeningSince = time;
            return { RecorderEffect::scheduleTick(time + listenTimeout) };
        }
        return {};
    case Kind::listening:
        if (m_listeningSince && time - *m_listeningSince >= listenTimeout) {
            setState(Kind::timedOut);
            return { RecorderEffect::resumeBindings(),
                     RecorderEffect::announce(ShortcutCopy::timedOut(m_current)) };
        }
        return {};
    case Kind::confirming: {
        const double elapsed = time - m_confirmStart.value_or(time);
        // The hold is accepted while the key is still down; the user need not let go first.
        if (elapsed + confirmAllowance >= holdToConfirm)
            return confirm(m_state.binding);
        // Written in place so the binding stays in the state. A hold of 0.3 s gives 0.5.
        m_state.progress = std::min(elapsed / holdToConfirm, 1.0);
        return {};
    }
    default:
        return {};
    }
}

// m_current is untouched, so the well shows the earlier binding again.
RecorderEffects RecorderMachine::cancel()
{
    setState(Kind::rest);
    m_captured.clear();
    m_maximal.clear();
    return { RecorderEffect::resumeBindings() };
}

RecorderEffects RecorderMachine::clear(double)
{
    // Push to talk may not be left without keys. No commit is returned and m_current keeps its
    // keys; the empty binding appears only in the judged state.
    if (m_action == ShortcutAction::pushToTalk) {
        const ShortcutBinding empty = ShortcutBinding::empty(ShortcutGesture::hold);
        const BindingVerdict verdict = BindingVerdict::make(BindingVerdict::Kind::illegalEmpty);
        setState(Kind::judged, empty, verdict);
        // A refusal like any other: the live bindings must not stay suspended behind it.
        return { RecorderEffect::resumeBindings(),
                 RecorderEffect::announce(
                     ShortcutCopy::line(verdict, empty, ShortcutGesture::hold)) };
    }
    m_current = ShortcutBinding::empty(gesture());
    setState(Kind::cleared);
    return { RecorderEffect::commit(m_current), RecorderEffect::resumeBindings(),
             RecorderEffect::announce(ShortcutCopy::cleared(m_action)) };
}

RecorderEffects RecorderMachine::chooseSuggestion(const ShortcutBinding &suggested, double)
{
    // Only the keys of the suggestion are used; the gesture is the one this action requires.
    const ShortcutBinding binding(suggested.keys(), gesture());
    // A legal suggestion is committed without a confirming press. An illegal one becomes an
    // ordinary judgement with its message and repair.
    if (!BindingLegality::judge(binding, m_context).isLegal())
        return judge(binding);
    m_current = binding;
    setState(Kind::armed, binding);
    return { RecorderEffect::commit(binding), RecorderEffect::resumeBindings(),
             RecorderEffect::announce(confirmedText(binding)) };
}

RecorderEffects RecorderMachine::overrideUnseen(double)
{
    if (m_state.kind != Kind::judged || !m_state.verdict
        || m_state.verdict->kind() != BindingVerdict::Kind::illegalUnseen)
        return {};
    // The permission lasts until update replaces the context. The binding is judged again under
    // it, so other rules can still refuse it, and a legal result still has to be confirmed.
    m_context.allowUnseen = true;
    return judge(m_state.binding);
}

// States without a binding of their own show m_current. The switch has no default, so a compiler
// can warn when a new kind is not handled.
QString RecorderMachine::wellText() const
{
    const auto restText
        = [&] { return m_current.isEmpty() ? ShortcutCopy::placeholderRest : m_current.glyph(); };
    switch (m_state.kind) {
    case Kind::rest:
    case Kind::timedOut:
        return restText();
    case Kind::waitingForRelease:
        return ShortcutCopy::waitingForRelease;
    case Kind::listening:
        return ShortcutCopy::placeholderListening;
    case Kind::building:
    case Kind::judged:
    case Kind::confirming:
    case Kind::armed:
        return m_state.binding.glyph();
    case Kind::cleared:
        return ShortcutCopy::placeholderRest;
    case Kind::blocked:
        return ShortcutCopy::blocked;
    }
    return {};
}

std::optional<QString> RecorderMachine::messageLine() const
{
    switch (m_state.kind) {
    case Kind::rest:
    case Kind::waitingForRelease:
        return std::nullopt;
    case Kind::listening:
    case Kind::building:
        return ShortcutCopy::listeningHints;
    case Kind::judged:
        // Every path into judged must supply a verdict, since it is dereferenced unchecked here.
        return ShortcutCopy::line(*m_state.verdict, m_state.binding, gesture(), &m_context);
    case Kind::confirming:
        return ShortcutCopy::confirmPrompt(gesture());
    case Kind::armed:
        return ShortcutCopy::notUsedYet;
    case Kind::timedOut:
        return ShortcutCopy::timedOut(m_current);
    case Kind::cleared:
        return ShortcutCopy::cleared(m_action);
    case Kind::blocked:
        return ShortcutCopy::blocked;
    }
    return std::nullopt;
}

ShortcutRepair RecorderMachine::repair() const
{
    if (m_state.kind == Kind::judged && m_state.verdict)
        return ShortcutCopy::repair(*m_state.verdict, &m_context);
    if (m_state.kind == Kind::blocked)
        return ShortcutRepair::make(ShortcutRepair::Kind::pickAnotherKey);
    return ShortcutRepair::make(ShortcutRepair::Kind::none);
}

// Describes the committed binding, not the one being recorded.
QString RecorderMachine::accessibilityLabel() const
{
    const QString title = shortcutActionTitle(m_action);
    if (m_current.isEmpty())
        return title + u" shortcut, not set"_s;
    return title + u" shortcut, currently "_s + (isHoldAction() ? u"hold"_s : u"press"_s) + u' '
        + m_current.glyph();
}

QString RecorderMachine::accessibilityHint() const
{
    if (isHoldAction())
        return u"Press Return, then press the keys you want and hold them for a moment."_s;
    return u"Press Return, then press the keys you want."_s;
}

} // namespace Quillora
