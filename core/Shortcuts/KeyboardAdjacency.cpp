/*
 * Answers which keys lie next to each other from one fixed table of unordered pairs. Pair::of()
 * puts the smaller code first, so a single lookup serves both argument orders.
 */
#include "Shortcuts/KeyboardAdjacency.h"

namespace Quillora::KeyboardAdjacency {

const std::set<Pair> &pairs()
{
    static const std::set<Pair> table = {
        Pair::of(63, 59), Pair::of(59, 58), Pair::of(58, 55), Pair::of(55, 49),  Pair::of(49, 54),
        Pair::of(54, 61), Pair::of(61, 62), Pair::of(56, 57), Pair::of(62, 123), Pair::of(36, 60),
    };
    return table;
}

bool areAdjacent(KeyCode a, KeyCode b)
{
    return a != b && pairs().count(Pair::of(a, b)) > 0;
}

bool areAdjacent(const KeyCodeSet &a, const KeyCodeSet &b)
{
    for (KeyCode x : a) {
        for (KeyCode y : b) {
            if (areAdjacent(x, y))
                return true;
        }
    }
    return false;
}

// Scans all pairs and collects the other end of each match: 58 gives 55 and 59, an unlisted code
// an empty set.
KeyCodeSet neighbours(KeyCode code)
{
    KeyCodeSet out;
    for (const Pair &p : pairs()) {
        if (p.low == code)
            out.insert(p.high);
        else if (p.high == code)
            out.insert(p.low);
    }
    return out;
}

} // namespace Quillora::KeyboardAdjacency
