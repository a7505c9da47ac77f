#pragma once

#include "Results.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// One application installed on this computer, known by the identifier the front-window detection
// (`Workspace::frontApplication`) reports for its windows, so a choice stored under it (a style
// placement, an exclusion, a voice-command block) matches the application when it is in front.
struct InstalledApplication {
    QString identifier;
    // The name in the user's language.
    QString name;
    // What the application declares about its kind: its desktop entry's Categories as written
    // ("Utility;TextEditor;"); none when it declares nothing.
    std::optional<QString> categoryType;
    // The icon's theme name or file path; empty when there is none.
    QString iconName;
    friend bool operator==(const InstalledApplication &, const InstalledApplication &) = default;
};

// The installed applications. Read away from the main thread and read again when the folders
// they come from change; `changed` is emitted on the catalog's thread after every new reading.
class ApplicationCatalog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual Availability availability() const = 0;

    // The application with this identifier (exact match); none when it is not installed.
    virtual std::optional<InstalledApplication> find(const QString &identifier) const = 0;
    // Every installed application that a user can start, once per identifier, by name.
    virtual QList<InstalledApplication> installed() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace Quillora
