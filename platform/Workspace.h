#pragma once

#include "Results.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The application whose window is active. `bundleID` is the identifier the per-application rules
// use: the known identifier an alias table gives the application, else its desktop entry's id
// (without ".desktop"), else its window class in lower case; none only when the window has no
// class at all. It is the identifier the installed-application catalog lists the application by.
struct FrontApplication {
    std::optional<QString> bundleID;
    QString name;
    QString windowClass;
    // What the application declares about its kind (its desktop entry's Categories as written,
    // "Utility;TextEditor;"); none when nothing says.
    std::optional<QString> categoryType;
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
