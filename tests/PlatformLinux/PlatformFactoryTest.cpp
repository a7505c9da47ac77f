// The factory of the running application against a desktop whose sound server is not there yet:
// what may come later keeps its backend, and is found once it is there.

#include "DesktopSession.h"
#include "Platform.h"
#include "linux/AudioInput/PulseAudioInput.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/SoundPlayer/PulseSoundPlayer.h"
#include "linux/SpeechRecognizer/SphinxRecognizer.h"

#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace Quillora;

TEST(PlatformFactory, WhatMayComeLaterKeepsItsBackendAndIsFoundOnceThere)
{
    Tests::DesktopSession session;
    // A bus of its own, so nothing looks for one elsewhere; no accessibility bus on it.
    if (QString why = session.startSessionBus(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    session.pointAtSoundServer(); // nobody answers there yet
    const Platform platform = createPlatform();

    EXPECT_NE(dynamic_cast<PulseAudioInput *>(platform.audioInput.get()), nullptr);
    EXPECT_NE(dynamic_cast<PulseSoundPlayer *>(platform.sounds.get()), nullptr);
    EXPECT_NE(dynamic_cast<AtspiFocusedElement *>(platform.focusedElement.get()), nullptr);
    EXPECT_NE(dynamic_cast<SphinxRecognizer *>(platform.speech.get()), nullptr);
    EXPECT_FALSE(platform.audioInput->availability().available);
    EXPECT_FALSE(platform.sounds->availability().available);
    EXPECT_EQ(platform.permissions->microphone(), PermissionState::denied);

    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    EXPECT_TRUE(platform.audioInput->availability().available);
    EXPECT_TRUE(platform.sounds->availability().available);
    // The microphone's readiness finds the server away from this thread, as readiness reads it.
    EXPECT_TRUE(Tests::processEventsUntil(
        [&] { return platform.permissions->microphone() == PermissionState::authorized; }));
    EXPECT_EQ(platform.audioInput->start(std::nullopt), std::nullopt);
    platform.audioInput->stop();
}

// In a process of its own: the accessibility library, once joined to a bus, keeps it for the
// life of the process, and the other tests of this program have buses of their own.
TEST(PlatformFactoryDeathTest, AnAccessibilityBusStartedLaterIsJoined)
{
    if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))
        || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no accessibility bus on this machine";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int code = 0;
            {
                Tests::DesktopSession session;
                if (!session.startSessionBus().isEmpty())
                    code = 2;
                std::optional<Platform> platform;
                if (!code)
                    platform = createPlatform();
                if (!code && platform->focusedElement->availability().available)
                    code = 3;
                if (!code && platform->permissions->isAccessibilityTrusted())
                    code = 4;
                if (!code && !session.startAccessibilityBus().isEmpty())
                    code = 5;
                if (!code && !platform->focusedElement->availability().available)
                    code = 6;
                if (!code && !platform->permissions->isAccessibilityTrusted())
                    code = 7;
            }
            std::_Exit(code);
        },
        testing::ExitedWithCode(0), "");
}
