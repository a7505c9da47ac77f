#include "app/Wiring/DesktopRequirementActions.h"

#include "AccessibilityStatus.h"
#include "DesktopSession.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

// "Turn on" is real: the session bus starts the accessibility bus by activation when Quillora
// asks for it, and the switch reads on afterwards.
TEST(AccessibilitySwitch, TurnOnStartsTheBusByActivationAndSetsTheSwitch)
{
    Tests::DesktopSession desktop;
    QDBusConnection bus(QString {});
    const QString why = Tests::startAccessibleSession(desktop, u"a11y-switch"_s, &bus);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_FALSE(bus.interface()->isServiceRegistered(u"org.a11y.Bus"_s).value());
    // Installed but not running: the switch is off, and "Turn on" is what the row offers.
    EXPECT_EQ(DesktopRequirementActions::accessibilityOffStatus(bus), RequirementStatus::denied());

    EXPECT_EQ(DesktopRequirementActions::turnOnAccessibility(bus), std::nullopt);
    EXPECT_TRUE(bus.interface()->isServiceRegistered(u"org.a11y.Bus"_s).value());
    EXPECT_TRUE(Tests::accessibilitySwitchIsOn(bus));
    QDBusConnection::disconnectFromBus(u"a11y-switch"_s);
}

// A session bus that cannot start the accessibility bus: the row reads "Not installed" and
// "Turn on" says so instead of failing quietly.
TEST(AccessibilitySwitch, WithoutThePackageTheRowReadsNotInstalled)
{
    Tests::DesktopSession desktop;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(u"bus.conf"_s);
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                    "<busconfig><type>session</type><listen>unix:dir="
                    + folder.path().toUtf8()
                    + "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                      "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                      "<allow own=\"*\"/></policy></busconfig>"));
    }
    QProcess *daemon = desktop.spawn(
        u"dbus-daemon"_s,
        { u"--config-file="_s + config, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
    ASSERT_NE(daemon, nullptr);
    ASSERT_TRUE(daemon->waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon->readLine().trimmed());
    QDBusConnection bus = QDBusConnection::connectToBus(address, u"a11y-bare"_s);
    ASSERT_TRUE(bus.isConnected());
    EXPECT_EQ(DesktopRequirementActions::accessibilityOffStatus(bus),
              RequirementStatus::unavailable(LinuxReadiness::notInstalled));
    const std::optional<QString> said = DesktopRequirementActions::turnOnAccessibility(bus);
    ASSERT_TRUE(said.has_value());
    EXPECT_TRUE(said->contains(u"sudo apt install at-spi2-core"_s)) << said->toStdString();
    QDBusConnection::disconnectFromBus(u"a11y-bare"_s);

    // No bus at all: nothing to switch on.
    const QDBusConnection none = QDBusConnection::connectToBus(
        u"unix:path="_s + folder.filePath(u"nobody"_s), u"a11y-none"_s);
    EXPECT_EQ(DesktopRequirementActions::accessibilityOffStatus(none),
              RequirementStatus::unavailable(LinuxReadiness::busUnreachable));
    EXPECT_EQ(DesktopRequirementActions::turnOnAccessibility(none), LinuxReadiness::busUnreachable);
    QDBusConnection::disconnectFromBus(u"a11y-none"_s);
}
