#include "X11Workspace.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// A window property's bytes; none when the window has no such property or is gone.
std::optional<QByteArray> readProperty(xcb_connection_t *c, xcb_window_t window,
                                       xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), &error));
    Reply<xcb_generic_error_t> dropped(error);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::optional<std::uint32_t> readCardinal(xcb_connection_t *c, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type)
{
    const auto bytes = readProperty(c, window, property, type);
    if (!bytes || bytes->size() < qsizetype(sizeof(std::uint32_t)))
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, bytes->constData(), sizeof value);
    return value;
}

bool windowExists(xcb_connection_t *c, xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
    Reply<xcb_generic_error_t> dropped(error);
    return reply != nullptr;
}

// Walks from `window` up to its top-level window and answers the first value `read` finds on the
// way, leaving `window` at the window that has it; none when no window on the way has one, or
// when the tree cannot be read (then `treeRead`, when given, reads false).
template<typename Read>
auto upToTopLevel(xcb_connection_t *c, xcb_window_t root, xcb_window_t &window, Read read,
                  bool *treeRead = nullptr) -> decltype(read(window))
{
    for (int depth = 0; depth < 64 && window != XCB_NONE && window != root; ++depth) {
        if (auto found = read(window))
            return found;
        xcb_generic_error_t *error = nullptr;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), &error));
        Reply<xcb_generic_error_t> dropped(error);
        if (!tree) {
            if (treeRead)
                *treeRead = false;
            return std::nullopt;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace

X11Workspace::X11Workspace(QByteArray displayName,
                           std::shared_ptr<DesktopApplicationCatalog> catalog)
    : m_catalog(std::move(catalog))
{
    int screenNumber = 0;
    xcb_connection_t *c
        = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = screens.data->root;
    m_activeWindowAtom = atom("_NET_ACTIVE_WINDOW");
    m_pidAtom = atom("_NET_WM_PID");
    m_utf8StringAtom = atom("UTF8_STRING");
    m_gtkApplicationIDAtom = atom("_GTK_APPLICATION_ID");
    m_kdeDesktopFileAtom = atom("_KDE_NET_WM_DESKTOP_FILE");
    m_clientListAtom = atom("_NET_CLIENT_LIST");
    m_clientListStackingAtom = atom("_NET_CLIENT_LIST_STACKING");
    if (!m_catalog)
        m_catalog = std::make_shared<DesktopApplicationCatalog>();
}

X11Workspace::~X11Workspace()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t X11Workspace::atom(const char *name)
{
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        &error));
    Reply<xcb_generic_error_t> dropped(error);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Availability X11Workspace::availability() const
{
    if (!m_connection)
        return Availability::no(u"There is no X11 display to read the active window from."_s);
    return Availability::yes();
}

std::uint32_t X11Workspace::activeWindow()
{
    // A window manager that keeps the property says which window is active, also while focus
    // sits in one of that window's children; 0 there means no window is active.
    if (const auto active
        = readCardinal(m_connection, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW)) {
        return *active;
    }
    // Without one, the window holding the input focus is the active one.
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), &error));
    Reply<xcb_generic_error_t> dropped(error);
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
        || focus->focus == m_root) {
        return XCB_NONE;
    }
    return focus->focus;
}

std::optional<FrontApplication> X11Workspace::frontApplication()
{
    std::lock_guard guard(m_lock);
    if (!m_connection || xcb_connection_has_error(m_connection))
        return std::nullopt;
    const xcb_window_t active = activeWindow();
    if (active == XCB_NONE)
        return std::nullopt;
    return applicationOf(active);
}

std::optional<qint64> X11Workspace::activeProcessID()
{
    std::lock_guard guard(m_lock);
    if (!m_connection || xcb_connection_has_error(m_connection))
        return std::nullopt;
    // The property belongs to the top-level window; focus may sit in a child without one.
    xcb_window_t window = activeWindow();
    const auto pid = upToTopLevel(m_connection, m_root, window, [this](xcb_window_t w) {
        return readCardinal(m_connection, w, m_pidAtom, XCB_ATOM_CARDINAL);
    });
    return pid && *pid > 0 ? std::optional<qint64>(*pid) : std::nullopt;
}

