// The main window as GNOME's window manager treats it: mutter in its X11 mode on the display
// CTest gives the test, with a session bus of its own. Mutter guards against focus stealing,
// so a present only brings the window forward with the time of the user's own launch; and its
// title bar follows the theme variant the window asks for.
#include "../Window/WindowFixture.h"

#include "WindowHints.h"
#include "support/WindowManagerProbes.h"
#include "support/XProperties.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Quillora;
using namespace Quillora::WindowTests;
using namespace Qt::StringLiterals;
using namespace Quillora::Tests;

namespace {

// How bright the screen is at `point` (0 black to 255 white), as the compositor drew it.
int brightness(QPoint point)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int value = -1;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(point.x()),
                      std::int16_t(point.y()), 1, 1, ~0u),
        nullptr);
    if (reply && xcb_get_image_data_length(reply) >= 3) {
        const std::uint8_t *bgr = xcb_get_image_data(reply);
        value = (bgr[0] + bgr[1] + bgr[2]) / 3;
    }
    std::free(reply);
    xcb_disconnect(c);
    return value;
}

// The X server's time now, as a launcher stamps the user's click with it: the time of a property
// change on a window of our own.
std::uint32_t serverTime()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    std::uint32_t time = 0;
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (property)
            time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (property)
            break;
    }
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return time;
}

// Brings `window` forward as a pager does when the user picks it there, with the time of now.
void activateAsPager(quintptr window)
{
    const std::uint32_t time = serverTime();
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = intern(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = time;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    xcb_disconnect(c);
}

// Returns once the window manager has dealt with every request sent before the call: it answers
// a frame-extents request on a window of ours, and it takes requests in the order they came.
void roundTripWithWindowManager()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    const xcb_atom_t extents = intern(c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = intern(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    while (xcb_generic_event_t *next = xcb_wait_for_event(c)) {
        const bool answered = (next->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t *>(next)->atom == extents;
        std::free(next);
        if (answered)
            break;
    }
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
}

class WindowUnderMutter : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        for (const QString &program : { u"mutter"_s, u"dbus-daemon"_s, u"xdotool"_s })
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_FAIL() << program.toStdString() << " is needed";
        ASSERT_TRUE(m_runtime.isValid());
        // A session bus of its own: mutter owns its names there, and its settings stay in memory.
        m_bus.start(u"dbus-daemon"_s,
                    { u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
        ASSERT_TRUE(m_bus.waitForReadyRead(10000)) << "the session bus did not start";
        const QString address = QString::fromUtf8(m_bus.readLine().trimmed());
        ASSERT_FALSE(address.isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
        m_mutter.setProcessEnvironment(environment);
        m_mutter.setProcessChannelMode(QProcess::ForwardedChannels);
        m_mutter.start(u"mutter"_s, { u"--x11"_s, u"--replace"_s, u"--sm-disable"_s });
        ASSERT_TRUE(m_mutter.waitForStarted());
        // Mutter manages windows once a new one comes back framed.
        QWidget probe;
        probe.resize(100, 100);
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_mutter.state() == QProcess::Running) {
            probe.show();
            if (framed(&probe, 500))
                break;
            probe.hide();
        }
        ASSERT_NE(probe.frameGeometry(), probe.geometry()) << "mutter never framed a window";
        m_hints = makeWindowHints();
        realHints = m_hints.get();
    }
    void TearDown() override
    {
        shell.reset();
        m_mutter.terminate();
        m_mutter.waitForFinished();
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    bool mutterRuns() const { return m_mutter.state() == QProcess::Running; }

    // The window as the window manager framed it.
    static bool framed(QWidget *window, int ms = 5000)
    {
        return waitFor([window] { return window->frameGeometry() != window->geometry(); }, ms);
    }

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<WindowHints> m_hints;
    QProcess m_bus;
    QProcess m_mutter;
};

} // namespace

// Another application has the focus; a second launch hands over its startup id, whose time is the
// user's click in the launcher: mutter lets the window come forward, as its real state shows.
TEST_F(WindowUnderMutter, AHandedOverLaunchActivatesTheWindow)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window));
    QWidget other;
    other.setWindowTitle(u"Another application"_s);
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(framed(&other));
    // The user picks the other application in a pager. Mutter may take a request that comes
    // while it still maps the window for a stale one: asked again until it is the active one.
    const auto otherActive
        = [&other] { return other.isActiveWindow() && activeWindow() == other.winId(); };
    QDeadlineTimer deadline(10000);
    while (!otherActive() && !deadline.hasExpired()) {
        activateAsPager(other.winId());
        waitFor(otherActive, 500);
    }
    ASSERT_TRUE(otherActive()) << "active: " << activeWindow() << ", the other " << other.winId();
    ASSERT_FALSE(window->isActiveWindow());

    app.setStartupId("quillora-test-launch_TIME" + QByteArray::number(serverTime()));
    app.present();
    EXPECT_TRUE(waitFor([window] {
        return window->isActiveWindow() && activeWindow() == window->winId();
    })) << "judged from the window's real state; active: "
        << activeWindow();
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(mutterRuns());
}

