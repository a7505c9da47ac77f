#pragma once

#include "Updates/UpdateStatus.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora::UpdateCopy {

// The entry of the main menu and the tray.
QString menuTitle(const UpdateStatus &status);
// The line under the version on the About page.
QString settingsSummary(const UpdateStatus &status, const QString &running);
// The About page's button; none while a check runs.
std::optional<QString> settingsAction(const UpdateStatus &status);
// The window and tray show a badge, and the menu entry stands out, only for a found version.
bool showsBadge(const UpdateStatus &status);
bool isProminent(const UpdateStatus &status);

// This program cannot replace itself: a found version is fetched from its download page.
inline constexpr QStringView openDownloadPage = u"Open Download Page";
QString notificationTitle(const QString &version);
inline constexpr QStringView notificationBody = u"Click to open the download page.";
// The identifier of a found version's notification; clicks on others are not ours.
QString notificationIdentifier(const QString &version);
inline constexpr QStringView notificationPrefix = u"quillora.update.";

} // namespace Quillora::UpdateCopy
