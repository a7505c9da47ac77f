#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora::BundleIntegrity {

// Permissions can only be granted to an application that names itself and explains why it wants
// the microphone and speech recognition: all three present and not empty.
bool isSane(const std::optional<QString> &bundleIdentifier,
            const std::optional<QString> &microphoneUsageDescription,
            const std::optional<QString> &speechRecognitionUsageDescription);

// The installed program: the running executable and every data file it ships exist and can be
// read. Nothing else counts as broken.
bool isInstallSane(const QString &executablePath, const QStringList &dataFiles);

// The notice for a copy run from outside the installation folder while another copy sits there:
// permissions granted now apply to the running copy only. `installFolder` ends with a slash; a
// copy in any folder below it counts as installed.
std::optional<QString> duplicateInstallNotice(const QString &runningPath, bool hasInstalledCopy,
                                              const QString &installFolder);

} // namespace Quillora::BundleIntegrity
