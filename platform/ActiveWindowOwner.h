#pragma once

#include <QtCore/QtGlobal>

#include <optional>

namespace Quillora {

// Which process owns the active window: the one question the focused-element backend asks of the
// desktop's windows, so that it can look for the focus in that application before any other.
class ActiveWindowOwner {
public:
    virtual ~ActiveWindowOwner() = default;
    // The process id of the active window's application; none when no window is active or the
    // window does not say.
    virtual std::optional<qint64> activeProcessID() = 0;
};

// Where the active window cannot be read: nobody is known to own it.
class UnknownActiveWindowOwner final : public ActiveWindowOwner {
public:
    std::optional<qint64> activeProcessID() override { return std::nullopt; }
};

} // namespace Quillora
