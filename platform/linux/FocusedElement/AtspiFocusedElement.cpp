#include "AtspiFocusedElement.h"

#include <atspi/atspi.h>
#include <dbus/dbus.h>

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

Ref<AtspiAccessible> focusedAccessible()
{
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return {};
    const gint apps = atspi_accessible_get_child_count(desktop.object, nullptr);
    // The active window first; without a window manager no window may say it is active, so the
    // focused element of any window is taken then.
    for (bool activeOnly : { true, false }) {
        for (gint a = 0; a < apps; ++a) {
            Ref<AtspiAccessible> app(
                atspi_accessible_get_child_at_index(desktop.object, a, nullptr));
            if (!app)
                continue;
            atspi_accessible_clear_cache(app.object);
            const gint windows = atspi_accessible_get_child_count(app.object, nullptr);
            for (gint w = 0; w < windows; ++w) {
                Ref<AtspiAccessible> window(
                    atspi_accessible_get_child_at_index(app.object, w, nullptr));
                if (!window || (activeOnly && !hasState(window.object, ATSPI_STATE_ACTIVE)))
                    continue;
                int budget = 5000;
                if (auto found = findFocused(window.object, 0, budget))
                    return found;
            }
        }
    }
    return {};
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
    DBusConnection *bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        dbus_error_free(&error);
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

AtspiFocusedElement::AtspiFocusedElement()
{
    initialise();
}

bool AtspiFocusedElement::initialise() const
{
    if (m_initialised || !accessibilityBusIsUp())
        return m_initialised;
    // Returns 1 when already initialised by someone else in this process; both are fine.
    m_initialised = atspi_init() >= 0;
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
    if (!m_initialised)
        return Secure::unreadable;
    Ref<AtspiAccessible> focused = focusedAccessible();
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

ActionResult AtspiFocusedElement::insertAtCaret(const QString &text)
{
    if (!m_initialised)
        return ActionResult::failed;
    Ref<AtspiAccessible> focused = focusedAccessible();
    if (!focused || isPassword(focused.object))
        return ActionResult::failed;
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(focused.object));
    Ref<AtspiText> textIface(atspi_accessible_get_text_iface(focused.object));
    if (!editable || !textIface)
        return ActionResult::failed;

    GError *error = nullptr;
    const gint before = atspi_text_get_caret_offset(textIface.object, &error);
    if (error) {
        g_error_free(error);
        return ActionResult::retry;
    }
    const QByteArray utf8 = text.toUtf8();
    const bool utf16 = countsUtf16(focused.object);
    const auto length = static_cast<gint>(utf16 ? text.size() : utf8.size());
    const auto characters = static_cast<gint>(utf16 ? text.size() : text.toUcs4().size());
    const gboolean inserted = atspi_editable_text_insert_text(editable.object, before,
                                                              utf8.constData(), length, &error);
    if (error) {
        g_error_free(error);
        return ActionResult::retry;
    }
    if (!inserted)
        return ActionResult::failed;
    // Some toolkits leave the caret at the end of the whole text after an insert; the caret
    // belongs right after what was typed.
    atspi_text_set_caret_offset(textIface.object, before + characters, nullptr);
    const gint after = atspi_text_get_caret_offset(textIface.object, &error);
    if (error) {
        // Trusted after a successful insert when the caret cannot be read back.
        g_error_free(error);
        return ActionResult::ok;
    }
    return after > before ? ActionResult::ok : ActionResult::failed;
}

} // namespace Quillora
