#pragma once

// What a screen reader hears from this process: the events it listens to on the accessibility
// bus, taken on a helper thread (the window's thread has to answer the questions each event
// raises) and kept in the order they came.

#include "OwnApplication.h"
#include "support/RunTask.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atspi/atspi.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace Quillora::Tests {

// One event as a screen reader takes it, with the object it is about.
struct HeardEvent {
    QString type; // "object:state-changed:focused", …
    int detail = 0;
    AtspiRole role = ATSPI_ROLE_INVALID;
    QString roleName;
    QString name;
    QString description;

    // How a screen reader would say it: the name, then the role.
    QString spoken() const
    {
        QString words = name.isEmpty() ? QStringLiteral("(no name)") : name;
        words += QStringLiteral(", ") + roleName;
        if (!description.isEmpty())
            words += QStringLiteral(", ") + description;
        return words;
    }
};

// The event of an object being shown: a live region's, when it has something to say.
inline constexpr char showing[] = "object:state-changed:showing";

// Whether `e` is a live region speaking: a notification or an alert being shown.
inline bool isLiveRegion(const HeardEvent &e)
{
    return e.type == QLatin1String(showing) && e.detail == 1
        && (e.role == ATSPI_ROLE_NOTIFICATION || e.role == ATSPI_ROLE_ALERT);
}

class BusListener final {
public:
    // Listens to `types` from the moment the constructor returns: the application has heard of
    // the listener by then (it sends only what somebody listens to).
    explicit BusListener(QStringList types)
        : m_types(std::move(types))
        , m_thread([this] { run(); })
    {
        processEventsUntil([this] { return m_ready.load(); }, std::chrono::seconds(20));
    }
    ~BusListener()
    {
        m_stop = true;
        g_main_context_wakeup(nullptr);
        // The reader may be asking this thread a question; answer it until the reader is done.
        processEventsUntil([this] { return m_done.load(); }, std::chrono::seconds(20));
        m_thread.join();
    }
    BusListener(const BusListener &) = delete;
    BusListener &operator=(const BusListener &) = delete;

    bool isListening() const { return m_ready && m_listening; }
    QString why() const
    {
        std::lock_guard lock(m_mutex);
        return m_why;
    }

    QList<HeardEvent> heard() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_heard.clear();
    }
    // Runs the window's events until an event matching `match` was heard (up to ten seconds).
    bool waitFor(const std::function<bool(const HeardEvent &)> &match)
    {
        return processEventsUntil([&] {
            const QList<HeardEvent> events = heard();
            return std::any_of(events.begin(), events.end(), match);
        });
    }
    // Every event heard so far has been taken in: a question the window answers after all of
    // them (the bus keeps each sender's order) has come back.
    void settle()
    {
        // Asked again until a question brings nothing new with it (a few times at most).
        qsizetype before = -1;
        for (int round = 0; round < 4 && before != heardCount(); ++round) {
            before = heardCount();
            m_pings.fetch_add(1);
            const int wanted = m_pings.load();
            g_main_context_wakeup(nullptr);
            processEventsUntil([&] { return m_pinged.load() >= wanted || m_done.load(); });
        }
    }
    qsizetype heardCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard.size();
    }

private:
    static void onEvent(AtspiEvent *event, void *data)
    {
        auto *self = static_cast<BusListener *>(data);
        HeardEvent heard;
        heard.type = QString::fromUtf8(event->type);
        heard.detail = event->detail1;
        if (event->source) {
            // A name that changed since the library last asked is asked again.
            atspi_accessible_clear_cache(event->source);
            GError *error = nullptr;
            heard.role = atspi_accessible_get_role(event->source, &error);
            clear(error);
            heard.roleName = take(atspi_role_get_name(heard.role));
            heard.name = take(atspi_accessible_get_name(event->source, &error));
            clear(error);
            heard.description = take(atspi_accessible_get_description(event->source, &error));
            clear(error);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
        std::lock_guard lock(self->m_mutex);
        self->m_heard.append(heard);
    }

    static QString take(gchar *text)
    {
        const QString result = QString::fromUtf8(text ? text : "");
        g_free(text);
        return result;
    }
    static bool clear(GError *&error)
    {
        if (!error)
            return false;
        g_error_free(error);
        error = nullptr;
        return true;
    }

    void fail(const QString &why)
    {
        std::lock_guard lock(m_mutex);
        m_why = why;
    }

    void run()
    {
        static const bool initialised = atspi_init() >= 0;
        AtspiEventListener *listener = nullptr;
        AtspiAccessible *app = nullptr;
        if (!initialised) {
            fail(QStringLiteral("libatspi did not start"));
        } else {
            listener = atspi_event_listener_new(&BusListener::onEvent, this, nullptr);
            bool all = true;
            for (const QString &type : std::as_const(m_types)) {
                GError *error = nullptr;
                all = atspi_event_listener_register(listener, type.toUtf8().constData(), &error)
                    && all;
                clear(error);
            }
            // The registry tells every application of a new listener before it answers the
            // registration; one question to this process after that is answered once the
            // application has taken the news in.
            app = ownAccessibleApplication();
            if (app) {
                // Every question goes over the bus, never to the library's memory of the answer.
                atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
                atspi_accessible_clear_cache(app);
                GError *error = nullptr;
                g_free(atspi_accessible_get_name(app, &error));
                clear(error);
            }
            m_listening = all && app;
            if (!all)
                fail(QStringLiteral("a listener could not be registered"));
            else if (!app)
                fail(QStringLiteral("this process never reached the accessibility registry"));
        }
        m_ready = true;
        while (!m_stop) {
            g_main_context_iteration(nullptr, TRUE);
            // A settling question: answered after every event sent before it.
            const int pings = m_pings.load();
            if (app && pings > m_pinged.load()) {
                GError *error = nullptr;
                g_free(atspi_accessible_get_name(app, &error));
                clear(error);
                // Events that came with the answer are taken before the settling ends.
                while (g_main_context_iteration(nullptr, FALSE)) { }
                m_pinged = pings;
            }
        }
        if (listener) {
            for (const QString &type : std::as_const(m_types))
                atspi_event_listener_deregister(listener, type.toUtf8().constData(), nullptr);
            g_object_unref(listener);
        }
        if (app)
            g_object_unref(app);
        m_done = true;
    }

    QStringList m_types;
    mutable std::mutex m_mutex;
    QList<HeardEvent> m_heard;
    QString m_why;
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_listening { false };
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_done { false };
    std::atomic<int> m_pings { 0 };
    std::atomic<int> m_pinged { 0 };
    std::thread m_thread;
};

} // namespace Quillora::Tests
