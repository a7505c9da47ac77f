#pragma once

#include "NotNull.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace Quillora {

template<typename Signature> class NotNullFunction;

// A function that is always there, for a join the application always makes that is a single
// thing to do (end the application, read whether the user is signed in): it is made only from a
// callable that is there (an empty std::function ends the process at once, where the parts are
// put together), so whoever holds it calls it without asking. Like NotNull it has no empty state:
// no default constructor, no test for emptiness, and moving from it copies.
template<typename Result, typename... Arguments> class NotNullFunction<Result(Arguments...)> final {
public:
    template<typename Callable>
    requires(
        !std::is_same_v<
            std::remove_cvref_t<Callable>,
            NotNullFunction> && !std::is_same_v<std::remove_cvref_t<Callable>, std::nullptr_t> && std::is_invocable_r_v<Result, Callable &, Arguments...>)
        NotNullFunction(Callable callable) // NOLINT(google-explicit-constructor): handed over as is
        : m_function(std::move(callable))
    {
        if (!m_function)
            Internal::nullHandedOver(__PRETTY_FUNCTION__);
    }

    NotNullFunction(std::nullptr_t) = delete;
    NotNullFunction(const NotNullFunction &) = default;
    NotNullFunction &operator=(const NotNullFunction &) = default;

    Result operator()(Arguments... arguments) const
    {
        return m_function(std::forward<Arguments>(arguments)...);
    }

    explicit operator bool() const = delete;

private:
    std::function<Result(Arguments...)> m_function;
};

} // namespace Quillora
