#pragma once

#include "Results.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The application whose window is active. `bundleID` is the identifier the per-application rules
// use: the application's desktop entry name (without ".desktop"), or the known identifier an alias
// table gives its window class; none when the window names no application.
struct FrontApplication {
    std::optional<QString> bundleID;
    QString name;
    QString windowClass;
    qint64 processID = 0;
    friend bool operator==(const FrontApplication &, const FrontApplication &) = default;
};

// The desktop's running applications, as far as the rules need them.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual Availability availability() const = 0;

    // The application of the active window; none when no window is active.
    virtual std::optional<FrontApplication> frontApplication() = 0;
};

} // namespace Quillora
