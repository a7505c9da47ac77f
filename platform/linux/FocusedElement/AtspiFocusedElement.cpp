#include "AtspiFocusedElement.h"

#include <QtCore/QFileInfo>

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Owns one GObject reference.
template<typename T> struct Ref {
    T *object = nullptr;
    Ref() = default;
    explicit Ref(T *o)
        : object(o)
    {
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    Ref(Ref &&other) noexcept
        : object(std::exchange(other.object, nullptr))
    {
    }
    Ref &operator=(Ref &&other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }
    ~Ref()
    {
        if (object)
            g_object_unref(object);
    }
    explicit operator bool() const { return object != nullptr; }
};

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.object, state);
}

// Depth-first search for the focused descendant, bounded so a huge document cannot stall us.
Ref<AtspiAccessible> findFocused(AtspiAccessible *node, int depth, int &budget)
{
    if (depth > 40 || --budget < 0)
        return {};
    if (hasState(node, ATSPI_STATE_FOCUSED))
        return Ref<AtspiAccessible>(static_cast<AtspiAccessible *>(g_object_ref(node)));
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (error) {
        g_error_free(error);
        return {};
    }
    for (gint i = 0; i < count && i < 500; ++i) {
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
        if (!child)
            continue;
        if (auto found = findFocused(child.object, depth + 1, budget))
            return found;
    }
    return {};
}

// The process of an application on the bus, asked of the bus itself; none when it cannot say.
std::optional<guint> processOf(AtspiAccessible *app)
{
    GError *error = nullptr;
    const guint pid = atspi_accessible_get_process_id(app, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return pid;
}

// Whether `app` is this very process. Its fields are answered from its own widgets; asked over
// the bus from the thread that would have to answer, every question waits out its timeout.
bool isThisProcess(std::optional<guint> pid)
{
    return pid == static_cast<guint>(getpid());
}

bool isThisProcess(AtspiAccessible *app)
{
    return isThisProcess(processOf(app));
}

// The focused element in one application's windows: only in an active one, or in any.
Ref<AtspiAccessible> focusedInApplication(AtspiAccessible *app, bool activeOnly)
{
    atspi_accessible_clear_cache(app);
    const gint windows = atspi_accessible_get_child_count(app, nullptr);
    for (gint w = 0; w < windows; ++w) {
        Ref<AtspiAccessible> window(atspi_accessible_get_child_at_index(app, w, nullptr));
        if (!window || (activeOnly && !hasState(window.object, ATSPI_STATE_ACTIVE)))
            continue;
        int budget = 5000;
        if (auto found = findFocused(window.object, 0, budget))
            return found;
    }
    return {};
}

// The focused element among `apps`: the active window first; without a window manager no window
// may say it is active, so the focused element of any window is taken then, unless `activeOnly`.
Ref<AtspiAccessible> focusedAmong(const std::vector<Ref<AtspiAccessible>> &apps,
                                  bool activeOnly = false)
{
    for (bool inActive : { true, false }) {
        if (!inActive && activeOnly)
            break;
        for (const Ref<AtspiAccessible> &app : apps) {
            if (auto found = focusedInApplication(app.object, inActive))
                return found;
        }
    }
    return {};
}

// The search for the focused element. The application that owns the active window holds the
// focus, so it is asked first: the walk through every application's windows (thousands of bus
// messages on a desktop with a large editor open) is left for when the owner is not on the bus
// (its window may name a process the bus knows by another number, as in a sandbox), or when the
// owner is not known. An owner on the bus answers alone, also when nothing of it has the focus
// yet (a window just raised): another application that still says its field has the focus is
// not the one in front. Where the owner is known but not on the bus, only a window that says it
// is active is searched: every other window is behind the one in front.
Ref<AtspiAccessible> searchFocusedAccessible(std::optional<qint64> activeProcess)
{
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return {};
    const gint count = atspi_accessible_get_child_count(desktop.object, nullptr);
    std::vector<Ref<AtspiAccessible>> owners;
    std::vector<Ref<AtspiAccessible>> others;
    for (gint a = 0; a < count; ++a) {
        Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.object, a, nullptr));
        if (!app)
            continue;
        // One question to the bus per application, never to the application itself.
        const std::optional<guint> pid = processOf(app.object);
        if (isThisProcess(pid))
            continue;
        const bool owns = pid && activeProcess && qint64(*pid) == *activeProcess;
        (owns ? owners : others).push_back(std::move(app));
    }
    if (!owners.empty())
        return focusedAmong(owners);
    return focusedAmong(others, activeProcess.has_value());
}

