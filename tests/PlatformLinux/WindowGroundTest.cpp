#include "linux/WindowGround/X11WindowGround.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <QtGui/QSurfaceFormat>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Quillora;

namespace {

struct GroundPixel {
    const char *name;
    quint32 argb;
    std::uint32_t red, green, blue;
    int depth;
    std::uint32_t pixel;
};

} // namespace

// The ground in a visual's own pixel: premultiplied by its alpha where the visual has an alpha
// channel, as a compositor reads it; the colour over black where it has none; each channel scaled
// to the width and place its mask gives it.
TEST(WindowGround, ThePixelFollowsTheVisual)
{
    const GroundPixel cases[] = {
        { "the veil on a translucent window", 0xC2080808, 0xFF0000, 0xFF00, 0xFF, 32, 0xC2060606 },
        { "an opaque colour", 0xFF0E0E0E, 0xFF0000, 0xFF00, 0xFF, 32, 0xFF0E0E0E },
        { "nothing at all", 0x00FFFFFF, 0xFF0000, 0xFF00, 0xFF, 32, 0 },
        { "the veil over black on an opaque window", 0xC2080808, 0xFF0000, 0xFF00, 0xFF, 24,
          0x060606 },
        { "blue first", 0xFF102030, 0xFF, 0xFF00, 0xFF0000, 24, 0x302010 },
        { "sixteen bits", 0xFF808080, 0xF800, 0x07E0, 0x1F, 16, 0x8410 },
    };
    for (const GroundPixel &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(X11WindowGround::pixel(c.argb, c.red, c.green, c.blue, c.depth), c.pixel);
    }
}

// A translucent window given a ground reads it back wherever the display fills the window: here
// a cleared window, as a part the window manager uncovers would be.
TEST(WindowGround, TheDisplayFillsTheWindowWithIt)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "the test program runs on an X11 display";
    // A connection of the test's own, to read what the display holds.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> closing(connection,
                                                                                  xcb_disconnect);
    QWindow window;
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.resize(40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    X11WindowGround ground;
    EXPECT_EQ(ground.setGround(window.winId(), 0xC2080808), ActionResult::ok);
    // Carried out on the application's connection before the test's own looks.
    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()),
                                        nullptr));
    const auto id = xcb_window_t(window.winId());
    xcb_clear_area(connection, 0, id, 0, 0, 0, 0);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 10, 10, 1, 1, ~0u),
            nullptr),
        &std::free);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 32) << "a window with an alpha channel";
    ASSERT_GE(xcb_get_image_data_length(image.get()), 4);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    EXPECT_EQ(pixel, 0xC2060606u);

    EXPECT_EQ(ground.setGround(0, 0xFF000000), ActionResult::failed) << "no window";
    // An id of this connection that names no window yet.
    EXPECT_EQ(ground.setGround(xcb_generate_id(connection), 0xFF000000), ActionResult::failed)
        << "a window that is not there";
}
