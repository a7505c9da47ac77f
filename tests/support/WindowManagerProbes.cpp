/*
 * Answers questions about windows by asking the X server directly. Each probe opens its own
 * connection, sends its requests, blocks for the replies and disconnects on return, so nothing is
 * kept between calls. A connection that fails or a reply that does not come reads as 0 or false.
 */
#include "WindowManagerProbes.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Quillora::Tests {

namespace {

// A connection for one question, closed when it is answered.
class ProbeConnection final {
public:
    // xcb_connect() does not return null on failure but a connection in an error state, so ok()
    // must hold before root() is used, and the destructor disconnects either way.
    explicit ProbeConnection(const QByteArray &display)
        : m_c(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
    {
    }
    ~ProbeConnection() { xcb_disconnect(m_c); }
    ProbeConnection(const ProbeConnection &) = delete;
    ProbeConnection &operator=(const ProbeConnection &) = delete;

    bool ok() const { return xcb_connection_has_error(m_c) == 0; }
    xcb_connection_t *get() const { return m_c; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    // The one WINDOW the root's property `name` holds, or 0.
    quintptr rootWindowProperty(const char *name) const
    {
        // Length 1 counts 32-bit units, enough for one window id. An absent property comes back
        // with type None and one of another type with no value, so both leave 0.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, root(), atom(name), XCB_ATOM_WINDOW, 0, 1), nullptr);
        quintptr value = 0;
        if (reply && reply->type == XCB_ATOM_WINDOW && reply->value_len == 1)
            value = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

private:
    xcb_connection_t *m_c;
};

} // namespace

quintptr activeWindow(const QByteArray &display)
{
    const ProbeConnection c(display);
    return c.ok() ? c.rootWindowProperty("_NET_ACTIVE_WINDOW") : 0;
}

bool windowManagerRuns(const QByteArray &display)
{
    const ProbeConnection c(display);
    return c.ok() && c.rootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0;
}

quintptr focusedWindow(const QByteArray &display)
{
    const ProbeConnection c(display);
    if (!c.ok())
        return 0;
    xcb_get_input_focus_reply_t *reply
        = xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr);
    // The server may also answer 0 (no focus) or 1 (focus follows the pointer's root), which are
    // not window ids.
    const quintptr value = reply ? reply->focus : 0;
    std::free(reply);
    return value;
}

bool viewable(quintptr window, const QByteArray &display)
{
    const ProbeConnection c(display);
    if (!c.ok())
        return false;
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        c.get(), xcb_get_window_attributes(c.get(), xcb_window_t(window)), nullptr);
    // A mapped window under an unmapped ancestor is unviewable, hence false; a destroyed one gives
    // no reply.
    const bool value = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return value;
}

} // namespace Quillora::Tests
