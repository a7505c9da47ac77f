#pragma once

#include <QtCore/QByteArray>

namespace Quillora::GrainTile {

inline constexpr int side = 256;

// The paper grain: 256 × 256 grey levels, row by row from the top, from a fixed xorshift
// sequence so the tile is the same on every run and every machine. Made once, shared.
const QByteArray &bytes();

} // namespace Quillora::GrainTile
