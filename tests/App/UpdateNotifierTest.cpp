#include "app/Updates/UpdateNotifier.h"
#include "support/RunTask.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// A notification service as a desktop has one, on the test's own bus: it records what it is
// asked to show and answers with ids from 7 on.
class RecordingNotifications final : public QDBusVirtualObject {
public:
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Shown> shown;
    // Clicks each notification the moment it is shown, as a click overtaking the answer.
    bool clickAtOnce = false;

    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != u"Notify" || message.arguments().size() != 8)
            return false;
        const QList<QVariant> arguments = message.arguments();
        shown.append(
            { arguments[3].toString(), arguments[4].toString(), arguments[5].toStringList() });
        const uint id = 6 + shown.size();
        // The application's window thread may read the click before the answer to Notify: the
        // answer reaches it by one more hop of its event queue. Sent in that order here.
        if (clickAtOnce) {
            QDBusMessage click = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                            u"org.freedesktop.Notifications"_s,
                                                            u"ActionInvoked"_s);
            click << id << u"default"_s;
            connection.send(click);
        }
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }
};

// A private session bus for one test, ended with it.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--print-address"_s });
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(u"notifier"_s);
        QDBusConnection::disconnectFromBus(u"service"_s);
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    QString address() const { return m_address; }
    QDBusConnection connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

// A private bus with a connection for the notification service, which the test registers when
// it wants one on the bus.
class UpdateNotifierOnABus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            GTEST_FAIL() << "dbus-daemon is needed for the notification service";
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(serviceBus.isConnected());
    }

    PrivateBus bus;
    QDBusConnection serviceBus = bus.connect(u"service"_s);
    RecordingNotifications service;
};

} // namespace

TEST_F(UpdateNotifierOnABus, PostsTheFindAndAnswersItsDefaultActionOnly)
{

    // Without a service on the bus nothing is shown, and posting does not wait for one.
    UpdateNotifier notifier(bus.connect(u"notifier"_s));
    QSignalSpy posted(&notifier, &UpdateNotifier::posted);
    notifier.post(u"1.4.0"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return posted.count() == 1; }));
    EXPECT_FALSE(posted.at(0).at(0).toBool());
    EXPECT_EQ(notifier.lastNotification(), std::nullopt);

    ASSERT_TRUE(serviceBus.registerVirtualObject(u"/org/freedesktop/Notifications"_s, &service));
    ASSERT_TRUE(serviceBus.registerService(u"org.freedesktop.Notifications"_s));
    notifier.post(u"1.4.0"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return posted.count() == 2; }));
    EXPECT_TRUE(posted.at(1).at(0).toBool());
    ASSERT_EQ(service.shown.size(), 1);
    EXPECT_EQ(service.shown[0].summary, u"Quillora 1.4.0 is ready"_s);
    EXPECT_EQ(service.shown[0].body, u"Click to open the download page."_s);
    EXPECT_EQ(service.shown[0].actions, (QStringList { u"default"_s, u"Open Download Page"_s }));
    ASSERT_EQ(notifier.lastNotification(), 7u);

    // A click on another notification, or another action, is not ours; the default one is.
    QSignalSpy activated(&notifier, &UpdateNotifier::activated);
    const auto invoke = [&](uint id, const QString &action) {
        QDBusMessage signal
            = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                         u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
        signal << id << action;
        serviceBus.send(signal);
    };
    invoke(3, u"default"_s);
    invoke(7, u"other"_s);
    invoke(7, u"default"_s);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return activated.count() == 1; }));
    Tests::processPendingEvents();
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), u"1.4.0"_s);
}

// A click that reaches the application before it has read the service's answer to Notify (its
// window thread was busy when both arrived) still opens the update window.
TEST_F(UpdateNotifierOnABus, AClickThatOvertakesTheServicesAnswerIsStillHeard)
{
    service.clickAtOnce = true;
    ASSERT_TRUE(serviceBus.registerVirtualObject(u"/org/freedesktop/Notifications"_s, &service));
    ASSERT_TRUE(serviceBus.registerService(u"org.freedesktop.Notifications"_s));

    UpdateNotifier notifier(bus.connect(u"notifier"_s));
    QSignalSpy posted(&notifier, &UpdateNotifier::posted);
    QSignalSpy activated(&notifier, &UpdateNotifier::activated);
    const QStringList versions { u"1.4.0"_s, u"1.5.0"_s };
    for (qsizetype i = 0; i < versions.size(); ++i) {
        notifier.post(versions.at(i));
        ASSERT_TRUE(Tests::processEventsUntil([&] { return activated.count() == i + 1; }))
            << "the click on " << versions.at(i).toStdString() << " was lost";
        EXPECT_EQ(activated.last().at(0).toString(), versions.at(i));
    }
    Tests::processPendingEvents();
    EXPECT_EQ(activated.count(), 2);
}
