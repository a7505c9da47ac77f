#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Quillora::Tests {

// Runs xdotool with `arguments` on the test's display and waits for it; whether it succeeded.
inline bool xdotool(const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(timeoutMs) && process.exitCode() == 0;
}

// The folder desktop tests put their screenshots in, beside the gallery's renders.
inline QString shots()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/gallery");
    QDir().mkpath(folder);
    return folder;
}

} // namespace Quillora::Tests
