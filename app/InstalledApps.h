#pragma once

#include "ApplicationCatalog.h"

#include "StyleRoom/StyleModel.h"

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// The style room's question "which installed application has this identifier", answered by the
// platform's catalog: the roster then names applications by the identifiers the front-window
// detection reports, which are the ones the history and the settings store.
std::function<std::optional<InstalledApp>(const QString &bundleID)>
installedAppFinder(std::shared_ptr<ApplicationCatalog> catalog);

} // namespace Quillora
