// The main window as openbox treats it: the tests run on the private display CTest gives them, with
// openbox started for them, and drive the window as a user would with xdotool.
#include "../Window/WindowFixture.h"
#include "support/FramedProbe.h"

#include "Shell/WindowFrame.h"
#include "WindowHints.h"
#include "linux/WindowHints/X11WindowHints.h"
#include "support/WindowManagerProbes.h"
#include "support/XProperties.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <vector>

using namespace Quillora;
using namespace Quillora::WindowTests;
using namespace Qt::StringLiterals;
using namespace Quillora::Tests;

namespace {

int xdotool(const QStringList &arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments);
}

// The CARDINAL a property of `window` holds, or none.
std::optional<std::uint32_t> cardinal(quintptr window, const char *name)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    std::optional<std::uint32_t> value;
    if (atom) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(window), atom->atom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        if (reply && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
    }
    std::free(const_cast<xcb_intern_atom_reply_t *>(atom));
    xcb_disconnect(c);
    return value;
}

// The desktop openbox shows (_NET_CURRENT_DESKTOP on the root).
std::optional<std::uint32_t> currentDesktop()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    return cardinal(root, "_NET_CURRENT_DESKTOP");
}

// Where a window manager would stand, without one running: hears the desktops clients ask for
// their windows through the root window, and gives a window its WM_STATE when told to take it.
class ManagerSeat {
public:
    ManagerSeat()
        : m_c(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root)
        , m_desktop(intern(m_c, "_NET_WM_DESKTOP"))
        , m_wmState(intern(m_c, "WM_STATE"))
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        publish();
    }
    ~ManagerSeat()
    {
        m_taken.clear();
        publish();
        xcb_disconnect(m_c);
    }
    ManagerSeat(const ManagerSeat &) = delete;
    ManagerSeat &operator=(const ManagerSeat &) = delete;

    // A window nobody manages yet.
    xcb_window_t newWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    // As a manager does once it is ready for requests about the window: a WM_STATE, and the
    // window in the root's list of managed windows.
    void take(xcb_window_t window)
    {
        const std::uint32_t normal[] = { 1, XCB_NONE };
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2,
                            normal);
        m_taken.push_back(window);
        publish();
    }
    // The desktops asked for `window` so far, in order.
    std::vector<std::uint32_t> asked(xcb_window_t window)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == m_desktop)
                m_asked[message->window].push_back(message->data.data32[0]);
            std::free(event);
        }
        return m_asked[window];
    }

private:
    void publish()
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, intern(m_c, "_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, std::uint32_t(m_taken.size()), m_taken.data());
        sync();
    }
    // Done when this returns: the server takes the requests of two connections in any order.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_atom_t m_desktop;
    xcb_atom_t m_wmState;
    std::map<xcb_window_t, std::vector<std::uint32_t>> m_asked;
    std::vector<xcb_window_t> m_taken;
};

class WindowOnADesktop : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty()
            || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_FAIL() << "openbox and xdotool are needed";
        m_openbox.start(u"openbox"_s, { u"--sm-disable"_s });
        ASSERT_TRUE(m_openbox.waitForStarted());
        ASSERT_TRUE(windowManagerFramesNewWindows()) << "openbox never framed a window";
        m_hints = makeWindowHints();
        realHints = m_hints.get();
    }
    void TearDown() override
    {
        shell.reset();
        m_openbox.terminate();
        m_openbox.waitForFinished();
    }

    // The window as the window manager framed it.
    bool framed(QWidget *window)
    {
        return waitFor([window] { return window->frameGeometry() != window->geometry(); });
    }

private:
    std::unique_ptr<WindowHints> m_hints;
    QProcess m_openbox;
};

} // namespace

TEST_F(WindowOnADesktop, OpensCentredKeepsItsMinimumAndComesBackWhereItWas)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window)) << "the window keeps the window manager's decorations";
    EXPECT_EQ(window->size(), QSize(1240, 760));
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_NEAR(window->geometry().center().x(), screen.center().x(), 2);

    // Asked to shrink below the minimum, the window manager stops at it.
    xdotool({ u"windowsize"_s, QString::number(window->winId()), u"600"_s, u"400"_s });
    waitFor([window] { return window->width() < 1240; });
    EXPECT_GE(window->width(), 1120);
    EXPECT_GE(window->height(), 640);

    // Moved and resized, closed: a new controller opens it where it was.
    window->setGeometry(QRect(60, 70, 1180, 700));
    waitFor([window] { return window->geometry().topLeft() == QPoint(60, 70); });
    const QRect placed = window->geometry();
    window->close();
    shell.reset();
    AppShell &again = make();
    again.present();
    ASSERT_TRUE(framed(again.window()));
    EXPECT_EQ(again.window()->geometry().size(), placed.size());
    EXPECT_NEAR(again.window()->geometry().x(), placed.x(), 2);
    EXPECT_NEAR(again.window()->geometry().y(), placed.y(), 2);
}

