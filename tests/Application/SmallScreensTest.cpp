// The application started on small and dense screens under openbox: a laptop's 1366 × 768 with a
// panel along its bottom, and a 1920 × 1080 screen at scale factor 2 (960 × 540 points). The
// window opens with its whole frame, title bar included, in the area the window manager leaves
// free, and its least size fits there too.

#include "DesktopSession.h"

#include "support/RunTask.h"
#include "support/FakeHttpServer.h"
#include "support/WindowManagerProbes.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::ScriptedReply;

namespace {

// CTest runs tests from the top of the build folder.
const QString quilloraProgram = u"app/quillora"_s;

// What the test reads of the display: the window manager's work area, and the application's
// main window with its frame.
class Display final {
public:
    explicit Display(const QByteArray &name)
        : m_c(xcb_connect(name.constData(), nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root)
        , m_name(name)
    {
    }
    ~Display() { xcb_disconnect(m_c); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool ok() const { return xcb_connection_has_error(m_c) == 0; }

    // A dock along the bottom of the screen, `height` pixels high, as a desktop's panel is: the
    // window manager keeps windows off its strip.
    void addBottomPanel(const QSize &screen, int height)
    {
        const xcb_window_t panel = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, panel, m_root, 0,
                          std::int16_t(screen.height() - height), std::uint16_t(screen.width()),
                          std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        // left, right, top, bottom, then the start and end of each strip.
        const std::uint32_t strut[12] = { 0, 0, 0, std::uint32_t(height),
                                          0, 0, 0, 0,
                                          0, 0, 0, std::uint32_t(screen.width() - 1) };
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_map_window(m_c, panel);
        xcb_flush(m_c);
    }

    // The first desktop's work area (_NET_WORKAREA on the root), or an empty rectangle.
    QRect workArea()
    {
        const std::vector<std::uint32_t> area = cardinals(m_root, "_NET_WORKAREA");
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]))
                                : QRect();
    }

    // The main window: the largest shown window the window manager manages under the name
    // "Quillora" (the pill is a small one), or 0.
    xcb_window_t mainWindow()
    {
        xcb_window_t found = 0;
        int largest = 400 * 300;
        for (const std::uint32_t window : cardinals(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (!Tests::viewable(window, m_name) || name(window) != "Quillora")
                continue;
            const QRect client = geometry(window);
            if (client.width() * client.height() > largest) {
                largest = client.width() * client.height();
                found = window;
            }
        }
        return found;
    }

    // The frame the window manager put around `window`, on the root: its outermost ancestor.
    QRect frame(xcb_window_t window)
    {
        xcb_window_t outer = window;
        while (true) {
            xcb_query_tree_reply_t *tree
                = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, outer), nullptr);
            if (!tree)
                return {};
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == m_root || parent == XCB_NONE)
                break;
            outer = parent;
        }
        return geometry(outer);
    }

    // The least client size the window asks for (WM_NORMAL_HINTS), or an empty size.
    QSize minimumSize(xcb_window_t window)
    {
        const std::vector<std::uint32_t> hints
            = cardinals(window, "WM_NORMAL_HINTS", atom("WM_SIZE_HINTS"));
        const std::uint32_t minimumGiven = 1 << 4;
        if (hints.size() < 7 || !(hints[0] & minimumGiven))
            return {};
        return QSize(int(hints[5]), int(hints[6]));
    }

    // What the window manager draws around `window` (_NET_FRAME_EXTENTS).
    QMargins decorations(xcb_window_t window)
    {
        const std::vector<std::uint32_t> extents = cardinals(window, "_NET_FRAME_EXTENTS");
        return extents.size() == 4
            ? QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))
            : QMargins();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char *property,
                                         xcb_atom_t type = XCB_ATOM_CARDINAL)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(property), type, 0, 1024), nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    QByteArray name(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 64),
            nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *reply
            = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        QRect value;
        if (reply)
            value = QRect(reply->x, reply->y, reply->width + 2 * reply->border_width,
                          reply->height + 2 * reply->border_width);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    QByteArray m_name;
};

} // namespace

TEST(SmallScreens, TheWindowOpensWithItsTitleBarAndFrameInTheWorkArea)
{
    ASSERT_TRUE(QFileInfo(quilloraProgram).isExecutable())
        << "build the application first: " << QDir::currentPath().toStdString();
    struct Case {
        const char *name;
        QSize screen;
        int panel;
        const char *scale;
        QRect workArea;
    };
    const Case cases[] = {
        { "a laptop with a panel along the bottom", QSize(1366, 768), 40, "1",
          QRect(0, 0, 1366, 728) },
        { "a dense screen at scale factor 2", QSize(1920, 1080), 0, "2", QRect(0, 0, 1920, 1080) },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        Tests::DesktopSession desktop;
        desktop.setScreenSize(row.screen);
        QString why = desktop.startWindowManager();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        why = desktop.startSessionBus();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        Display display(desktop.display());
        ASSERT_TRUE(display.ok());
        if (row.panel > 0)
            display.addBottomPanel(row.screen, row.panel);
        ASSERT_TRUE(Tests::waitOutsideTheLoop([&] { return display.workArea() == row.workArea; }))
            << "the window manager never left the panel's strip free";

        // The service on 127.0.0.1, so the signed-out application asks nobody else.
        FakeHttpServer service;
        service.replace("GET", u"/readyz"_s, ScriptedReply::json(200, "{}"));
        QTemporaryDir temporary;
        const QProcessEnvironment session = desktop.environment();
        QProcessEnvironment environment;
        for (const QString &name :
             { u"PATH"_s, u"HOME"_s, u"DISPLAY"_s, u"XDG_RUNTIME_DIR"_s,
               u"DBUS_SESSION_BUS_ADDRESS"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s })
            environment.insert(name, session.value(name));
        environment.insert(u"XDG_CACHE_HOME"_s, desktop.home() + u"/.cache"_s);
        environment.insert(u"TMPDIR"_s, temporary.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(row.scale));
        environment.insert(u"QUILLORA_API_URL"_s, service.baseURL().toString());
        environment.insert(u"QUILLORA_ACCOUNT_URL"_s, service.url(u"/account"_s).toString());
        environment.insert(u"BROWSER"_s, u"/bin/true"_s);
        QProcess running;
        running.setProcessEnvironment(environment);
        running.start(quilloraProgram, {});
        ASSERT_TRUE(running.waitForStarted());
        const auto end = [&running] {
            running.kill();
            running.waitForFinished(10000);
        };

        xcb_window_t window = 0;
        QRect frame;
        const bool inside = Tests::processEventsUntil(
            [&] {
                window = display.mainWindow();
                frame = window ? display.frame(window) : QRect();
                return window && row.workArea.contains(frame);
            },
            std::chrono::seconds(60));
        if (!window) {
            end();
            FAIL() << "the window never showed";
        }
        EXPECT_TRUE(inside) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                            << "×" << frame.height();
        // Its least size, decorations around it, fits the work area as well.
        const QSize least = display.minimumSize(window);
        const QMargins decorations = display.decorations(window);
        EXPECT_FALSE(least.isEmpty());
        EXPECT_LE(least.width() + decorations.left() + decorations.right(), row.workArea.width());
        EXPECT_LE(least.height() + decorations.top() + decorations.bottom(), row.workArea.height())
            << "least " << least.height() << " decorations " << decorations.top();
        end();
    }
}
