#pragma once

// The test target application on the X display this test program's own application object runs
// on. The clipboard belongs to that display: a target that copies for this process, or pastes
// what it put there, joins it rather than a private one.

#include "PlatformLinux/DesktopSession.h"
#include "PlatformLinux/TargetApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <memory>

#include <X11/Xlib.h>

namespace Quillora::Tests {

// The name of the display this program runs on, in `display`; a failure when it runs on none.
inline ::testing::AssertionResult ownX11Display(QByteArray *display)
{
    if (QGuiApplication::platformName() != u"xcb")
        return ::testing::AssertionFailure() << "the test program does not run on an X11 display";
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return ::testing::AssertionFailure() << "the test program has no X11 connection";
    *display = QByteArray(DisplayString(x11->display()));
    return ::testing::AssertionSuccess();
}

// The test target application, built beside the test programs.
inline QString targetProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillora-test-target");
}

// Starts the test target in `session` on `display` with `arguments`; null when it was not built
// or did not start.
inline std::unique_ptr<TargetApplication> launchOnDisplay(DesktopSession &session,
                                                          const QByteArray &display,
                                                          const QStringList &arguments = {})
{
    const QString program = targetProgram();
    if (!QFile::exists(program))
        return nullptr;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess *process = session.spawn(program, arguments, environment);
    if (!process)
        return nullptr;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    return std::make_unique<TargetApplication>(process);
}

} // namespace Quillora::Tests
