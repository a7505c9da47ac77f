#pragma once

#include "Shortcuts/KeyRef.h"

namespace Quillora::KeyboardAdjacency {

// An unordered pair of key codes, smaller first.
struct Pair {
    KeyCode low;
    KeyCode high;
    static Pair of(KeyCode a, KeyCode b) { return a < b ? Pair { a, b } : Pair { b, a }; }
    friend bool operator==(const Pair &, const Pair &) = default;
    friend auto operator<=>(const Pair &, const Pair &) = default;
};

// The physically neighbouring keys a finger can hit together: the bottom row in order, and three
// more.
const std::set<Pair> &pairs();

bool areAdjacent(KeyCode a, KeyCode b);
// Some x of `a` and y of `b`, x ≠ y, are neighbours.
bool areAdjacent(const KeyCodeSet &a, const KeyCodeSet &b);
KeyCodeSet neighbours(KeyCode code);

} // namespace Quillora::KeyboardAdjacency
