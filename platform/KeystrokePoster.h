#pragma once

#include "Results.h"
#include "Shortcuts/KeyRef.h"

#include <vector>

namespace Quillora {

// Posts key presses into the focused application, as if typed: the modifiers go down, the key is
// tapped, the modifiers come up in reverse order.
class KeystrokePoster {
public:
    virtual ~KeystrokePoster() = default;
    virtual Availability availability() const = 0;
    // failed when a key has no place on this keyboard or the display refused.
    virtual ActionResult post(KeyCode keycode, const std::vector<KeyCode> &modifiers = {}) = 0;
};

} // namespace Quillora