std::optional<FrontApplication> X11Workspace::applicationOf(std::uint32_t of)
{
    if (!windowExists(m_connection, of))
        return std::nullopt;

    // The class belongs to the top-level window; focus may sit in a child without one.
    xcb_window_t window = of;
    bool treeRead = true;
    const std::optional<QByteArray> wmClass = upToTopLevel(
        m_connection, m_root, window,
        [this](xcb_window_t w) {
            return readProperty(m_connection, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        },
        &treeRead);
    if (!treeRead)
        return std::nullopt;
    if (!wmClass)
        window = of;

    // Two strings, each ended by a NUL: the instance name, then the class.
    const QList<QByteArray> names = wmClass ? wmClass->split('\0') : QList<QByteArray>();
    Internal::WindowFacts facts;
    facts.instance = names.size() > 0 ? QString::fromUtf8(names[0]) : QString();
    facts.windowClass = names.size() > 1 ? QString::fromUtf8(names[1]) : QString();
    // The toolkit's names for the window's desktop file, where it sets them.
    auto text = [&](std::uint32_t property) {
        const auto bytes = readProperty(m_connection, window, property, m_utf8StringAtom);
        return bytes ? QString::fromUtf8(*bytes).section(QChar(0), 0, 0) : QString();
    };
    facts.gtkApplicationID = text(m_gtkApplicationIDAtom);
    facts.kdeDesktopFile = text(m_kdeDesktopFileAtom);

    FrontApplication front = Internal::identify(facts, *m_catalog->entries());
    front.processID = readCardinal(m_connection, window, m_pidAtom, XCB_ATOM_CARDINAL).value_or(0);
    return front;
}

std::vector<std::uint32_t> X11Workspace::clientWindows()
{
    std::optional<QByteArray> list
        = readProperty(m_connection, m_root, m_clientListStackingAtom, XCB_ATOM_WINDOW);
    if (!list)
        list = readProperty(m_connection, m_root, m_clientListAtom, XCB_ATOM_WINDOW);
    std::vector<std::uint32_t> windows;
    if (!list)
        return windows;
    windows.resize(std::size_t(list->size()) / sizeof(std::uint32_t));
    std::memcpy(windows.data(), list->constData(), windows.size() * sizeof(std::uint32_t));
    return windows;
}

QList<FrontApplication> X11Workspace::runningApplications()
{
    std::lock_guard guard(m_lock);
    QList<FrontApplication> running;
    if (!m_connection || xcb_connection_has_error(m_connection))
        return running;
    for (const std::uint32_t window : clientWindows()) {
        const auto app = applicationOf(window);
        if (!app || !app->bundleID)
            continue;
        const bool known = std::any_of(running.cbegin(), running.cend(), [&](const auto &other) {
            return other.bundleID == app->bundleID;
        });
        if (!known)
            running.append(*app);
    }
    return running;
}

std::uint32_t X11Workspace::serverTime()
{
    // An unmapped window that only we use: appending nothing to a property of it makes the
    // server send a PropertyNotify stamped with its time.
    if (m_timeWindow == XCB_NONE) {
        m_timeWindow = xcb_generate_id(m_connection);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_timeWindow, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_timeWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    // This connection selects no other events, so the next property event is ours.
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
        Reply<xcb_generic_event_t> owned(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
    }
    return XCB_CURRENT_TIME;
}

ActionResult X11Workspace::activate(const QString &bundleID)
{
    std::lock_guard guard(m_lock);
    if (!m_connection || xcb_connection_has_error(m_connection) || bundleID.isEmpty())
        return ActionResult::failed;
    // The topmost window of the application: the one the user saw last.
    const std::vector<std::uint32_t> windows = clientWindows();
    xcb_window_t target = XCB_NONE;
    for (auto it = windows.rbegin(); it != windows.rend() && target == XCB_NONE; ++it) {
        const auto app = applicationOf(*it);
        if (app && app->bundleID == bundleID)
            target = *it;
    }
    if (target == XCB_NONE)
        return ActionResult::failed;

    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = m_activeWindowAtom;
    // Source 2: a pager acting for the user, which window managers honour; 1 (an application)
    // is what focus-stealing prevention exists to refuse.
    message.data.data32[0] = 2;
    message.data.data32[1] = serverTime();
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
    return xcb_connection_has_error(m_connection) ? ActionResult::failed : ActionResult::ok;
}

} // namespace Quillora
