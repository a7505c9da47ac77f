#pragma once

#include "Base/Error.h"

#include <optional>

namespace Quillora {

// A polisher's own failure of its HTTP exchange: a status it does not stream from, or an answer
// that was not HTTP at all. Carries no user-facing text beyond a plain description for logs.
class PolishError final : public Error {
public:
    enum class Kind { httpStatus, notAnHTTPResponse };

    static PolishError httpStatus(int status);
    static PolishError notAnHTTPResponse();

    Kind kind() const { return m_kind; }
    // The HTTP status of an httpStatus failure.
    std::optional<int> status() const { return m_status; }

    bool operator==(const PolishError &other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status;
    }

private:
    PolishError(Kind kind, std::optional<int> status);

    Kind m_kind;
    std::optional<int> m_status;
};

} // namespace Quillora
