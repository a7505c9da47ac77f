#pragma once

#include "DesktopSession.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace Quillora::Tests {

// The desktop's accessibility switch ("org.a11y.Status" "IsEnabled") as the accessibility bus
// reports it on `bus`; off when nobody answers.
inline bool accessibilitySwitchIsOn(QDBusConnection bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Starts the session's display and bus and connects to the bus as `name`; an empty text when the
// bus can start the accessibility bus by activation, else why the test cannot run.
inline QString startAccessibleSession(DesktopSession &desktop, const QString &name,
                                      QDBusConnection *bus)
{
    if (QString why = desktop.startDisplay(); !why.isEmpty())
        return why;
    if (QString why = desktop.startSessionBus(); !why.isEmpty())
        return why;
    *bus = QDBusConnection::connectToBus(
        desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), name);
    if (!bus->isConnected())
        return QStringLiteral("no connection to the session bus");
    if (!bus->interface()->activatableServiceNames().value().contains(
            QStringLiteral("org.a11y.Bus")))
        return QStringLiteral("at-spi2-core is not installed");
    return {};
}

} // namespace Quillora::Tests
