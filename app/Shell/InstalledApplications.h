#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

// The installed applications as a view needs them, known by the identifiers the front-window
// detection reports (so a choice stored under one matches the application when it is in front).
// The composition root answers both questions from the platform's catalog; a view never sees
// the catalog. Either function may be empty: nothing is known then.
struct InstalledApplications {
    struct Entry {
        QString identifier;
        QString name;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    // The name of the application with this identifier; none when it is not installed.
    std::function<std::optional<QString>(const QString &identifier)> nameOf;
    // Every application a user can start, in any order.
    std::function<QList<Entry>()> list;
};

} // namespace Quillora
