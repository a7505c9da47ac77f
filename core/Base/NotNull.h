#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace Quillora {

namespace Internal {
// Ends the process, saying where the null pointer was handed over (`what` names the holder's
// type; the caller's frame is in the core dump).
[[noreturn]] void nullHandedOver(const char *what);
} // namespace Internal

// A pointer that is never null, for a join the application always makes: it is made only from a
// pointer that is there (a null one ends the process at once, where the parts are put together,
// instead of surfacing later as a missing sound or a silent paste), so whoever holds it uses it
// without asking. It has no empty state: no default constructor, no test for null, and moving
// from it copies, so even a moved-from one still points somewhere.
// `Pointer` is a std::shared_ptr<T> (the holder shares ownership) or a T *.
template<typename Pointer> class NotNull final {
public:
    using element_type = std::remove_reference_t<decltype(*std::declval<const Pointer &>())>;

    template<typename Other>
    requires std::is_convertible_v<Other, Pointer>
    NotNull(Other pointer) // NOLINT(google-explicit-constructor): a join is handed over as is
        : m_pointer(std::move(pointer))
    {
        if (m_pointer == nullptr)
            Internal::nullHandedOver(__PRETTY_FUNCTION__);
    }

    template<typename Other>
    requires std::is_convertible_v<Other, Pointer>
    NotNull(const NotNull<Other> &other) // NOLINT(google-explicit-constructor)
        : m_pointer(other.pointer())
    {
    }

    NotNull(std::nullptr_t) = delete;
    NotNull(const NotNull &) = default;
    NotNull &operator=(const NotNull &) = default;

    element_type *get() const { return std::to_address(m_pointer); }
    element_type &operator*() const { return *m_pointer; }
    element_type *operator->() const { return get(); }

    // The pointer itself, for what shares or watches it (a std::weak_ptr, an interface that
    // takes a std::shared_ptr).
    const Pointer &pointer() const { return m_pointer; }
    operator const Pointer &() const { return m_pointer; } // NOLINT(google-explicit-constructor)

    // Never null, so never asked.
    explicit operator bool() const = delete;
    friend bool operator==(const NotNull &, std::nullptr_t) = delete;

    friend bool operator==(const NotNull &left, const NotNull &right)
    {
        return left.m_pointer == right.m_pointer;
    }

private:
    Pointer m_pointer;
};

// A shared pointer that is never null.
template<typename T> using SharedNotNull = NotNull<std::shared_ptr<T>>;

} // namespace Quillora
