/*
 * Wraps the application catalog in a lookup function that shares its ownership and returns an
 * empty optional when there is no catalog or no match.
 */
#include "InstalledApps.h"

namespace Quillora {

std::function<std::optional<InstalledApp>(const QString &bundleID)>
installedAppFinder(std::shared_ptr<ApplicationCatalog> catalog)
{
    return [catalog = std::move(catalog)](const QString &bundleID) -> std::optional<InstalledApp> {
        if (!catalog)
            return std::nullopt;
        const auto app = catalog->find(bundleID);
        if (!app)
            return std::nullopt;
        return InstalledApp { app->name, app->categoryType };
    };
}

} // namespace Quillora
