#pragma once

#include "Base/Error.h"

#include <QtCore/QString>

namespace Quillora {

// One text message of AssemblyAI's streaming API (version 3) that the transcriber reads.
struct AssemblyAIMessage {
    enum class Kind { begin, turn, termination };

    Kind kind = Kind::termination;
    QString sessionID; // Begin
    QString transcript; // Turn
    bool endOfTurn = false;
    bool formatted = false;

    bool operator==(const AssemblyAIMessage &other) const = default;

    // Throws Json::DecodeError: "unknown type <type>" for a type this client does not read, or
    // for a missing or mistyped member.
    static AssemblyAIMessage decode(const QString &text);
};

class AssemblyAIError final : public Error {
public:
    enum class Kind { sessionAlreadyStarted };
    explicit AssemblyAIError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace Quillora
