#pragma once

// Keys and bindings the shortcut and hotkey tests are written in.

#include "Shortcuts/KeyRef.h"
#include "Shortcuts/ShortcutBinding.h"

#include <initializer_list>

namespace Quillora::Tests {

// A modifier key on one side of the keyboard, or on either.
inline KeyRef mod(Modifier m, KeySide s)
{
    return KeyRef::modifier(m, s);
}

inline const KeyRef leftControl = mod(Modifier::control, KeySide::left);
inline const KeyRef leftCommand = mod(Modifier::command, KeySide::left);
inline const KeyRef rightOption = mod(Modifier::option, KeySide::right);
inline const KeyRef rightCommand = mod(Modifier::command, KeySide::right);
inline const KeyRef rightControl = mod(Modifier::control, KeySide::right);

// A binding that acts while its keys are held down.
inline ShortcutBinding hold(std::initializer_list<KeyRef> keys)
{
    return ShortcutBinding(keys, ShortcutGesture::hold);
}

} // namespace Quillora::Tests
