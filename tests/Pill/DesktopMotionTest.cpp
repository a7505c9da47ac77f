// Reduced motion as the desktop switches it, followed live: GNOME's "enable-animations" and KDE's
// animation speed read through the settings portal (a fake one on a private session bus), carried
// by the appearance to the pill, whose ring stops breathing and whose changes shorten at once.

#include "DesktopSession.h"

#include "FakeSettingsPortal.h"
#include "support/SteadyAnimationClock.h"
#include "support/RunTask.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/linux/PortalDesktopSettings.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "support/DesktopTheme.h"

#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QString gnome = u"org.gnome.desktop.interface"_s;
const QString kde = u"org.kde.kdeglobals.KDE"_s;

// The portal answers on a thread of its own: the settings read it with blocking calls.
class PortalOnABus {
public:
    explicit PortalOnABus(const QString &address)
    {
        portal.moveToThread(&thread);
        thread.start();
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, u"portal"_s));
        // Registered from its own thread, where the bus's relay of its signals must live too.
        QMetaObject::invokeMethod(
            &portal,
            [this] {
                bus->registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                    QDBusConnection::ExportScriptableSlots
                                        | QDBusConnection::ExportScriptableSignals);
            },
            Qt::BlockingQueuedConnection);
        bus->registerService(u"org.freedesktop.portal.Desktop"_s);
    }
    ~PortalOnABus()
    {
        bus->unregisterService(u"org.freedesktop.portal.Desktop"_s);
        QMetaObject::invokeMethod(
            &portal, [this] { bus->unregisterObject(u"/org/freedesktop/portal/desktop"_s); },
            Qt::BlockingQueuedConnection);
        bus.reset();
        QDBusConnection::disconnectFromBus(u"portal"_s);
        // The portal goes on this thread, once its own has nothing more to do with it.
        QThread *here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &portal, [this, here] { portal.moveToThread(here); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    void set(const QString &ns, const QString &key, const QVariant &value)
    {
        QMetaObject::invokeMethod(
            &portal, [&] { portal.set(ns, key, value); }, Qt::BlockingQueuedConnection);
    }
    void change(const QString &ns, const QString &key, const QVariant &value)
    {
        QMetaObject::invokeMethod(
            &portal, [&] { portal.change(ns, key, value); }, Qt::BlockingQueuedConnection);
    }

    FakeSettingsPortal portal;
    QThread thread;
    std::unique_ptr<QDBusConnection> bus;
};

} // namespace

TEST(DesktopMotion, ThePillFollowsTheDesktopsAnimationSwitchAsItChanges)
{
    DesktopSession session;
    ASSERT_EQ(session.startSessionBus(), QString());
    const QString address = session.environment().value(u"DBUS_SESSION_BUS_ADDRESS"_s);
    PortalOnABus portal(address);
    portal.set(gnome, u"enable-animations"_s, true);
    QDBusConnection app = QDBusConnection::connectToBus(address, u"app"_s);
    ASSERT_TRUE(app.isConnected());
    {
        PortalDesktopSettings settings(app);
        Tests::DesktopTheme theme;
        Appearance appearance(settings, theme);
        EXPECT_FALSE(Look::options().reduceMotion);

        SteadyAnimationClock clock;
        PillViewModel model;
        PillView view(model);
        view.resize(view.sizeHint());
        view.show();
        model.state = PillState::locked();
        Q_EMIT model.changed();
        EXPECT_TRUE(view.isBreathing());
        clock.advance(1000);
        EXPECT_EQ(view.frame().length, 157);

        // GNOME turns animations off: the breath stops and a change takes 0.6 of its time.
        portal.change(gnome, u"enable-animations"_s, false);
        ASSERT_TRUE(processEventsUntil([&] { return Look::options().reduceMotion; }));
        EXPECT_FALSE(view.isBreathing());
        EXPECT_EQ(view.frame().ringOpacity, PillPalette::Alpha::ringHigh);
        model.state = PillState::idle();
        Q_EMIT model.changed();
        clock.advance(0);
        clock.advance(60);
        EXPECT_GT(view.frame().length, 57);
        clock.advance(60);
        EXPECT_EQ(view.frame().length, 57) << "0.12 s instead of 0.2";

        // And on again.
        portal.change(gnome, u"enable-animations"_s, true);
        ASSERT_TRUE(processEventsUntil([&] { return !Look::options().reduceMotion; }));
        model.state = PillState::locked();
        Q_EMIT model.changed();
        EXPECT_TRUE(view.isBreathing());

        // KDE slows its animations to nothing.
        portal.change(kde, u"AnimationDurationFactor"_s, 0.0);
        ASSERT_TRUE(processEventsUntil([&] { return Look::options().reduceMotion; }));
        EXPECT_FALSE(view.isBreathing());
        portal.change(kde, u"AnimationDurationFactor"_s, 1.0);
        ASSERT_TRUE(processEventsUntil([&] { return !Look::options().reduceMotion; }));
        EXPECT_TRUE(view.isBreathing());
    }

    // A desktop that starts with animations off is read so from the start, whichever of its
    // switches says so.
    portal.set(gnome, u"enable-animations"_s, false);
    EXPECT_TRUE(PortalDesktopSettings(app).displayOptions().reduceMotion);
    portal.set(gnome, u"enable-animations"_s, true);
    EXPECT_FALSE(PortalDesktopSettings(app).displayOptions().reduceMotion);
    portal.set(kde, u"AnimationDurationFactor"_s, 0.0);
    EXPECT_TRUE(PortalDesktopSettings(app).displayOptions().reduceMotion);
    QDBusConnection::disconnectFromBus(u"app"_s);
}
