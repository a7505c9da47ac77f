#pragma once

#include "ApplicationCatalog.h"

#include "Base/NotNull.h"

#include "app/Shell/InstalledApplications.h"
#include "StyleRoom/StyleModel.h"

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// The style room's question "which installed application has this identifier", answered by the
// platform's catalog: the roster then names applications by the identifiers the front-window
// detection reports, which are the ones the history and the settings store.
class CatalogAppFinder final : public InstalledAppFinder {
public:
    explicit CatalogAppFinder(SharedNotNull<ApplicationCatalog> catalog);
    std::optional<InstalledApp> find(const QString &bundleID) const override;

private:
    SharedNotNull<ApplicationCatalog> m_catalog;
};

// The installed applications for the views that list and offer them (the excluded-applications
// editor): names and the applications a user can start, from the platform's catalog.
InstalledApplications installedApplications(std::shared_ptr<ApplicationCatalog> catalog);

} // namespace Quillora
