#include "X11WindowHints.h"

#include <QtCore/QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace Quillora {

namespace {
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
// Source indication of a pager or taskbar-like client: what an application asks with.
constexpr std::uint32_t sourceApplication = 1;
} // namespace

X11WindowHints::X11WindowHints()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem)
        m_root = screens.data->root;
}

X11WindowHints::~X11WindowHints()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

Availability X11WindowHints::availability() const
{
    if (!m_connection || !m_root)
        return Availability::no(QStringLiteral("There is no X display to ask."));
    return Availability::yes();
}

std::uint32_t X11WindowHints::atom(const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const std::uint32_t value = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

bool X11WindowHints::isMapped(std::uint32_t window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return mapped;
}

std::uint32_t X11WindowHints::currentDesktop()
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL,
                         0, 1),
        nullptr);
    std::uint32_t desktop = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&desktop, xcb_get_property_value(reply), 4);
    std::free(reply);
    return desktop;
}

void X11WindowHints::clientMessage(std::uint32_t window, std::uint32_t type, std::uint32_t d0,
                                   std::uint32_t d1, std::uint32_t d2)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = sourceApplication;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

ActionResult X11WindowHints::setOnAllDesktops(quintptr window, bool on)
{
    if (!m_connection || !window)
        return ActionResult::failed;
    const auto id = std::uint32_t(window);
    const std::uint32_t state = atom("_NET_WM_STATE");
    const std::uint32_t sticky = atom("_NET_WM_STATE_STICKY");
    const std::uint32_t desktopAtom = atom("_NET_WM_DESKTOP");
    const std::uint32_t desktop = on ? allDesktops : currentDesktop();
    if (isMapped(id)) {
        clientMessage(id, state, on ? stateAdd : stateRemove, sticky, 0);
        clientMessage(id, desktopAtom, desktop, sourceApplication, 0);
    } else {
        // Read when the window is mapped; a stale state list only ever holds what we put in it.
        if (on)
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                                &sticky);
        else
            xcb_delete_property(m_connection, id, state);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL,
                            32, 1, &desktop);
    }
    return xcb_flush(m_connection) > 0 ? ActionResult::ok : ActionResult::failed;
}

ActionResult X11WindowHints::setThemeVariant(quintptr window, ThemeVariant variant)
{
    if (!m_connection || !window)
        return ActionResult::failed;
    const auto id = std::uint32_t(window);
    const std::uint32_t property = atom("_GTK_THEME_VARIANT");
    if (variant == ThemeVariant::none) {
        xcb_delete_property(m_connection, id, property);
    } else {
        const QByteArray value = variant == ThemeVariant::dark ? QByteArrayLiteral("dark")
                                                               : QByteArrayLiteral("light");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, property, atom("UTF8_STRING"),
                            8, std::uint32_t(value.size()), value.constData());
    }
    return xcb_flush(m_connection) > 0 ? ActionResult::ok : ActionResult::failed;
}

std::unique_ptr<WindowHints> makeWindowHints()
{
    return std::make_unique<X11WindowHints>();
}

} // namespace Quillora
