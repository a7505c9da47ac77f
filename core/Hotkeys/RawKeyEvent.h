#pragma once

#include "Shortcuts/KeyRef.h"

namespace Quillora {

// One key going down or up, as the operating system's key source reports it: the key code, the
// uptime in seconds on the injected clock's scale, and whether it is an auto-repeat. Modifier keys
// are keys like any other; chords and gestures are decided above the source.
//
// `letThrough`: the source could not wait for the answer about this press (the main thread was
// busy for too long) and the key already reached the focused application; it is heard, never
// swallowed.
struct RawKeyEvent {
    enum class Phase { down, up };
    KeyCode keycode = 0;
    Phase phase = Phase::down;
    double time = 0;
    bool isRepeat = false;
    bool letThrough = false;

    friend bool operator==(const RawKeyEvent &, const RawKeyEvent &) = default;
};

} // namespace Quillora
