/*
 * Fills a square tile with one pseudo-random byte per pixel on first use and hands every caller
 * the same array.
 */
#include "Interface/GrainTile.h"

#include <cstdint>

namespace Quillora::GrainTile {

const QByteArray &bytes()
{
    static const QByteArray tile = [] {
        QByteArray data(side * side, '\0');
        // The seed must not be zero, since xorshift would then produce only zeros.
        std::uint64_t state = 0x5EED1A75u;
        for (qsizetype i = 0; i < data.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            data[i] = static_cast<char>((state >> 24) & 0xFF);
        }
        return data;
    }();
    return tile;
}

} // namespace Quillora::GrainTile
