#pragma once

#include "Dictation/DictationState.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// What a primary click on the pill asks for.
enum class PillClickAction {
    startLocked, // start a hands-free dictation
    promoteToLocked, // turn the held dictation into a hands-free one
    stopAndInsert, // end the dictation and insert its text
    openPermissionRepair, // open the repair of the missing permission
};

QString pillClickActionName(PillClickAction action);

// The one state the floating pill shows, derived from the dictation state and three flags.
class PillState final {
public:
    enum class Kind { idle, listening, locked, working, deaf, blocked, error };

    static PillState idle() { return PillState(Kind::idle); }
    static PillState listening() { return PillState(Kind::listening); }
    static PillState locked() { return PillState(Kind::locked); }
    static PillState working() { return PillState(Kind::working); }
    static PillState deaf() { return PillState(Kind::deaf); }
    static PillState blocked() { return PillState(Kind::blocked); }
    static PillState error(QString message) { return PillState(Kind::error, std::move(message)); }

    static PillState from(const DictationState &dictation, bool handsFree, bool deaf, bool blocked);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    bool isError() const { return m_kind == Kind::error; }

    bool canTransition(const PillState &to) const;

    bool isCapturing() const;
    bool isExtended() const;
    bool isAnimated() const;
    bool respondsToPointer() const { return m_kind != Kind::working; }
    std::optional<PillClickAction> clickAction() const;
    // The pill element's accessibility value; never translated, never carries the message.
    QString accessibilityValue() const;
    // The state in words of the interface language, for what a screen reader is told as it
    // changes; never carries the message.
    QString spokenState() const;

    // "idle", …, "error(<message>)", for logs and test output.
    QString debugText() const;

    bool operator==(const PillState &other) const = default;

private:
    explicit PillState(Kind kind, QString message = {})
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    QString m_message;
};

// Each state described by four visual channels, so that no two states look alike.
struct PillSignature {
    enum class Motion { still, breathe, travel, travelBreathe, sweep };
    enum class Form { none, ring, slash, hardCut, flatline };

    static constexpr double live = -1.0;

    double luminance = 0;
    double mass = 0;
    Motion motion = Motion::still;
    Form form = Form::none;

    bool operator==(const PillSignature &other) const = default;

    bool isLiveMass() const { return mass == live; }
    int channelsDiffering(const PillSignature &other) const;

    static PillSignature of(const PillState &state);
    static double luminanceFor(const PillState &state, bool isQuiet);
    static std::array<PillState, 7> allStates();
};

} // namespace Quillora
