#pragma once

#include "WindowUnderPointer.h"

namespace Quillora {

// The root window's child holding the pointer (a window manager's frame, or a window it does not
// frame), asked on the toolkit's own connection, compared with the root's child holding each of
// the given windows.
class X11WindowUnderPointer final : public WindowUnderPointer {
public:
    std::optional<bool> isOnAny(const QList<quintptr> &windows) override;
};

} // namespace Quillora
