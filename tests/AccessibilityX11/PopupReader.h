#pragma once

// A screen reader meeting a popup menu of this process. A popup is in no window's tree on the
// bus: a reader finds it through the events the toolkit sends as it opens (an item of it taking
// the focus, the menu itself shown), follows the source up to the popup menu and reads its items
// from there. The reader listens on a helper thread: while the menu is open the window's thread
// runs the menu's own loop and answers the bus, so whatever the reader does with the menu it does
// from here, as a script run once the menu is heard of.

#include "OwnApplication.h"
#include "support/DesktopDriving.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atspi/atspi.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace Quillora::Tests {

// One event heard, as a log line: "<type> <detail> <role> "<name>" in <parent's role>".
struct MenuEvent {
    QString type;
    int detail = 0;
    AtspiRole role = ATSPI_ROLE_INVALID;
    QString name;
    AtspiRole parentRole = ATSPI_ROLE_INVALID;
    // The event is about the popup menu found before it.
    bool aboutTheMenu = false;

    QString line() const;
};

// A popup menu found on the bus, as the reader's script uses it. Lives on the helper thread only.
class BusMenu {
public:
    virtual ~BusMenu() = default;
    virtual AtspiRole role() const = 0;
    // The names of the items, in order; with their roles and whether each can be pressed.
    virtual QStringList items() const = 0;
    virtual AtspiRole itemRole(const QString &name) const = 0;
    virtual QStringList actionsOf(const QString &name) const = 0;
    // Presses the item named `name` by its first action; whether the menu took it.
    virtual bool press(const QString &name) = 0;
    // Waits until the bus says the item named `name` took the focus; whether it did.
    virtual bool waitForFocus(const QString &name) = 0;
    // Waits until the bus says the menu is no longer shown; whether it did.
    virtual bool waitUntilGone() = 0;
    // Records why the script failed; the first reason is kept.
    virtual void fail(const QString &why) = 0;
};

class PopupReader final : private BusMenu {
public:
    using Script = std::function<void(BusMenu &)>;

    explicit PopupReader(Script script)
        : m_script(std::move(script))
        , m_thread([this] { run(); })
    {
    }
    ~PopupReader()
    {
        m_stop = true;
        g_main_context_wakeup(nullptr);
        m_thread.join();
    }
    PopupReader(const PopupReader &) = delete;
    PopupReader &operator=(const PopupReader &) = delete;

    bool isReady() const { return m_ready; }
    // The script ran (or the menu never came); whatever it opened is closed.
    bool isDone() const { return m_done; }
    // Why the reader or its script failed; empty when it did not.
    QString why() const
    {
        std::lock_guard lock(m_mutex);
        return m_why;
    }
    // What the reader heard, in order, one line each.
    QStringList heard() const
    {
        std::lock_guard lock(m_mutex);
        QStringList lines;
        for (const MenuEvent &event : m_heard)
            lines.append(event.line());
        return lines;
    }
    QList<MenuEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    static inline const char *const types[] = { "object:state-changed:focused",
                                                "object:state-changed:showing",
                                                "object:state-changed:selected",
                                                "object:selection-changed",
                                                "object:active-descendant-changed",
                                                "focus:",
                                                "window:" };

    static QString take(gchar *text)
    {
        const QString result = QString::fromUtf8(text ? text : "");
        g_free(text);
        return result;
    }
    static bool cleared(GError *&error)
    {
        if (!error)
            return false;
        g_error_free(error);
        error = nullptr;
        return true;
    }
    static AtspiRole roleOf(AtspiAccessible *object)
    {
        GError *error = nullptr;
        const AtspiRole role
            = object ? atspi_accessible_get_role(object, &error) : ATSPI_ROLE_INVALID;
        return cleared(error) ? ATSPI_ROLE_INVALID : role;
    }

