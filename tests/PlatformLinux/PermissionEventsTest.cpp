// What the Linux desktop announces about the permissions' sources, against a real sound server
// and a real session bus with the accessibility bus launcher: the microphone's inputs coming and
// going, the server itself going and coming back, the accessibility switch flipped.

#include "AccessibilityStatus.h"
#include "DesktopSession.h"
#include "linux/AudioInput/PulseAudioInput.h"
#include "linux/Permissions/LinuxPermissionEvents.h"
#include "linux/Permissions/LinuxPermissions.h"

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

// The sound server's microphone, counting how often its list of inputs is asked for.
class CountingInput final : public AudioInput {
public:
    Availability availability() const override { return m_input.availability(); }
    QList<AudioDeviceFacts> devices() const override
    {
        ++asked;
        return m_input.devices();
    }
    std::optional<AudioCaptureError> start(const std::optional<QString> &deviceUid) override
    {
        return m_input.start(deviceUid);
    }
    void stop() override { m_input.stop(); }
    bool isRunning() const override { return m_input.isRunning(); }

    mutable int asked = 0;

private:
    PulseAudioInput m_input;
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

// Readiness reads the microphone every second while a view shows it. While the server's events
// are followed, a read with nothing announced since the last one asks the server nothing; a
// microphone pulled out is announced and read at once, and once the server is gone reads ask
// nothing on this thread either until a server is found again.
TEST(PermissionEvents, TheMicrophoneIsAskedAboutAgainOnlyWhenTheServerAnnouncesAChange)
{
    Tests::DesktopSession session;
    if (QString why = session.startSoundServer(); !why.isEmpty())
        GTEST_SKIP() << "no sound server: " << why.toStdString();
    const auto input = std::make_shared<CountingInput>();
    LinuxPermissions permissions(input, nullptr, nullptr, nullptr);
    Heard heard(permissions.events());
    EXPECT_EQ(permissions.microphone(), PermissionState::authorized);
    ASSERT_TRUE(heard.reaches(Requirement::microphone, 1)) << "the following is announced";
    EXPECT_EQ(permissions.microphone(), PermissionState::authorized);
    const int asked = input->asked;
    for (int poll = 0; poll < 5; ++poll)
        EXPECT_EQ(permissions.microphone(), PermissionState::authorized);
    EXPECT_EQ(input->asked, asked) << "polls with nothing changed ask the server nothing";

    QByteArray modules;
    ASSERT_EQ(session.run(u"pactl"_s, { u"list"_s, u"short"_s, u"modules"_s }, 5000, &modules), 0);
    QString remap;
    for (const QByteArray &line : modules.split('\n')) {
        if (line.contains("module-remap-source"))
            remap = QString::fromUtf8(line.split('\t').value(0));
    }
    ASSERT_FALSE(remap.isEmpty()) << modules.toStdString();
    ASSERT_EQ(session.run(u"pactl"_s, { u"unload-module"_s, remap }), 0);
    ASSERT_TRUE(heard.reaches(Requirement::microphone, 2)) << "the microphone pulled out";
    EXPECT_EQ(permissions.microphone(), PermissionState::denied);
    EXPECT_EQ(input->asked, asked + 1) << "asked at once";
    // The default source changing with it may be announced too; reads in between ask nothing.
    Tests::processPendingEvents();
    const int askedSince = input->asked;
    EXPECT_EQ(permissions.microphone(), PermissionState::denied);
    EXPECT_EQ(permissions.microphone(), PermissionState::denied);
    EXPECT_LE(input->asked, askedSince + 1);
    EXPECT_EQ(permissions.microphone(), PermissionState::denied);
    const int settled = input->asked;
    EXPECT_EQ(permissions.microphone(), PermissionState::denied);
    EXPECT_EQ(input->asked, settled);

    // With the server gone the first read asks; the rest take its answer and look for a server
    // on a worker, and the look that finds one back announces it.
    session.stopSoundServer();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return !permissions.events().follows(Requirement::microphone); }));
    const int beforeGone = input->asked;
    for (int poll = 0; poll < 4; ++poll)
        EXPECT_EQ(permissions.microphone(), PermissionState::denied);
    EXPECT_EQ(input->asked, beforeGone + 1) << "no server: one read asks, the others look";

    ASSERT_EQ(session.startSoundServer(), QString());
    const int beforeBack = heard.counts[Requirement::microphone];
    // Readiness goes on reading meanwhile; a look already under way may still miss the server.
    ASSERT_TRUE(Tests::processEventsUntil([&] {
        permissions.microphone();
        return heard.counts[Requirement::microphone] > beforeBack;
    })) << "the server found back is announced";
    EXPECT_EQ(permissions.microphone(), PermissionState::authorized);
    EXPECT_TRUE(permissions.events().follows(Requirement::microphone));
}
