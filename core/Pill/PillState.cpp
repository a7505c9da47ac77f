/*
 * Reduces the dictation's state and three flags to one pill state, and derives from it what a
 * click does, what is said and how the pill looks. PillState::from() decides which condition wins,
 * while canTransition() only answers whether a change is allowed and alters nothing itself.
 * PillSignature::of() is the table of looks that isAnimated() and luminanceFor() read.
 */
#include "Pill/PillState.h"

#include "Interface/Strings.h"

namespace Quillora {

QString pillClickActionName(PillClickAction action)
{
    switch (action) {
    case PillClickAction::startLocked:
        return QStringLiteral("startLocked");
    case PillClickAction::promoteToLocked:
        return QStringLiteral("promoteToLocked");
    case PillClickAction::stopAndInsert:
        return QStringLiteral("stopAndInsert");
    case PillClickAction::openPermissionRepair:
        return QStringLiteral("openPermissionRepair");
    }
    return {};
}

PillState PillState::from(const DictationState &dictation, bool handsFree, bool deaf, bool blocked)
{
    // Blocked wins over everything, even a dictation that is listening or has failed.
    if (blocked)
        return PillState::blocked();
    switch (dictation.kind()) {
    case DictationState::Kind::idle:
        return idle();
    case DictationState::Kind::listening:
        // Tested before hands-free, so a hands-free session without signal shows as deaf. Both
        // flags count only while listening; an idle dictation with `deaf` set is still idle.
        if (deaf)
            return PillState::deaf();
        return handsFree ? locked() : listening();
    case DictationState::Kind::finishing:
        return working();
    case DictationState::Kind::error:
        return error(dictation.message());
    }
    return idle();
}

bool PillState::canTransition(const PillState &to) const
{
    using K = Kind;
    // Idle can be reached from every state, and staying in the same state is allowed; the cases
    // below need not repeat either.
    if (to.m_kind == K::idle || *this == to)
        return true;
    switch (m_kind) {
    case K::idle:
        // Working and deaf both follow from a capture, so idle cannot jump to them; it can go to
        // listening, locked, blocked or error.
        return to.m_kind != K::working && to.m_kind != K::deaf;
    case K::listening:
    case K::deaf:
        return to.m_kind != K::blocked;
    case K::locked:
        // Hands-free does not fall back to listening, though listening may become locked. A loss
        // of signal, the finishing work and an error are all allowed.
        return to.m_kind != K::listening && to.m_kind != K::blocked;
    case K::working:
        // Finishing ends in idle, by the first test, or in an error; a new capture cannot start
        // straight from it.
        return to.m_kind == K::error;
    case K::blocked:
        // Blocked leaves only through idle, which the first test has already let through.
        return false;
    case K::error:
        // An error may give way to a new capture or to blocked, but not to working or deaf, which
        // need a capture first.
        return to.m_kind == K::listening || to.m_kind == K::locked || to.m_kind == K::blocked;
    }
    return false;
}

bool PillState::isCapturing() const
{
    return m_kind == Kind::listening || m_kind == Kind::locked || m_kind == Kind::deaf;
}

bool PillState::isExtended() const
{
    // Names the same two short kinds as isShort() in the geometry code; the two must change
    // together, or the length and this answer would disagree.
    return m_kind != Kind::idle && m_kind != Kind::blocked;
}

bool PillState::isAnimated() const
{
    // False for deaf, blocked and error, whose signatures stand still.
    return PillSignature::of(*this).motion != PillSignature::Motion::still;
}

std::optional<PillClickAction> PillState::clickAction() const
{
    // An error starts a new hands-free capture just as idle does, and deaf stops and inserts just
    // as locked does. Working has no action, so callers must handle the empty result.
    switch (m_kind) {
    case Kind::idle:
    case Kind::error:
        return PillClickAction::startLocked;
    case Kind::listening:
        return PillClickAction::promoteToLocked;
    case Kind::locked:
    case Kind::deaf:
        return PillClickAction::stopAndInsert;
    case Kind::blocked:
        return PillClickAction::openPermissionRepair;
    case Kind::working:
        return std::nullopt;
    }
    return std::nullopt;
}

// Fixed English words, whatever the interface language: assistive software and scripts match the
// pill's value as a state name. What a screen reader announces as the state changes is worded
// in the interface language instead (the pill's announcement).
QString PillState::accessibilityValue() const
{
    switch (m_kind) {
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::listening:
        return QStringLiteral("listening");
    case Kind::locked:
        return QStringLiteral("hands-free");
    case Kind::working:
        return QStringLiteral("polishing");
    case Kind::deaf:
        return QStringLiteral("no signal from microphone");
    case Kind::blocked:
        return QStringLiteral("microphone access needed");
    case Kind::error:
        return QStringLiteral("error");
    }
    return {};
}

// Gives one wording per kind and leaves out an error's message.
QString PillState::spokenState() const
{
    switch (m_kind) {
    case Kind::idle:
        return Strings::get(Strings::Key::hudStateIdle);
    case Kind::listening:
        return Strings::get(Strings::Key::hudStateListening);
    case Kind::locked:
        return Strings::get(Strings::Key::hudStateHandsFree);
    case Kind::working:
        return Strings::get(Strings::Key::hudStatePolishing);
    case Kind::deaf:
        return Strings::get(Strings::Key::hudStateNoSignal);
    case Kind::blocked:
        return Strings::get(Strings::Key::hudStateAccessNeeded);
    case Kind::error:
        return Strings::get(Strings::Key::hudStateError);
    }
    return {};
}

// Uses the kinds' own names, so it differs from accessibilityValue(): locked is "locked" here and
// "hands-free" there. An error carries its message, as in "error(x)".
QString PillState::debugText() const
{
    switch (m_kind) {
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::listening:
        return QStringLiteral("listening");
    case Kind::locked:
        return QStringLiteral("locked");
    case Kind::working:
        return QStringLiteral("working");
    case Kind::deaf:
        return QStringLiteral("deaf");
    case Kind::blocked:
        return QStringLiteral("blocked");
    case Kind::error:
        return QStringLiteral("error(%1)").arg(m_message);
    }
    return {};
}

// From 0 for equal looks to 4. Idle and blocked share luminance and mass but differ in motion and
// form, which gives 2. The doubles are compared exactly, so values meant to be equal must be
// written the same way in the table.
int PillSignature::channelsDiffering(const PillSignature &other) const
{
    return int(luminance != other.luminance) + int(mass != other.mass) + int(motion != other.motion)
        + int(form != other.form);
}

// One row for each kind; an error's message has no effect on its look.
PillSignature PillSignature::of(const PillState &state)
{
    using K = PillState::Kind;
    switch (state.kind()) {
    case K::idle:
        return { 0.28, 0.06, Motion::breathe, Form::none };
    case K::listening:
        return { 1.0, live, Motion::travel, Form::none };
    case K::locked:
        return { 1.0, live, Motion::travelBreathe, Form::ring };
    case K::working:
        return { 0.55, 0.1, Motion::sweep, Form::none };
    case K::deaf:
        // Written as a difference on purpose: the hard cut leaves 1 − 0.55 of the ribbon.
        return { 0.55, 1 - 0.55, Motion::still, Form::hardCut };
    case K::blocked:
        return { 0.28, 0.06, Motion::still, Form::slash };
    case K::error:
        return { 0.45, 0.06, Motion::still, Form::flatline };
    }
    return {};
}

double PillSignature::luminanceFor(const PillState &state, bool isQuiet)
{
    const auto kind = state.kind();
    // Quiet input dims only listening and locked, from 1.0 to 0.62. The table itself knows nothing
    // of it, so channelsDiffering() on two results of of() does not see the dimming.
    if (isQuiet && (kind == PillState::Kind::listening || kind == PillState::Kind::locked))
        return 0.62;
    return of(state).luminance;
}

std::array<PillState, 7> PillSignature::allStates()
{
    // One state of each kind, with a sample message for the error. A new kind must be added here
    // by hand and the array size raised.
    return { PillState::idle(),
             PillState::listening(),
             PillState::locked(),
             PillState::working(),
             PillState::deaf(),
             PillState::blocked(),
             PillState::error(QStringLiteral("x")) };
}

} // namespace Quillora
