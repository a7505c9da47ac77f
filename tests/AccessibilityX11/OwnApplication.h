#pragma once

// This process as the accessibility registry knows it, for a test that reads its own widgets from
// the bus the way a screen reader does.

#include <QtCore/QEventLoop>
#include <QtCore/QMetaObject>

#include <atspi/atspi.h>

#include <chrono>
#include <deque>
#include <thread>
#include <utility>

#include <unistd.h>

namespace Quillora::Tests {

// Starts libatspi once for the process; whether it runs. The library gives up on an answer after
// 0.8 s; this process answers from its own main thread, which under the sanitizers on a loaded
// machine can take longer, and an answer given up on would read as a window with nothing in it.
inline bool startAtspi()
{
    static const bool initialised = [] {
        if (atspi_init() < 0)
            return false;
        atspi_set_timeout(20000, 20000);
        return true;
    }();
    return initialised;
}

// The registry's application of this process, asked again until it arrives or ten seconds pass;
// none when it never arrives. The caller owns the reference.
inline AtspiAccessible *ownAccessibleApplication()
{
    const auto failed = [](GError *&error) {
        if (!error)
            return false;
        g_error_free(error);
        error = nullptr;
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        GError *error = nullptr;
        const gint apps = desktop ? atspi_accessible_get_child_count(desktop, &error) : 0;
        failed(error);
        for (gint a = 0; a < apps; ++a) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, a, &error);
            if (failed(error) || !app)
                continue;
            const guint pid = atspi_accessible_get_process_id(app, &error);
            if (!failed(error) && pid == guint(getpid())) {
                g_object_unref(desktop);
                return app;
            }
            g_object_unref(app);
        }
        if (desktop)
            g_object_unref(desktop);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// Calls `visit` with this process's application on the bus, from a helper thread while this
// thread goes on answering the bus; not at all when the bus or the application is not reached.
template<typename Visit> void visitOwnApplication(Visit visit)
{
    QEventLoop loop;
    std::thread reader([&] {
        if (startAtspi()) {
            if (AtspiAccessible *app = ownAccessibleApplication()) {
                atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
                atspi_accessible_clear_cache(app);
                visit(app);
                g_object_unref(app);
            }
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
}

// Calls `meet` with `root` and every element below it, breadth first, each element's children in
// order, down to a depth of 20.
template<typename Meet> void forEachElement(AtspiAccessible *root, Meet meet)
{
    std::deque<std::pair<AtspiAccessible *, int>> queue { { ATSPI_ACCESSIBLE(g_object_ref(root)),
                                                            0 } };
    while (!queue.empty()) {
        auto [node, depth] = queue.front();
        queue.pop_front();
        meet(node);
        const gint count = depth < 20 ? atspi_accessible_get_child_count(node, nullptr) : 0;
        for (gint i = 0; i < count; ++i) {
            if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr))
                queue.emplace_back(child, depth + 1);
        }
        g_object_unref(node);
    }
}

} // namespace Quillora::Tests
