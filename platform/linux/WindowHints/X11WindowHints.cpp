#include "X11WindowHints.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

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
    m_wmState = atom("WM_STATE");
    m_clientList = atom("_NET_CLIENT_LIST");
    // Without an event loop nobody hears the manager take a window; a later request for the
    // same window still asks again first.
    if (QCoreApplication::instance()) {
        // The root's properties say when the manager's list of windows changes.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_events = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                     QSocketNotifier::Read);
        QObject::connect(m_events.get(), &QSocketNotifier::activated, [this] { takeEvents(); });
    }
}

X11WindowHints::~X11WindowHints()
{
    m_events.reset();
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
    // A manager that keeps the list of the windows it manages on the root adds a window to it
    // once it is ready for requests about it. WM_STATE comes earlier: openbox gives it while it
    // is still taking the window, and loses desktop requests that arrive then.
    const std::vector<std::uint32_t> managed = atoms(m_root, m_clientList, XCB_ATOM_WINDOW);
    if (!managed.empty())
        return std::find(managed.begin(), managed.end(), window) != managed.end();
    // Otherwise the WM_STATE (normal or iconic) a manager gives every window it manages, and
    // takes away, or sets to withdrawn, when it lets the window go.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_wmState, m_wmState, 0, 2),
        nullptr);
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
    const bool takesActivation
        = std::find(supported.begin(), supported.end(), atom("_NET_ACTIVE_WINDOW"))
        != supported.end();
    takeEvents();
    return takesActivation;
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

void X11WindowHints::askManager(std::uint32_t window, const Desktops &desktops)
{
    // The desktop first: openbox, which knows no sticky state, was seen to lose the desktop
    // request that followed one for a window it had only just taken.
    clientMessage(window, atom("_NET_WM_DESKTOP"), desktops.desktop, sourceApplication, 0);
    clientMessage(window, atom("_NET_WM_STATE"), desktops.on ? stateAdd : stateRemove,
                  atom("_NET_WM_STATE_STICKY"), 0);
}

void X11WindowHints::watch(std::uint32_t window)
{
    // Our own interest in the window: the toolkit's connection selects its own.
    std::uint32_t mask = 0;
    if (m_waiting.count(window))
        mask |= XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (m_waiting.count(window) || m_ownProperties.count(window))
        mask |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

void X11WindowHints::writeProperties(std::uint32_t window, const Desktops &desktops, bool managed)
{
    // A managed window's state list is its manager's (maximised, above…): left alone then. Before,
    // a stale list only ever holds what we put in it.
    if (!managed) {
        const std::uint32_t state = atom("_NET_WM_STATE");
        const std::uint32_t sticky = atom("_NET_WM_STATE_STICKY");
        if (desktops.on)
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM,
                                32, 1, &sticky);
        else
            xcb_delete_property(m_connection, window, state);
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &desktops.desktop);
    m_ownProperties.insert(window);
}

void X11WindowHints::askAgainIfManaged(std::uint32_t window)
{
    const auto waiting = m_waiting.find(window);
    if (waiting == m_waiting.end() || !isManaged(window))
        return;
    askManager(window, waiting->second);
    m_waiting.erase(waiting);
    watch(window);
    xcb_flush(m_connection);
}

// Called after every request that waited for a reply: the events that came in meanwhile wait in
// the connection, where the notifier does not see them.
void X11WindowHints::takeEvents()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (change->atom == m_wmState)
                askAgainIfManaged(change->window);
            else if (change->atom == m_clientList)
                for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();)
                    askAgainIfManaged((waiting++)->first);
        } else if (type == XCB_DESTROY_NOTIFY) {
            const std::uint32_t window
                = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
            m_waiting.erase(window);
            m_ownProperties.erase(window);
        }
        std::free(event);
    }
}

ActionResult X11WindowHints::setOnAllDesktops(quintptr window, bool on)
{
    if (!m_connection || !window)
        return ActionResult::failed;
    const auto id = std::uint32_t(window);
    const Desktops desktops { on, on ? allDesktops : currentDesktop() };
    // A managed window changes only through client messages, even while the manager has not
    // shown its frame yet or keeps it iconic: it ignores what a client writes into the properties
    // and rewrites them only when its own idea of the window changes, so a property written then
    // would read right and be wrong. A window not managed yet gets the properties it will be
    // managed with, and the messages as well, for a map request the manager takes before them.
    if (isManaged(id)) {
        // Taken since the last request, which the manager may have missed: asked first, so that
        // its idea of the window goes where this request expects it to start from.
        askAgainIfManaged(id);
        // A manager that took the window before we wrote its properties kept its own idea of
        // it, and rewrites the property only when that idea changes. Openbox folds requests
        // queued for one window into the last: when that asks for what the manager's idea
        // already is, nothing rewrites what we wrote, and the property would go on saying
        // otherwise. It follows each request until the window goes.
        if (m_ownProperties.count(id))
            writeProperties(id, desktops, true);
    } else {
        writeProperties(id, desktops, false);
        m_waiting[id] = desktops;
        watch(id);
    }
    askManager(id, desktops);
    const bool sent = xcb_flush(m_connection) > 0;
    // Taken between the look and the watch, the window brings no notice.
    askAgainIfManaged(id);
    takeEvents();
    return sent ? ActionResult::ok : ActionResult::failed;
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
    const bool sent = xcb_flush(m_connection) > 0;
    takeEvents();
    return sent ? ActionResult::ok : ActionResult::failed;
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
    const bool sent = xcb_flush(m_connection) > 0;
    takeEvents();
    return sent ? ActionResult::ok : ActionResult::failed;
}

std::unique_ptr<WindowHints> makeWindowHints()
{
    return std::make_unique<X11WindowHints>();
}

} // namespace Quillora