// The user picks another window while the window manager still maps the main window the
// application has just shown: the focus stays where the user put it, also once the application
// has heard that its window is mapped.
TEST_F(WindowUnderMutter, AWindowPickedWhileTheMainWindowMapsKeepsTheFocus)
{
    QWidget other;
    other.setWindowTitle(u"Another window"_s);
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(framed(&other));

    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    const quintptr main = window->winId();
    // The main window is mapped, and the user picks the other one, before this process reads
    // a single event about it.
    xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    ASSERT_TRUE(waitOutsideTheLoop([main] { return viewable(main); }));
    // Mutter may take a request that comes while it still maps a window for a stale one: asked
    // again until the other window has the focus.
    const auto otherFocused
        = [&other] { return activeWindow() == other.winId() && focusedWindow() == other.winId(); };
    QDeadlineTimer deadline(10000);
    while (!otherFocused() && !deadline.hasExpired()) {
        activateAsPager(other.winId());
        waitOutsideTheLoop(otherFocused, 500);
    }
    ASSERT_TRUE(otherFocused()) << "active: " << activeWindow() << ", focus: " << focusedWindow()
                                << ", the main window " << main << ", the other " << other.winId();

    // Now the application hears of its mapped window.
    ASSERT_TRUE(waitFor([window] { return window->windowHandle()->isExposed(); }));
    QApplication::processEvents();
    roundTripWithWindowManager();
    EXPECT_EQ(activeWindow(), other.winId()) << "the main window is " << main;
    EXPECT_EQ(focusedWindow(), other.winId()) << "the main window is " << main;
    // A late request for the main window leaves the server's focus alone but mutter's idea of it
    // wrong, and then this process takes neither window for the active one.
    EXPECT_TRUE(waitFor([&other] { return other.isActiveWindow(); }));
    EXPECT_TRUE(mutterRuns());
}

// The same, with the focus in a real other application: there, mutter's focus-stealing guard
// decides. A present that carries no launch time only asks for attention; the launch's own time
// brings the window forward.
TEST_F(WindowUnderMutter, OnlyALaunchsOwnTimeTakesTheFocusFromAnotherApplication)
{
    if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
        GTEST_FAIL() << "mousepad is needed as the other application";
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window));

    QTemporaryDir home;
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/.config"_s);
    environment.insert(u"NO_AT_BRIDGE"_s, u"1"_s);
    environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(u"mousepad"_s, { u"--disable-server"_s });
    ASSERT_TRUE(editor.waitForStarted());
    const auto cleanup = qScopeGuard([&editor] {
        editor.kill();
        editor.waitForFinished();
    });
    quintptr other = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            QProcess search;
            search.start(u"xdotool"_s,
                         { u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                           QString::number(editor.processId()) });
            search.waitForFinished(3000);
            other = search.readAllStandardOutput().split('\n').first().trimmed().toULongLong();
            return other != 0;
        },
        20000))
        << "the editor never showed a window";
    const auto otherActive = [&other] { return activeWindow() == other; };
    QDeadlineTimer deadline(10000);
    while (!otherActive() && !deadline.hasExpired()) {
        activateAsPager(other);
        waitFor(otherActive, 500);
    }
    ASSERT_TRUE(otherActive()) << "active: " << activeWindow() << ", the editor " << other;

    // The user types in the editor: it stamps its window with the time of each key, which
    // mutter takes as the user's latest action and this process never sees.
    QThread::msleep(50);
    QProcess typing;
    typing.start(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"20"_s, u"notes"_s });
    ASSERT_TRUE(typing.waitForFinished(10000));
    QThread::msleep(100);

    // No launch time: the user is working in the editor, and it keeps the focus.
    app.setStartupId(QByteArray());
    app.present();
    EXPECT_FALSE(waitFor([window] { return activeWindow() == window->winId(); }, 2000))
        << "a present without the launch's time took the focus from another application";
    EXPECT_TRUE(otherActive());

    app.setStartupId("quillora-test-launch_TIME" + QByteArray::number(serverTime()));
    app.present();
    EXPECT_TRUE(waitFor([window] {
        return window->isActiveWindow() && activeWindow() == window->winId();
    })) << "the launch's own time brings the window forward; active: "
        << activeWindow();
    EXPECT_TRUE(mutterRuns());
}

TEST_F(WindowUnderMutter, TheTitleBarFollowsTheAppearanceChoice)
{
    ThemeStore choice(preferences);
    choice.setTheme(AppTheme::Dark);
    themes = &choice;
    AppShell &app = make();
    app.present();
    ASSERT_TRUE(framed(app.window()));
    MainWindow *window = app.window();
    const quintptr id = window->winId();
    // A point of the title bar mutter draws, clear of its title and buttons.
    const auto titleBar = [window] {
        const QRect frame = window->frameGeometry();
        return QPoint(frame.left() + 60, (frame.top() + window->geometry().top()) / 2);
    };
    EXPECT_TRUE(waitFor([id] { return utf8(id, "_GTK_THEME_VARIANT") == QByteArray("dark"); }));
    EXPECT_TRUE(waitFor([&titleBar] { return brightness(titleBar()) < 96; }))
        << "a dark title bar, brightness " << brightness(titleBar());
    choice.setTheme(AppTheme::Light);
    EXPECT_TRUE(waitFor([id] { return utf8(id, "_GTK_THEME_VARIANT") == QByteArray("light"); }));
    EXPECT_TRUE(waitFor([&titleBar] { return brightness(titleBar()) > 160; }))
        << "a light title bar, brightness " << brightness(titleBar());
    choice.setTheme(AppTheme::System);
    EXPECT_TRUE(waitFor([id] { return !utf8(id, "_GTK_THEME_VARIANT"); }))
        << "following the desktop, the window asks for no variant";
    EXPECT_TRUE(mutterRuns());
}
