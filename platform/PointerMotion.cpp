/*
 * The factory hands out the XInput backend unconditionally; start() tells the caller whether
 * movements will come.
 */
#include "PointerMotion.h"

#include "linux/Pointer/XInputPointerMotion.h"

namespace Quillora {

std::shared_ptr<PointerMotion> createPointerMotion()
{
    return std::make_shared<XInputPointerMotion>();
}

} // namespace Quillora

#include "moc_PointerMotion.cpp"
