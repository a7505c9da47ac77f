#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// What the dictation session is doing, as the pill, the menu bar and onboarding mirror it.
class DictationState final {
public:
    enum class Kind {
        idle, // no session; reported when a session has drained
        listening, // a session was started, reported as soon as its transcriber exists
        finishing, // ended or cancelled; its transcript is draining
        error, // the session failed; message() says why
    };

    // Idle; a value type that signals and queued connections can carry.
    DictationState() = default;
    static DictationState idle() { return DictationState(Kind::idle); }
    static DictationState listening() { return DictationState(Kind::listening); }
    static DictationState finishing() { return DictationState(Kind::finishing); }
    static DictationState error(QString message)
    {
        return DictationState(Kind::error, std::move(message));
    }

    Kind kind() const { return m_kind; }
    // The failure message of an error state; empty otherwise.
    const QString &message() const { return m_message; }

    bool operator==(const DictationState &other) const = default;

    // "idle", "listening", "finishing", or "error(<message>)", for logs and test output.
    QString debugText() const;

private:
    explicit DictationState(Kind kind, QString message = {})
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind = Kind::idle;
    QString m_message;
};

// Where the inserted text came from.
enum class InsertionQuality {
    polished, // the polisher's text, list-tidied when the context asks for structure
    rawFallback, // the raw transcript: polishing is off, failed, gave nothing or changed nothing
};

inline constexpr std::array<InsertionQuality, 2> allInsertionQualities
    = { InsertionQuality::polished, InsertionQuality::rawFallback };

QString insertionQualityName(InsertionQuality quality);
std::optional<InsertionQuality> insertionQualityFromName(QStringView name);

} // namespace Quillora