TEST_F(WindowOnADesktop, AltF4IsRefusedWithABeepWhileThePageCouldNotBeSaved)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window));
    app.models().shell().go(Room::notes);
    rooms[Room::notes]->closable = false;
    const QString id = QString::number(window->winId());
    xdotool({ u"windowactivate"_s, u"--sync"_s, id });
    xdotool({ u"key"_s, u"--window"_s, id, u"alt+F4"_s });
    EXPECT_TRUE(waitFor([this] { return beeps == 1; }));
    EXPECT_TRUE(window->isVisible());
    rooms[Room::notes]->closable = true;
    xdotool({ u"windowactivate"_s, u"--sync"_s, id });
    xdotool({ u"key"_s, u"--window"_s, id, u"alt+F4"_s });
    EXPECT_TRUE(waitFor([window] { return !window->isVisible(); }));
}

TEST_F(WindowOnADesktop, TheGuideCardFloatsOnEveryDesktopAtTheTopRight)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window));
    ASSERT_TRUE(realHints->availability().available);
    // What openbox reads.
    ASSERT_EQ(realHints->setOnAllDesktops(window->winId(), true), ActionResult::ok);
    EXPECT_TRUE(
        waitFor([window] { return cardinal(window->winId(), "_NET_WM_DESKTOP") == 0xFFFFFFFFu; }));
    ASSERT_EQ(realHints->setOnAllDesktops(window->winId(), false), ActionResult::ok);
    EXPECT_TRUE(waitFor([window] { return cardinal(window->winId(), "_NET_WM_DESKTOP") == 0u; }));

    const QRect before = window->geometry();
    readiness->enterGuideMode(Requirement::accessibility);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(waitFor([window, screen] {
        const QRect frame = window->frameGeometry();
        return window->size() == QSize(360, 230) && frame.right() == screen.right() - 20
            && frame.top() == screen.top() + 20;
    })) << "frame "
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
    readiness->exitGuideMode(false);
    EXPECT_TRUE(waitFor([window, before] { return window->geometry() == before; }));
}

// A window the window manager manages but does not show at the moment (minimised here; alike,
// framed while its frame is not shown yet) goes to every desktop through the manager: written
// into the properties then, the desktop would read right while openbox kept the window on its
// own desktop.
TEST_F(WindowOnADesktop, AWindowNotShownWhenAskedStillFloatsOnEveryDesktop)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window));
    const quintptr id = window->winId();
    QWidget witness;
    witness.resize(200, 100);
    witness.show();
    ASSERT_TRUE(framed(&witness));
    const QString witnessId = QString::number(witness.winId());
    ASSERT_TRUE(waitFor([] { return currentDesktop() == 0u; }));

    window->showMinimized();
    ASSERT_TRUE(waitFor([id] { return !viewable(id); }));
    ASSERT_EQ(realHints->setOnAllDesktops(id, true), ActionResult::ok);
    window->showNormal();
    ASSERT_TRUE(waitFor([id] { return viewable(id); }));

    // The next openbox starts on the desktop this one leaves.
    const auto back = qScopeGuard([] {
        xdotool({ u"set_desktop"_s, u"0"_s });
        waitFor([] { return currentDesktop() == 0u; });
    });
    ASSERT_EQ(xdotool({ u"set_desktop"_s, u"1"_s }), 0);
    // Openbox handles one request after another: once it has moved the witness, asked after the
    // switch, it is done with the switch.
    ASSERT_EQ(xdotool({ u"set_desktop_for_window"_s, witnessId, u"2"_s }), 0);
    ASSERT_TRUE(waitFor([&witness] { return cardinal(witness.winId(), "_NET_WM_DESKTOP") == 2u; }));
    EXPECT_EQ(currentDesktop(), 1u);
    EXPECT_FALSE(viewable(witness.winId()));
    EXPECT_TRUE(viewable(id)) << "the window stayed behind on the first desktop";
}

TEST_F(WindowOnADesktop, TheTitleBarFollowsTheAppearanceChoice)
{
    ThemeStore choice(preferences);
    choice.setTheme(AppTheme::Dark);
    themes = &choice;
    AppShell &app = make();
    app.present();
    const quintptr id = app.window()->winId();
    EXPECT_TRUE(waitFor([id] { return utf8(id, "_GTK_THEME_VARIANT") == QByteArray("dark"); }));
    choice.setTheme(AppTheme::Light);
    EXPECT_TRUE(waitFor([id] { return utf8(id, "_GTK_THEME_VARIANT") == QByteArray("light"); }));
    choice.setTheme(AppTheme::System);
    EXPECT_TRUE(waitFor([id] { return !utf8(id, "_GTK_THEME_VARIANT"); }))
        << "following the desktop, the window asks for no variant";
}

