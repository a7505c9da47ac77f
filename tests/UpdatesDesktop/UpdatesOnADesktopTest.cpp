#include "app/AppContext.h"
#include "DesktopSession.h"
#include "fake/FakePlatform.h"

#include "Updates/UpdateController.h"
#include "app/Updates/UpdateWindow.h"
#include "support/FakeUpdateFeed.h"
#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtTest/QTest>
#include "app/Kit/Buttons.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Reads what the recording browser was asked to open, one address per line.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The whole road a found version takes on a plain X11 desktop: the scheduled check announces it,
// dunst shows the notification, its default action (what a click does) brings up the update
// window, and "Open Download Page" hands the page to the desktop's browser through xdg-open.
TEST(UpdatesOnADesktop, AClickOnTheNotificationLeadsToTheDownloadPageInTheBrowser)
{
    for (const QString &program : { u"dunst"_s, u"dunstctl"_s, u"xdg-open"_s })
        ASSERT_FALSE(QStandardPaths::findExecutable(program).isEmpty()) << program.toStdString();
    Tests::DesktopSession desktop;
    const QString why = desktop.startSessionBus();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    // xdg-open in its generic mode (no desktop environment named) asks BROWSER.
    for (const char *name : { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID" })
        qunsetenv(name);
    const QString opened = desktop.home() + u"/opened"_s;
    const QString browser = desktop.home() + u"/browser"_s;
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + opened.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("BROWSER", browser.toUtf8());

    // Dunst lets a notification go after ten seconds by default; on a loaded machine the steps
    // from its showing to the click can take longer, so this desktop's notifications stay until
    // they are answered.
    const QString dunstConfig = desktop.home() + u"/dunstrc"_s;
    {
        QFile config(dunstConfig);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[urgency_low]\ntimeout = 0\n[urgency_normal]\ntimeout = 0\n"
                     "[urgency_critical]\ntimeout = 0\n");
    }
    ASSERT_NE(desktop.spawn(u"dunst"_s, { u"-config"_s, dunstConfig }), nullptr);
    ASSERT_TRUE(Tests::processEventsUntil(
        [] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                u"org.freedesktop.Notifications"_s);
        },
        std::chrono::seconds(20)))
        << "dunst never took the notifications name";

    Tests::FakeUpdateFeed feed;
    const QUrl page = feed.server.url(u"/download"_s);
    feed.serve(u"9.4.0"_s, page.toString());
    QTemporaryDir folder;
    FakePlatform fake;
    AppContext::Options options;
    options.dataFolder = folder.path();
    options.environment = Environment({ { u"QUILLORA_UPDATE_CHECK_NOW"_s, u"1"_s } });
    options.platform = fake.platform();
    options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
    options.transcriberFactory
        = [](const SessionRequest &) { return std::shared_ptr<TranscriptionService>(); };
    options.polishWithService = false;
    options.hasAccount = [] { return true; };
    UpdateConfiguration configuration;
    configuration.feed = feed.feedURL();
    configuration.publicKey = feed.publicKey();
    options.updates = configuration;
    AppContext context(std::move(options));

    // The check the build asked for at launch finds the version and dunst shows it.
    const auto shown = [&] {
        QByteArray count;
        return desktop.run(u"dunstctl"_s, { u"count"_s, u"displayed"_s }, 5000, &count) == 0
            && count.trimmed().toInt() == 1;
    };
    ASSERT_TRUE(Tests::processEventsUntil(shown, std::chrono::seconds(20)))
        << "the notification never showed";
    EXPECT_EQ(context.updateWindow(), nullptr) << "nothing opens before the user clicks";

    ASSERT_EQ(desktop.run(u"dunstctl"_s, { u"action"_s, u"0"_s }), 0);
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return context.updateWindow() && context.updateWindow()->isVisible(); },
        std::chrono::seconds(20)))
        << "the click never brought up the update window";
    UpdateWindow *window = context.updateWindow();
    EXPECT_EQ(window->heading(), u"Quillora 9.4.0 is ready"_s);

    QTest::mouseClick(window->openButton(), Qt::LeftButton);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !linesOf(opened).isEmpty(); },
                                          std::chrono::seconds(20)))
        << "xdg-open never reached the browser";
    EXPECT_EQ(linesOf(opened), QStringList { page.toString() });
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !window->isVisible(); }))
        << "the page opened: the window goes";
}
