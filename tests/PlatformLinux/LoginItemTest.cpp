/*
 * Switches the login item on and off inside a throwaway config folder and checks both its answers
 * and the desktop entry on disk. The steps build on each other: the entry written by one is read,
 * compared and removed by the next.
 */
#include "linux/LoginItem/XdgLoginItem.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(XdgLoginItem, OnWritesAnAutostartEntryForThisProgramAndOffRemovesIt)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Set before the first call on the item, so the user's real autostart folder is never touched.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    XdgLoginItem item(u"/opt/My Apps/quillora"_s);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.set(false), ActionResult::ok) << "already off: nothing to do";
    EXPECT_FALSE(QFile::exists(XdgLoginItem::entryPath()));

    EXPECT_EQ(item.set(true), ActionResult::ok);
    EXPECT_TRUE(item.isEnabled());
    QFile entry(config.path() + u"/autostart/quillora.desktop"_s);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // The path contains a space; unquoted, Exec would run /opt/My with Apps/quillora as an
    // argument.
    EXPECT_TRUE(text.contains("Exec=\"/opt/My Apps/quillora\"")) << text.constData();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));

    // An entry for another copy of the program does not count as on.
    XdgLoginItem other(u"/usr/bin/quillora"_s);
    EXPECT_FALSE(other.isEnabled());

    EXPECT_EQ(item.set(false), ActionResult::ok);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(XdgLoginItem::entryPath()));

    // A folder that cannot be written: the request fails and the item stays off.
    QFile blocker(config.path() + u"/blocked"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file now stands where the config folder should be, so no autostart folder can be
    // created beneath it.
    qputenv("XDG_CONFIG_HOME", (config.path() + u"/blocked"_s).toUtf8());
    EXPECT_EQ(item.set(true), ActionResult::failed);
    EXPECT_FALSE(item.isEnabled());

    qputenv("XDG_CONFIG_HOME", saved);
}