TEST_F(WindowOnADesktop, ZoomKeepsThePlaceAcrossAndTakesTheScreensHeight)
{
    AppShell &app = make();
    app.present();
    MainWindow *window = app.window();
    ASSERT_TRUE(framed(window));
    window->setGeometry(QRect(30, 60, 1130, 650));
    waitFor([window] { return window->geometry() == QRect(30, 60, 1130, 650); });
    app.models().actions().trigger(MenuCommand::performZoom);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(waitFor([window, screen] {
        return window->geometry().x() == 30 && window->width() == 1240
            && window->frameGeometry().top() == screen.top()
            && window->frameGeometry().bottom() == screen.bottom();
    })) << window->frameGeometry().y()
        << " " << window->frameGeometry().height();
    app.models().actions().trigger(MenuCommand::performZoom);
    EXPECT_TRUE(waitFor([window] { return window->geometry() == QRect(30, 60, 1130, 650); }));
}

TEST(X11WindowHints, TheTimeAStartupIdCarries)
{
    EXPECT_EQ(X11WindowHints::startupTime("launcher-1-host-quillora-0_TIME123456"), 123456u);
    EXPECT_EQ(X11WindowHints::startupTime("no-time-here"), 0u);
    EXPECT_EQ(X11WindowHints::startupTime("x_TIMEabc"), 0u);
    EXPECT_EQ(X11WindowHints::startupTime("x_TIME99999999999"), 0u);
}

// A manager may read a window's properties before they are written and take the window only after
// the requests came, ignoring both: the request is made again once the window is taken, heard or
// found before the next request for the same window.
TEST(X11WindowHints, ARequestTheManagerMayHaveMissedIsMadeAgainOnceItTakesTheWindow)
{
    ManagerSeat manager;
    X11WindowHints hints;
    const std::uint32_t all = 0xFFFFFFFF;
    const std::uint32_t current = currentDesktop().value_or(0);

    const xcb_window_t heard = manager.newWindow();
    ASSERT_EQ(hints.setOnAllDesktops(heard, true), ActionResult::ok);
    ASSERT_TRUE(waitFor([&] { return manager.asked(heard) == std::vector { all }; }));
    manager.take(heard);
    EXPECT_TRUE(waitFor([&] {
        return manager.asked(heard) == std::vector { all, all };
    })) << ::testing::PrintToString(manager.asked(heard));

    const xcb_window_t found = manager.newWindow();
    ASSERT_EQ(hints.setOnAllDesktops(found, true), ActionResult::ok);
    manager.take(found);
    ASSERT_EQ(hints.setOnAllDesktops(found, false), ActionResult::ok);
    EXPECT_TRUE(waitFor([&] {
        return manager.asked(found) == std::vector { all, all, current };
    })) << ::testing::PrintToString(manager.asked(found));
    // Openbox, which took the window on the current desktop before its property was written,
    // folds the three requests into the last and so changes nothing, and rewrites nothing: the
    // property written before must not go on saying "every desktop".
    EXPECT_EQ(cardinal(found, "_NET_WM_DESKTOP"), current);

    // Managed all along: asked once.
    const xcb_window_t managed = manager.newWindow();
    manager.take(managed);
    ASSERT_EQ(hints.setOnAllDesktops(managed, true), ActionResult::ok);
    ASSERT_TRUE(waitFor([&] { return manager.asked(managed) == std::vector { all }; }));
    ASSERT_EQ(hints.setOnAllDesktops(managed, false), ActionResult::ok);
    EXPECT_TRUE(waitFor([&] { return manager.asked(managed) == std::vector { all, current }; }));
    EXPECT_EQ(manager.asked(heard).size(), 2u) << "a window is asked again only once";
    EXPECT_EQ(cardinal(managed, "_NET_WM_DESKTOP"), std::nullopt)
        << "a managed window's property is its manager's";
}

TEST_F(WindowOnADesktop, AHandedOverLaunchBringsTheWindowInFrontOfAnother)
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
    xdotool({ u"windowactivate"_s, u"--sync"_s, QString::number(other.winId()) });
    ASSERT_TRUE(waitFor([&other] { return other.isActiveWindow(); }));

    app.setStartupId("quillora-test-launch_TIME" + QByteArray::number(0xFFFFFFF0u));
    app.present();
    EXPECT_TRUE(waitFor([window] { return window->isActiveWindow(); }))
        << "judged from the window's real state";
    EXPECT_TRUE(waitFor([window] {
        return utf8(window->winId(), "_NET_STARTUP_ID")
            .value_or(QByteArray())
            .startsWith("quillora-test-launch");
    }));
}
