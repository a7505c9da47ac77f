/*
 * Sets the background pixel of an X11 window from an ARGB colour. setGround() asks the server for
 * the window's visual, finds that visual's channel masks and depth in the connection's setup data,
 * has pixel() pack the colour to fit, and sends the result. Nothing is kept between calls, and the
 * connection stays the toolkit's.
 */
#include "X11WindowGround.h"

#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>

namespace Quillora {

namespace {

// `value` (0–255) spread over the bits of `mask`, scaled to their width.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask)
{
    // An empty mask, such as the alpha mask of a 24-bit visual, has no lowest bit to shift to.
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    // Adding 127 rounds to the nearest step. With mask 0xF800, shift is 11 and top 31, so 128
    // becomes 16 and lands as 0x8000.
    return ((value * top + 127) / 255) << shift & mask;
}

// The visual type of `id` among the screens the connection knows, with its depth.
const xcb_visualtype_t *visualType(xcb_connection_t *connection, xcb_visualid_t id, int *depth)
{
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screens.rem; xcb_screen_next(&screens)) {
        for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screens.data);
             depths.rem; xcb_depth_next(&depths)) {
            for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
                 visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) {
                    *depth = depths.data->depth;
                    // Points into the connection's setup data, so the caller must not free it.
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

std::uint32_t X11WindowGround::pixel(quint32 argb, std::uint32_t redMask, std::uint32_t greenMask,
                                     std::uint32_t blueMask, int depth)
{
    const std::uint32_t alpha = argb >> 24;
    const auto premultiplied = [alpha](std::uint32_t value) { return (value * alpha + 127) / 255; };
    // Shifting a 32-bit value by 32 is undefined, so full depth has its own case.
    const std::uint32_t all = depth >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << depth) - 1;
    // For 0x80FF0000 with 8-bit channels, red is premultiplied to 0x80. Depth 32 leaves the top
    // byte for alpha, giving 0x80800000; depth 24 leaves none, giving 0x800000.
    const std::uint32_t alphaMask = all & ~(redMask | greenMask | blueMask);
    return channel(premultiplied((argb >> 16) & 0xFF), redMask)
        | channel(premultiplied((argb >> 8) & 0xFF), greenMask)
        | channel(premultiplied(argb & 0xFF), blueMask) | channel(alpha, alphaMask);
}

ActionResult X11WindowGround::setGround(quintptr window, quint32 argb)
{
    // Null when there is no application object or Qt is not running on X11, which ends in a failed
    // result.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window)
        return ActionResult::failed;
    const auto id = xcb_window_t(window);
    // A window that has gone answers with an error, taken here rather than left for the
    // toolkit to report.
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), &error);
    std::free(error);
    if (!attributes)
        return ActionResult::failed;
    int depth = 0;
    const xcb_visualtype_t *visual = visualType(connection, attributes->visual, &depth);
    std::free(attributes);
    // Only true-colour visuals have fixed channel masks from which a pixel can be computed without
    // a colormap.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return ActionResult::failed;
    const std::uint32_t value
        = pixel(argb, visual->red_mask, visual->green_mask, visual->blue_mask, depth);
    // No reply is awaited, so ok means the request was sent, not that the server accepted it. What
    // the window already shows is not repainted by this.
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &value);
    // Sent now, so that it comes ahead of the toolkit's next shape and paint.
    return xcb_flush(connection) > 0 ? ActionResult::ok : ActionResult::failed;
}

std::shared_ptr<WindowGround> createWindowGround()
{
    return std::make_shared<X11WindowGround>();
}

} // namespace Quillora
