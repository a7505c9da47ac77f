#pragma once

#include "Base/NotNull.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The installed applications as a view needs them, known by the identifiers the front-window
// detection reports (so a choice stored under one matches the application when it is in front).
// The composition root answers both questions from the platform's catalog; a view never sees
// the catalog.
struct InstalledApplications {
    struct Entry {
        QString identifier;
        QString name;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    // What answers for the applications of this computer.
    class Catalog {
    public:
        virtual ~Catalog() = default;
        // The name of the application with this identifier; none when it is not installed.
        virtual std::optional<QString> nameOf(const QString &identifier) const = 0;
        // Every application a user can start, in any order.
        virtual QList<Entry> list() const = 0;
    };

    // None where no catalog is known: nothing is offered and no name is found.
    std::optional<SharedNotNull<const Catalog>> catalog;

    std::optional<QString> nameOf(const QString &identifier) const
    {
        return catalog ? (*catalog)->nameOf(identifier) : std::nullopt;
    }
    QList<Entry> list() const { return catalog ? (*catalog)->list() : QList<Entry>(); }
};

} // namespace Quillora
