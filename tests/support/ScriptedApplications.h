#pragma once

#include "app/Shell/InstalledApplications.h"

#include <QtCore/QHash>

#include <memory>

namespace Quillora::Tests {

// The installed applications as a test lists them: the names it knows, and what it offers (each
// on its own, so a test can know a name that is not offered, or offer what has no name).
class ScriptedApplications final : public InstalledApplications::Catalog {
public:
    QHash<QString, QString> names;
    QList<InstalledApplications::Entry> entries;

    std::optional<QString> nameOf(const QString &identifier) const override
    {
        const auto found = names.find(identifier);
        if (found == names.end())
            return std::nullopt;
        return *found;
    }
    QList<InstalledApplications::Entry> list() const override { return entries; }

    // The applications a view is given.
    static InstalledApplications known(QHash<QString, QString> names,
                                       QList<InstalledApplications::Entry> entries = {})
    {
        auto catalog = std::make_shared<ScriptedApplications>();
        catalog->names = std::move(names);
        catalog->entries = std::move(entries);
        InstalledApplications applications;
        applications.catalog
            = SharedNotNull<const InstalledApplications::Catalog>(std::move(catalog));
        return applications;
    }
};

} // namespace Quillora::Tests
