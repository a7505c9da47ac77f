#include "app/Wiring/InstalledApps.h"

namespace Quillora {

CatalogAppFinder::CatalogAppFinder(SharedNotNull<ApplicationCatalog> catalog)
    : m_catalog(std::move(catalog))
{
}

std::optional<InstalledApp> CatalogAppFinder::find(const QString &bundleID) const
{
    const auto app = m_catalog->find(bundleID);
    if (!app)
        return std::nullopt;
    return InstalledApp { app->name, app->categoryType };
}

InstalledApplications installedApplications(std::shared_ptr<ApplicationCatalog> catalog)
{
    InstalledApplications applications;
    if (!catalog)
        return applications;
    applications.nameOf = [catalog](const QString &identifier) -> std::optional<QString> {
        const auto app = catalog->find(identifier);
        if (!app)
            return std::nullopt;
        return app->name;
    };
    applications.list = [catalog] {
        QList<InstalledApplications::Entry> list;
        for (const InstalledApplication &app : catalog->installed())
            list.append({ app.identifier, app.name });
        return list;
    };
    return applications;
}

} // namespace Quillora
