#pragma once

#include "Results.h"

#include <QtCore/QList>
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

    // The applications with a window on the desktop now, each once, as frontApplication() would
    // name them; empty where the desktop cannot list its windows.
    virtual QList<FrontApplication> runningApplications() { return {}; }

    // Asks the desktop to bring forward the window of the application with this identifier that
    // was in front last. ok says the request went out, not that the application is in front (the
    // window manager may refuse or take its time: ask frontApplication()); failed when no window
    // of the application exists or the desktop cannot be asked.
    virtual ActionResult activate(const QString &bundleID)
    {
        Q_UNUSED(bundleID);
        return ActionResult::failed;
    }
};

} // namespace Quillora
