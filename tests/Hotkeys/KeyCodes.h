#pragma once

// The codes of the keys the hotkey tests press, as the key tap reports them.

#include "Shortcuts/KeyRef.h"

namespace Quillora::Tests::KeyCodes {

inline constexpr KeyCode letterA = 0, letterB = 11, escape = 53, rightCommand = 54,
                         leftCommand = 55, leftOption = 58, leftControl = 59, rightOption = 61,
                         f13 = 105;

} // namespace Quillora::Tests::KeyCodes
