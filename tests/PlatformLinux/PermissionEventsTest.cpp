// What the Linux desktop announces about the permissions' sources, against a real sound server
// and a real session bus with the accessibility bus launcher: the microphone's inputs coming and
// going, the server itself going and coming back, the accessibility switch flipped.

#include "AccessibilityStatus.h"
#include "DesktopSession.h"
#include "linux/Permissions/LinuxPermissionEvents.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Counts what the events announce, one count per requirement.
struct Heard {
    explicit Heard(PermissionEvents &events)
    {
        QObject::connect(&events, &PermissionEvents::changed,
                         [this](Requirement requirement) { ++counts[requirement]; });
    }
    // Waits for `requirement` to have been announced `n` times in all.
    bool reaches(Requirement requirement, int n)
    {
        return Tests::processEventsUntil([&] { return counts[requirement] >= n; });
    }
    std::map<Requirement, int> counts;
};

} // namespace

// A source added or removed is announced, a source's own change (its volume) is not; the server
// going away is announced and ends the following, and the next watch finds it back.
TEST(PermissionEvents, TheSoundServerAnnouncesItsInputsComingAndGoing)
{
    Tests::DesktopSession session;
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    LinuxPermissionEvents events;
    Heard heard(events);
    EXPECT_FALSE(events.follows(Requirement::microphone)) << "nothing heard before the first read";

    events.watchSoundServer();
    EXPECT_TRUE(events.follows(Requirement::microphone));
    ASSERT_TRUE(heard.reaches(Requirement::microphone, 1)) << "the following is announced";
    events.watchSoundServer();

    // Events arrive in the server's order: had the volume change been announced, the plugged
    // source would make the count three.
    ASSERT_EQ(session.run(
                  u"pactl"_s,
                  { u"set-source-volume"_s, Tests::DesktopSession::microphoneSource(), u"50%"_s }),
              0);
    QByteArray module;
    ASSERT_EQ(session.run(
                  u"pactl"_s,
                  { u"load-module"_s, u"module-null-source"_s, u"source_name=quillora_plugged"_s },
                  5000, &module),
              0);
    ASSERT_TRUE(heard.reaches(Requirement::microphone, 2)) << "a source plugged in";
    Tests::processPendingEvents();
    EXPECT_EQ(heard.counts[Requirement::microphone], 2) << "the volume change is no news";
    ASSERT_EQ(session.run(u"pactl"_s, { u"unload-module"_s, QString::fromUtf8(module.trimmed()) }),
              0);
    ASSERT_TRUE(heard.reaches(Requirement::microphone, 3)) << "a source pulled out";

    // The server going may first take its sources with it; its end is announced all the same.
    session.stopSoundServer();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !events.follows(Requirement::microphone); }))
        << "the server went away";
    EXPECT_GE(heard.counts[Requirement::microphone], 4);
    events.watchSoundServer();
    EXPECT_FALSE(events.follows(Requirement::microphone)) << "nobody to follow";

    ASSERT_EQ(session.startSoundServer(), QString());
    const int before = heard.counts[Requirement::microphone];
    events.watchSoundServer();
    EXPECT_TRUE(events.follows(Requirement::microphone));
    ASSERT_TRUE(heard.reaches(Requirement::microphone, before + 1));
    EXPECT_EQ(heard.counts[Requirement::accessibility], 0);
}

// The switch flipped either way is announced, and so is the launcher starting; before the first
// watch nothing is.
TEST(PermissionEvents, TheAccessibilitySwitchIsAnnouncedWhenItFlips)
{
    Tests::DesktopSession desktop;
    QDBusConnection bus(QString {});
    if (QString why = Tests::startAccessibleSession(desktop, u"permission-events"_s, &bus);
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    {
        LinuxPermissionEvents events(bus);
        Heard heard(events);
        EXPECT_FALSE(events.follows(Requirement::accessibility));
        events.watchAccessibility();
        EXPECT_TRUE(events.follows(Requirement::accessibility));
        ASSERT_TRUE(heard.reaches(Requirement::accessibility, 1));

        const auto flip = [&bus](bool on) {
            QDBusMessage set
                = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                 u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
            set << u"org.a11y.Status"_s << u"IsEnabled"_s << QVariant::fromValue(QDBusVariant(on));
            return bus.call(set, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
        };
        // The first Set starts the launcher by activation: its name and its switch both change.
        ASSERT_TRUE(flip(true));
        ASSERT_TRUE(Tests::accessibilitySwitchIsOn(bus));
        ASSERT_TRUE(heard.reaches(Requirement::accessibility, 2));
        Tests::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
        const int before = heard.counts[Requirement::accessibility];
        ASSERT_TRUE(flip(false));
        ASSERT_TRUE(heard.reaches(Requirement::accessibility, before + 1)) << "switched off";
        ASSERT_TRUE(flip(true));
        ASSERT_TRUE(heard.reaches(Requirement::accessibility, before + 2)) << "switched on";
        EXPECT_EQ(heard.counts[Requirement::microphone], 0);
    }
    QDBusConnection::disconnectFromBus(u"permission-events"_s);
}
