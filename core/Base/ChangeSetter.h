#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace Quillora {

// The setter of an observable property: an equal value changes nothing and emits nothing;
// anything else is stored and then announced, so a listener that reads the property back sees
// the new value. `signal` is a member signal of `object` taking no argument or the new value.
// Returns whether the value changed.
//
//     void ShellModel::setRoom(Room room)
//     {
//         assignIfChanged(m_room, room, this, &ShellModel::roomChanged);
//     }
template<typename T, typename U, typename Object, typename Signal>
bool assignIfChanged(T &field, U &&value, Object *object, Signal signal)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    if constexpr (std::is_invocable_v<Signal, Object *, const T &>)
        std::invoke(signal, object, std::as_const(field));
    else
        std::invoke(signal, object);
    return true;
}

} // namespace Quillora
