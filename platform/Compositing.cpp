/*
 * Builds a separate X11Compositing on each call, returned as its interface.
 */
#include "Compositing.h"

#include "linux/Compositing/X11Compositing.h"

namespace Quillora {

std::shared_ptr<Compositing> createCompositing()
{
    return std::make_shared<X11Compositing>();
}

} // namespace Quillora

#include "moc_Compositing.cpp"
