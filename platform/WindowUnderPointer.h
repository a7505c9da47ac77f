#pragma once

#include <QtCore/QList>
#include <QtCore/QtGlobal>

#include <memory>
#include <optional>

namespace Quillora {

// Which window the pointer is on, as the display stacks every window of the desktop: a window of
// another application lying over one of ours hides ours where it covers it. Windows are named by
// their native id.
class WindowUnderPointer {
public:
    virtual ~WindowUnderPointer() = default;
    // Whether the pointer is on one of `windows` (top-level windows of this application) now,
    // with whatever frame the window manager put around them; none when the display cannot say.
    virtual std::optional<bool> isOnAny(const QList<quintptr> &windows) = 0;
};

// The X11 backend when the application runs on an X display, else one that cannot say.
std::shared_ptr<WindowUnderPointer> createWindowUnderPointer();

} // namespace Quillora