    static void onEvent(AtspiEvent *event, void *data)
    {
        static_cast<PopupReader *>(data)->take(event);
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    void take(const AtspiEvent *event)
    {
        MenuEvent heard;
        heard.type = QString::fromUtf8(event->type);
        heard.detail = event->detail1;
        AtspiAccessible *parent = nullptr;
        if (event->source) {
            atspi_accessible_clear_cache(event->source);
            GError *error = nullptr;
            heard.role = roleOf(event->source);
            heard.name = take(atspi_accessible_get_name(event->source, &error));
            cleared(error);
            parent = atspi_accessible_get_parent(event->source, &error);
            if (cleared(error))
                parent = nullptr;
            heard.parentRole = roleOf(parent);
        }
        // The menu, from an item of it or from itself.
        AtspiAccessible *menu = nullptr;
        if (heard.role == ATSPI_ROLE_POPUP_MENU && heard.detail == 1)
            menu = event->source;
        else if (heard.role == ATSPI_ROLE_MENU_ITEM && heard.parentRole == ATSPI_ROLE_POPUP_MENU
                 && heard.detail == 1)
            menu = parent;
        // The library keeps one object for each on the bus, so the menu is known by its address.
        heard.aboutTheMenu = m_menu && event->source == m_menu;
        if (menu && !m_menu)
            m_menu = ATSPI_ACCESSIBLE(g_object_ref(menu));
        if (parent)
            g_object_unref(parent);
        std::lock_guard lock(m_mutex);
        m_heard.append(heard);
    }

    // Runs the helper thread's events until `done` holds or the reader is stopped, waiting for
    // each; a watchdog ends a wait for what never comes, so the test fails instead of hanging.
    template<typename Done> bool listenUntil(Done done)
    {
        bool expired = false;
        const guint watchdog = g_timeout_add_seconds(
            20,
            [](gpointer flag) -> gboolean {
                *static_cast<bool *>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &expired);
        while (!done() && !expired && !m_stop)
            g_main_context_iteration(nullptr, TRUE);
        if (!expired)
            g_source_remove(watchdog);
        return done();
    }

    qsizetype heardCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard.size();
    }
    bool heardSince(qsizetype from, const std::function<bool(const MenuEvent &)> &match) const
    {
        std::lock_guard lock(m_mutex);
        for (qsizetype i = from; i < m_heard.size(); ++i) {
            if (match(m_heard[i]))
                return true;
        }
        return false;
    }

    void run()
    {
        const bool initialised = startAtspi();
        if (!initialised) {
            fail(QStringLiteral("libatspi did not start"));
            m_ready = true;
            m_done = true;
            return;
        }
        AtspiEventListener *listener
            = atspi_event_listener_new(&PopupReader::onEvent, this, nullptr);
        for (const char *type : types)
            atspi_event_listener_register(listener, type, nullptr);
        // The registry tells this process of the listener before it answers the registration;
        // a question to this process afterwards is answered once it has taken the news in.
        if (AtspiAccessible *app = ownAccessibleApplication()) {
            g_free(atspi_accessible_get_name(app, nullptr));
            g_object_unref(app);
        } else {
            fail(QStringLiteral("this process never reached the accessibility registry"));
        }
        m_ready = true;
        if (!listenUntil([this] { return m_menu != nullptr; })) {
            if (!m_stop)
                fail(QStringLiteral("no popup menu was heard of on the bus"));
        } else {
            m_script(*this);
        }
        // Whatever is still open goes, so the test ends.
        if (!m_gone) {
            m_pressedAt = heardCount();
            xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
            if (m_menu)
                waitUntilGone();
        }
        for (const char *type : types)
            atspi_event_listener_deregister(listener, type, nullptr);
        g_object_unref(listener);
        if (m_menu)
            g_object_unref(m_menu);
        m_done = true;
    }

    // BusMenu
    AtspiRole role() const override { return roleOf(m_menu); }
    QList<AtspiAccessible *> children() const
    {
        QList<AtspiAccessible *> found;
        atspi_accessible_clear_cache(m_menu);
        GError *error = nullptr;
        const gint count = atspi_accessible_get_child_count(m_menu, &error);
        if (cleared(error))
            return found;
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible *item = atspi_accessible_get_child_at_index(m_menu, i, &error);
            if (!cleared(error) && item)
                found.append(item);
        }
        return found;
    }
    // The item named `name`, with a reference of its own; none when there is none.
    AtspiAccessible *item(const QString &name) const
    {
        AtspiAccessible *match = nullptr;
        for (AtspiAccessible *child : children()) {
            if (!match && take(atspi_accessible_get_name(child, nullptr)) == name)
                match = ATSPI_ACCESSIBLE(g_object_ref(child));
            g_object_unref(child);
        }
        return match;
    }
    QStringList items() const override
    {
        QStringList names;
        for (AtspiAccessible *child : children()) {
            const QString name = take(atspi_accessible_get_name(child, nullptr));
            if (!name.isEmpty())
                names.append(name);
            g_object_unref(child);
        }
        return names;
    }
    AtspiRole itemRole(const QString &name) const override
    {
        AtspiAccessible *found = item(name);
        const AtspiRole role = roleOf(found);
        if (found)
            g_object_unref(found);
        return role;
    }
    QStringList actionsOf(const QString &name) const override
    {
        QStringList names;
        AtspiAccessible *found = item(name);
        if (!found)
            return names;
        GError *error = nullptr;
        const gint count = atspi_action_get_n_actions(ATSPI_ACTION(found), &error);
        for (gint i = 0; !cleared(error) && i < count; ++i)
            names.append(take(atspi_action_get_action_name(ATSPI_ACTION(found), i, &error)));
        g_object_unref(found);
        return names;
    }
    bool press(const QString &name) override
    {
        AtspiAccessible *found = item(name);
        if (!found)
            return false;
        m_pressedAt = heardCount();
        GError *error = nullptr;
        const bool done = atspi_action_do_action(ATSPI_ACTION(found), 0, &error);
        g_object_unref(found);
        return !cleared(error) && done;
    }
    bool waitForFocus(const QString &name) override
    {
        return listenUntil([&] {
            return heardSince(0, [&](const MenuEvent &e) {
                return e.type == u"object:state-changed:focused" && e.detail == 1
                    && e.role == ATSPI_ROLE_MENU_ITEM && e.name == name;
            });
        });
    }
    bool waitUntilGone() override
    {
        const qsizetype from = m_pressedAt;
        m_gone = listenUntil([&] {
            return heardSince(from, [](const MenuEvent &e) {
                return e.aboutTheMenu && e.detail == 0 && e.type == u"object:state-changed:showing";
            });
        });
        return m_gone;
    }
    void fail(const QString &why) override
    {
        std::lock_guard lock(m_mutex);
        if (m_why.isEmpty())
            m_why = why;
    }

    Script m_script;
    mutable std::mutex m_mutex;
    QList<MenuEvent> m_heard;
    QString m_why;
    AtspiAccessible *m_menu = nullptr;
    qsizetype m_pressedAt = 0;
    bool m_gone = false;
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

inline QString MenuEvent::line() const
{
    const auto roleName = [](AtspiRole r) {
        gchar *n = atspi_role_get_name(r);
        const QString s = QString::fromUtf8(n ? n : "");
        g_free(n);
        return s;
    };
    return QStringLiteral("%1 %2 %3 \"%4\" in %5")
        .arg(type)
        .arg(detail)
        .arg(roleName(role), name, roleName(parentRole));
}

} // namespace Quillora::Tests
