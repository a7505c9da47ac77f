/*
 * Stateless checks that an installation is complete, plus the notice shown when the running copy
 * is not the installed one.
 */
#include "Onboarding/BundleIntegrity.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace Quillora::BundleIntegrity {

bool isSane(const std::optional<QString> &bundleIdentifier,
            const std::optional<QString> &microphoneUsageDescription,
            const std::optional<QString> &speechRecognitionUsageDescription)
{
    for (const auto *value :
         { &bundleIdentifier, &microphoneUsageDescription, &speechRecognitionUsageDescription }) {
        // The optional is tested before it is dereferenced, so a missing value and an empty one
        // fail alike.
        if (!*value || (*value)->isEmpty())
            return false;
    }
    return true;
}

bool isInstallSane(const QString &executablePath, const QStringList &dataFiles)
{
    const QFileInfo executable(executablePath);
    if (executablePath.isEmpty() || !executable.isFile() || !executable.isReadable())
        return false;
    // An empty list passes. Data entries need only exist and be readable, so a directory is
    // accepted here, unlike for the executable.
    for (const QString &path : dataFiles) {
        const QFileInfo file(path);
        if (!file.exists() || !file.isReadable())
            return false;
    }
    return true;
}

std::optional<QString> duplicateInstallNotice(const QString &runningPath, bool hasInstalledCopy,
                                              const QString &installFolder)
{
    // The closing slash matters: "/opt/app/" covers "/opt/app/bin/run" but not "/opt/app-old/run".
    if (!hasInstalledCopy || runningPath.startsWith(installFolder))
        return std::nullopt;
    return u"You're running the copy in "_s + runningPath + u". "_s
        + u"Permissions you grant apply to this copy only."_s;
}

} // namespace Quillora::BundleIntegrity
