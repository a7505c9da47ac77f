/*
 * Checks the reveal request against a fake file manager on a session bus started for this test.
 * Service and client are separate connections in one process, so the call crosses the bus and one
 * event loop serves both ends.
 */
#include "app/Engines/Desktop/FileManagerReveal.h"

#include "PlatformLinux/DesktopSession.h"
#include "support/FakeFileManager.h"
#include "support/RunTask.h"

#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

TEST(FileManagerReveal, AsksTheFileManagerToShowTheFileSelected)
{
    DesktopSession session;
    ASSERT_EQ(session.startSessionBus(), QString());
    const QString address = session.environment().value(u"DBUS_SESSION_BUS_ADDRESS"_s);
    QDBusConnection service = QDBusConnection::connectToBus(address, u"file-manager"_s);
    QDBusConnection client = QDBusConnection::connectToBus(address, u"client"_s);
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(client.isConnected());
    FakeFileManager manager;
    // The object is registered before the name is claimed, so whoever finds the name also finds
    // the object.
    ASSERT_TRUE(service.registerObject(u"/org/freedesktop/FileManager1"_s, &manager,
                                       QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(u"org.freedesktop.FileManager1"_s));

    QTemporaryDir folder;
    const QString path = folder.filePath(u"history.sqlite"_s);
    revealInFileManager(path, client);
    ASSERT_TRUE(processEventsUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList { QUrl::fromLocalFile(path).toString() });
    EXPECT_EQ(manager.startupId, QString());

    service.unregisterService(u"org.freedesktop.FileManager1"_s);
    // Qt keeps named connections beyond the local handles, so each is closed by name before the
    // session goes away.
    QDBusConnection::disconnectFromBus(u"file-manager"_s);
    QDBusConnection::disconnectFromBus(u"client"_s);
}
