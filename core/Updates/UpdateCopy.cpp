/*
 * Turns an update status or a version into the words and flags the interface shows. The functions
 * keep no state and read only their arguments, so callers ask again when the status changes. The
 * switches have no default, which lets the compiler warn when a new kind is not handled.
 */
#include "Updates/UpdateCopy.h"

namespace Quillora::UpdateCopy {

using Kind = UpdateStatus::Kind;

QString menuTitle(const UpdateStatus &status)
{
    switch (status.kind()) {
    case Kind::checking:
        return QStringLiteral("Checking for Updates…");
    case Kind::available:
        return QStringLiteral("Update to ") + status.version() + QStringLiteral("…");
    case Kind::current:
    case Kind::failed:
        break;
    }
    // Current and failed share this title, so after a failure the entry simply offers another
    // check.
    return QStringLiteral("Check for Updates…");
}

QString settingsSummary(const UpdateStatus &status, const QString &running)
{
    switch (status.kind()) {
    case Kind::current:
        return QStringLiteral("Quillora ") + running + QStringLiteral(" is the latest version.");
    case Kind::checking:
        return QStringLiteral("Checking for a newer version…");
    case Kind::failed:
        return QStringLiteral("Could not check for updates. It will try again later.");
    case Kind::available:
        return QStringLiteral("Version ") + status.version()
            + QStringLiteral(" is ready to install.");
    }
    // Reached only by a value outside the enum.
    return QString();
}

std::optional<QString> settingsAction(const UpdateStatus &status)
{
    switch (status.kind()) {
    case Kind::checking:
        // No value means no button, which is not the same as a button with an empty label.
        return std::nullopt;
    case Kind::available:
        return openDownloadPage.toString();
    case Kind::current:
    case Kind::failed:
        break;
    }
    return QStringLiteral("Check Now");
}

bool showsBadge(const UpdateStatus &status)
{
    return status.hasUpdate();
}

bool isProminent(const UpdateStatus &status)
{
    return status.hasUpdate();
}

QString notificationTitle(const QString &version)
{
    return QStringLiteral("Quillora ") + version + QStringLiteral(" is ready");
}

QString notificationIdentifier(const QString &version)
{
    // Version 1.4.0 gives "quillora.update.1.4.0"; the same version always gives the same
    // identifier.
    return notificationPrefix.toString() + version;
}

} // namespace Quillora::UpdateCopy