// Qt counts the inserted text and its offsets in UTF-16 units (and pads or cuts the text to the
// length given); GTK and the rest take the length in bytes and offsets in characters.
bool countsUtf16(AtspiAccessible *accessible)
{
    Ref<AtspiAccessible> app(atspi_accessible_get_application(accessible, nullptr));
    if (!app)
        return false;
    gchar *toolkit = atspi_accessible_get_toolkit_name(app.object, nullptr);
    const bool qt = toolkit && g_ascii_strncasecmp(toolkit, "Qt", 2) == 0;
    g_free(toolkit);
    return qt;
}

bool isPassword(AtspiAccessible *accessible)
{
    return atspi_accessible_get_role(accessible, nullptr) == ATSPI_ROLE_PASSWORD_TEXT;
}

} // namespace

namespace {

// The accessibility library ends the process when it cannot reach its bus, so the bus is looked
// for first: its launcher owns a well-known name on the session bus.
bool accessibilityBusIsUp()
{
    if (qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS"))
        return true;
    DBusError error;
    dbus_error_init(&error);
    // Opened from the address as it is now: libdbus remembers the session bus's address from its
    // first use in the process, and a session bus that started since would never be asked.
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        // Without the variable, the bus a systemd user session keeps in the runtime folder.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtime + "/bus")))
            return false;
        address = "unix:path=" + runtime + "/bus";
    }
    DBusConnection *bus = dbus_connection_open_private(address.constData(), &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    if (!dbus_bus_register(bus, &error)) {
        dbus_error_free(&error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    const dbus_bool_t owned = dbus_bus_name_has_owner(bus, "org.a11y.Bus", &error);
    const bool up = !dbus_error_is_set(&error) && owned;
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return up;
}

} // namespace

// Follows the keyboard focus from the accessibility bus's focus events, so that finding the
// focused element costs a question or two instead of a walk through every window. The events
// arrive through the main loop; until the first one (or when the element it named lost the
// focus) the tree is searched once and its answer followed from then on.
struct AtspiFocusedElement::FocusTracker {
    AtspiEventListener *listener = nullptr;
    AtspiAccessible *focused = nullptr;

    FocusTracker()
    {
        listener = atspi_event_listener_new(&FocusTracker::onFocusEvent, this, nullptr);
        if (!listener)
            return;
        GError *error = nullptr;
        if (!atspi_event_listener_register(listener, "object:state-changed:focused", &error)) {
            if (error)
                g_error_free(error);
            g_object_unref(listener);
            listener = nullptr;
        }
    }

    ~FocusTracker()
    {
        if (listener) {
            atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
            g_object_unref(listener);
        }
        follow(nullptr);
    }

    void follow(AtspiAccessible *accessible)
    {
        if (accessible)
            g_object_ref(accessible);
        if (focused)
            g_object_unref(focused);
        focused = accessible;
    }

    static void onFocusEvent(AtspiEvent *event, void *data)
    {
        auto *tracker = static_cast<FocusTracker *>(data);
        if (event->source) {
            // The focus moved into this process: nothing of it is ever asked over the bus.
            if (event->detail1 != 0)
                tracker->follow(isThisProcess(event->source) ? nullptr : event->source);
            else if (event->source == tracker->focused)
                tracker->follow(nullptr);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    // The element that has the focus now: the one the events named while it still says so and
    // belongs to the application in front, else the answer of a search, which asks
    // `activeWindow` whose window is active. A toolkit may be slow to hear that its window lost
    // the focus, or never clear the state at all, and the event that names the new focus may
    // still be on its way: believing the old element then would type the words into a window
    // behind the one the user looks at.
    Ref<AtspiAccessible> current(ActiveWindowOwner &activeWindow)
    {
        const std::optional<qint64> front = activeWindow.activeProcessID();
        if (focused) {
            // Held here: an event heard while the questions below wait replaces `focused`.
            Ref<AtspiAccessible> named(static_cast<AtspiAccessible *>(g_object_ref(focused)));
            const std::optional<guint> owner = front ? processOf(named.object) : std::nullopt;
            const bool inFront = !front || !owner || qint64(*owner) == *front;
            // Its states as they are now, not as they were first read.
            atspi_accessible_clear_cache(named.object);
            if (inFront && hasState(named.object, ATSPI_STATE_FOCUSED))
                return named;
        }
        Ref<AtspiAccessible> found = searchFocusedAccessible(front);
        follow(found.object);
        return found;
    }
};

AtspiFocusedElement::AtspiFocusedElement(std::shared_ptr<ActiveWindowOwner> activeWindow)
    : m_activeWindow(std::move(activeWindow))
{
    Q_ASSERT(m_activeWindow);
    initialise();
}

bool AtspiFocusedElement::initialise() const
{
    if (m_initialised || !accessibilityBusIsUp())
        return m_initialised;
    // Returns 1 when already initialised by someone else in this process; both are fine.
    m_initialised = atspi_init() >= 0;
    if (m_initialised)
        m_focus = std::make_unique<FocusTracker>();
    return m_initialised;
}

AtspiFocusedElement::~AtspiFocusedElement() = default;

Availability AtspiFocusedElement::availability() const
{
    if (!initialise())
        return Availability::no(u"The accessibility bus cannot be reached."_s);
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    GError *error = nullptr;
    atspi_accessible_get_child_count(desktop.object, &error);
    if (!desktop || error) {
        if (error)
            g_error_free(error);
        return Availability::no(u"The accessibility bus cannot be reached, so text cannot be "
                                u"typed into other applications through it."_s);
    }
    return Availability::yes();
}

FocusedElement::Secure AtspiFocusedElement::secureAnswer()
{
    if (!initialise())
        return Secure::unreadable;
    Ref<AtspiAccessible> focused = m_focus->current(*m_activeWindow);
    if (!focused)
        return Secure::unreadable;
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(focused.object, &error);
    if (error) {
        g_error_free(error);
        return Secure::unreadable;
    }
    return role == ATSPI_ROLE_PASSWORD_TEXT ? Secure::secure : Secure::ordinary;
}

namespace {

// The text of [start, end) as the element reports it now; none when it cannot be read.
std::optional<QString> textBetween(AtspiText *text, gint start, gint end)
{
    GError *error = nullptr;
    gchar *raw = atspi_text_get_text(text, start, end, &error);
    if (error) {
        g_error_free(error);
        g_free(raw);
        return std::nullopt;
    }
    const QString result = QString::fromUtf8(raw);
    g_free(raw);
    return result;
}

// The first selection as [start, end), empty when nothing is selected; none when it cannot be read.
std::optional<std::pair<gint, gint>> selectionOf(AtspiText *text)
{
    GError *error = nullptr;
    const gint count = atspi_text_get_n_selections(text, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (count <= 0)
        return std::pair<gint, gint> { 0, 0 };
    AtspiRange *range = atspi_text_get_selection(text, 0, &error);
    if (error || !range) {
        if (error)
            g_error_free(error);
        g_free(range);
        return std::nullopt;
    }
    const std::pair<gint, gint> result { std::min(range->start_offset, range->end_offset),
                                         std::max(range->start_offset, range->end_offset) };
    g_free(range);
    return result;
}

// How many characters the element holds; none when it cannot say.
std::optional<gint> characterCount(AtspiText *text)
{
    GError *error = nullptr;
    const gint count = atspi_text_get_character_count(text, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return count;
}

// A few characters of what follows the insertion point, to find it again after the insertion.
constexpr gint landmarkLength = 32;

} // namespace

ActionResult AtspiFocusedElement::insertAtCaret(const QString &text)
{
    if (!initialise())
        return ActionResult::failed;
    Ref<AtspiAccessible> focused = m_focus->current(*m_activeWindow);
    if (!focused || isPassword(focused.object))
        return ActionResult::failed;
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(focused.object));
    Ref<AtspiText> textIface(atspi_accessible_get_text_iface(focused.object));
    if (!editable || !textIface)
        return ActionResult::failed;

    // Until the text is handed over nothing has changed, so a busy bus is worth another try.
    GError *error = nullptr;
    const gint caret = atspi_text_get_caret_offset(textIface.object, &error);
    if (error) {
        g_error_free(error);
        return ActionResult::retry;
    }
    const auto selection = selectionOf(textIface.object);
    if (!selection)
        return ActionResult::retry;
    const bool replaces = selection->second > selection->first;
    const gint start = replaces ? selection->first : caret;
    std::optional<QString> selected;
    if (replaces) {
        selected = textBetween(textIface.object, selection->first, selection->second);
        if (!selected)
            return ActionResult::retry;
    }

    const QByteArray utf8 = text.toUtf8();
    const bool utf16 = countsUtf16(focused.object);
    const auto length = static_cast<gint>(utf16 ? text.size() : utf8.size());
    const auto characters = static_cast<gint>(utf16 ? text.size() : text.toUcs4().size());
    const std::optional<gint> countBefore = characterCount(textIface.object);
    // Never past the end: some toolkits answer nothing at all for a range beyond it.
    const gint landmarkEnd
        = countBefore ? std::min(start + landmarkLength, *countBefore) : start + landmarkLength;
    const std::optional<QString> landmark
        = textBetween(textIface.object, start, std::max(start, landmarkEnd));
    // From here on the text may have landed: whatever happens, it is never handed over twice.
    // Whether it landed is what the element itself reports afterwards (its text where the words
    // went, else its caret), never a caret this code moved.
    const gboolean accepted
        = atspi_editable_text_insert_text(editable.object, start, utf8.constData(), length, &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // How much the element grew: the words as it holds them, which a field may have changed on
    // the way in (an editor that indents the line after a line break, or curls quotes).
    std::optional<gint> grown;
    if (const std::optional<gint> countAfter = characterCount(textIface.object);
        countBefore && countAfter)
        grown = *countAfter - *countBefore;
    bool landed = false;
    const std::optional<QString> written = textBetween(textIface.object, start, start + characters);
    if (written && *written == text) {
        landed = true;
    } else {
        // Not the words as they were sent: the element took them when its caret moved forward
        // past where they went and it grew. An element that put its text back (it ignored the
        // words) may still move its caret, so growth counts where it can be read.
        const gint after = atspi_text_get_caret_offset(textIface.object, &error);
        const bool caretRead = !error;
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
        const bool movedForward = caretRead && after != caret && after > start;
        if (grown)
            landed = *grown > 0 && (movedForward || !caretRead);
        else
            landed = caretRead ? accepted && movedForward : accepted && !written;
    }
    // Where the words end in the element.
    const gint end = start + (grown && *grown > 0 ? *grown : characters);
    if (!landed) {
        // Whatever went in comes out again, so that a paste puts the words there once: only where
        // what followed the insertion point is found right after it, so nothing else is removed.
        if (grown && *grown > 0) {
            const auto landmarkUnits
                = landmark ? gint(utf16 ? landmark->size() : landmark->toUcs4().size()) : 0;
            if (landmark && textBetween(textIface.object, end, end + landmarkUnits) == landmark)
                atspi_editable_text_delete_text(editable.object, start, end, nullptr);
            // Out only when the element is back to its size (what a toolkit answers for the
            // removal itself says nothing). Otherwise the words are in and cannot be taken out
            // for sure: once in the element's own form is better than twice, so nothing is
            // pasted after them.
            if (characterCount(textIface.object) != countBefore)
                return ActionResult::ok;
        }
        // Left as it was found, selection included, so a paste can still replace it.
        if (replaces)
            atspi_text_set_selection(textIface.object, 0, selection->first, selection->second,
                                     nullptr);
        else
            atspi_text_set_caret_offset(textIface.object, caret, nullptr);
        return ActionResult::failed;
    }
    // The words went in front of the selection; the selected text is what they replace.
    if (replaces) {
        const gint from = end;
        const gint to = from + (selection->second - selection->first);
        if (textBetween(textIface.object, from, to) == selected)
            atspi_editable_text_delete_text(editable.object, from, to, nullptr);
    }
    // Some toolkits leave the caret at the end of the whole text after an insert; the caret
    // belongs right after what was typed.
    atspi_text_set_caret_offset(textIface.object, end, nullptr);
    return ActionResult::ok;
}

} // namespace Quillora
