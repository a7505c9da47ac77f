#pragma once

#include "WindowGround.h"

#include <cstdint>

namespace Quillora {

// The window's background pixel, on the toolkit's connection to the X display: the server paints
// it into every part of the window that comes into view (an exposure) before telling the window.
// The pixel follows the window's visual: premultiplied by its alpha where the visual has an
// alpha channel (a compositor reads the window so), the colour over black where it has none.
class X11WindowGround final : public WindowGround {
public:
    ActionResult setGround(quintptr window, quint32 argb) override;

    // The pixel of `argb` in a true-colour visual with these channel masks; `depth` bits wide,
    // where the bits no colour channel takes hold the alpha.
    static std::uint32_t pixel(quint32 argb, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask, int depth);
};

} // namespace Quillora
