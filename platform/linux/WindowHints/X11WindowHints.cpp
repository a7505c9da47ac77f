#include "X11WindowHints.h"

#include <QtCore/QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace Quillora {

namespace {
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
// Source indication of a pager or taskbar-like client: what an application asks with.
constexpr std::uint32_t sourceApplication = 1;
constexpr std::uint32_t withdrawnState = 0;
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

bool X11WindowHints::isManaged(std::uint32_t window)
{
    // The window manager gives every window it manages a WM_STATE (normal or iconic) and takes
    // it away, or sets it to withdrawn, when it lets the window go.
    const std::uint32_t wmState = atom("WM_STATE");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, wmState, wmState, 0, 2), nullptr);
    std::uint32_t state = withdrawnState;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&state, xcb_get_property_value(reply), 4);
    std::free(reply);
    return state != withdrawnState;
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

std::vector<std::uint32_t> X11WindowHints::atoms(std::uint32_t window, std::uint32_t property,
                                                 std::uint32_t type)
{
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool X11WindowHints::managesFocus()
{
    if (!m_connection || !m_root)
        return false;
    // A running manager names a window of its own on the root, and that window names itself; a
    // manager that has gone may leave the root's properties behind.
    const std::uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> named = atoms(m_root, check, XCB_ATOM_WINDOW);
    if (named.empty() || atoms(named.front(), check, XCB_ATOM_WINDOW) != named)
        return false;
    const std::vector<std::uint32_t> supported
        = atoms(m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), atom("_NET_ACTIVE_WINDOW"))
        != supported.end();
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
    // A managed window changes only through client messages, even while the manager has not
    // shown its frame yet or keeps it iconic: it ignores what a client writes into the properties
    // and rewrites them only when its own idea of the window changes, so a property written then
    // would read right and be wrong. A window not managed yet gets the properties it will be
    // managed with, and the messages as well, for a map request the manager takes before them.
    if (!isManaged(id)) {
        // A stale state list only ever holds what we put in it.
        if (on)
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                                &sticky);
        else
            xcb_delete_property(m_connection, id, state);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL,
                            32, 1, &desktop);
    }
    clientMessage(id, state, on ? stateAdd : stateRemove, sticky, 0);
    clientMessage(id, desktopAtom, desktop, sourceApplication, 0);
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

std::uint32_t X11WindowHints::startupTime(const QByteArray &startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const qulonglong time = startupId.mid(at + 5).toULongLong(&ok);
    return ok && time <= 0xFFFFFFFFull ? std::uint32_t(time) : 0;
}

void X11WindowHints::startupMessage(const QByteArray &text)
{
    // The startup-notification protocol: the text in 20-byte pieces to the root window, the
    // first with _NET_STARTUP_INFO_BEGIN, the rest with _NET_STARTUP_INFO, ending with a NUL.
    const std::uint32_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    const std::uint32_t more = atom("_NET_STARTUP_INFO");
    QByteArray bytes = text;
    bytes.append('\0');
    for (qsizetype offset = 0; offset < bytes.size(); offset += 20) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = m_root;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + offset,
                    size_t(std::min<qsizetype>(20, bytes.size() - offset)));
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
}

ActionResult X11WindowHints::activate(quintptr window, const QByteArray &startupId)
{
    if (!m_connection || !window)
        return ActionResult::failed;
    const auto id = std::uint32_t(window);
    if (!startupId.isEmpty()) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_STARTUP_ID"),
                            atom("UTF8_STRING"), 8, std::uint32_t(startupId.size()),
                            startupId.constData());
        // Quoted as the protocol asks, with its backslashes and quotes escaped.
        QByteArray quoted = startupId;
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        startupMessage("remove: ID=\"" + quoted + '"');
    }
    clientMessage(id, atom("_NET_ACTIVE_WINDOW"), sourceApplication, startupTime(startupId), 0);
    return xcb_flush(m_connection) > 0 ? ActionResult::ok : ActionResult::failed;
}

std::unique_ptr<WindowHints> makeWindowHints()
{
    return std::make_unique<X11WindowHints>();
}

} // namespace Quillora
