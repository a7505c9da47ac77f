// The pill as a screen reader meets it in the wired application: its body a button named for
// the microphone with the state it shows, and the notebook end, the language chip and the gear
// each a button of their own while they show, one of them pressed over the bus.

#include "Harness.h"

#include "support/DesktopDriving.h"

#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PillGeometry.h"

#include <QtCore/QEventLoop>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <thread>

#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

struct PillElement {
    AtspiRole role;
    QString name;
    QString description;
    bool operator==(const PillElement &) const = default;
};

QString pillText(gchar *text, GError *error)
{
    if (error)
        g_error_free(error);
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// Every push button below `node` that shows, in order; `press`, when named, is pressed on the way.
void collectPillButtons(AtspiAccessible *node, QList<PillElement> &out, const QString &press,
                        bool &pressed, int depth = 0)
{
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(node, &error);
    if (error) {
        g_error_free(error);
        return;
    }
    AtspiStateSet *states = atspi_accessible_get_state_set(node);
    const bool shows = states && atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
    if (states)
        g_object_unref(states);
    if (role == ATSPI_ROLE_PUSH_BUTTON && shows) {
        error = nullptr;
        const QString name = pillText(atspi_accessible_get_name(node, &error), error);
        error = nullptr;
        const QString description = pillText(atspi_accessible_get_description(node, &error), error);
        out.append({ role, name, description });
        if (!press.isEmpty() && name == press) {
            error = nullptr;
            pressed = atspi_action_do_action(ATSPI_ACTION(node), 0, &error) && !error;
            if (error)
                g_error_free(error);
        }
    }
    error = nullptr;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (error) {
        g_error_free(error);
        return;
    }
    for (gint i = 0; i < count && depth < 20; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, &error);
        if (error) {
            g_error_free(error);
            error = nullptr;
            continue;
        }
        if (!child)
            continue;
        collectPillButtons(child, out, press, pressed, depth + 1);
        g_object_unref(child);
    }
}

// The pill's buttons that show in this process, read over the bus from a helper thread while this
// thread answers; `press` is pressed when given.
QList<PillElement> pillOnTheBus(const QString &press = {})
{
    QList<PillElement> found;
    QEventLoop loop;
    std::thread reader([&] {
        if (atspi_init() >= 0) {
            atspi_set_timeout(20000, 20000);
            GError *error = nullptr;
            AtspiAccessible *desktop = atspi_get_desktop(0);
            const gint apps = desktop ? atspi_accessible_get_child_count(desktop, &error) : 0;
            for (gint a = 0; !error && a < apps; ++a) {
                AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, a, &error);
                if (error || !app)
                    break;
                if (atspi_accessible_get_process_id(app, &error) == guint(getpid()) && !error) {
                    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
                    atspi_accessible_clear_cache(app);
                    bool pressed = false;
                    QList<PillElement> all;
                    collectPillButtons(app, all, press, pressed);
                    const QStringList pillNames { u"Quillora microphone"_s, u"Quillora notebook"_s,
                                                  u"Dictation language"_s, u"Quillora settings"_s };
                    for (const PillElement &element : std::as_const(all)) {
                        if (pillNames.contains(element.name))
                            found.append(element);
                    }
                }
                g_object_unref(app);
            }
            if (error)
                g_error_free(error);
            if (desktop)
                g_object_unref(desktop);
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    return found;
}

} // namespace

TEST(AccessibilityX11, ThePillAndItsControlsAreButtonsOnTheBus)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("ThePillAndItsControlsAreButtonsOnTheBus");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::English, false,
                        [](AppContext::Options &options) { options.showsPill = true; });
    HUDPanelController *pill = window.app.context->pill();
    ASSERT_NE(pill, nullptr);
    PillPanel *panel = pill->panel();
    ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));

    const PillElement body { ATSPI_ROLE_PUSH_BUTTON, u"Quillora microphone"_s, u"idle"_s };
    QList<PillElement> seen = pillOnTheBus();
    EXPECT_TRUE(seen.contains(body)) << "the body is not a button with its state";
    for (const PillElement &element : std::as_const(seen))
        EXPECT_NE(element.name, u"Quillora settings"_s) << "the gear is not shown yet";

    // The pointer comes over the pill: its controls come in, and on the bus.
    const QRectF r = PillGeometry::pillRect(PillState::idle(), pill->model()->edge);
    const QPoint over = panel->mapToGlobal(r.center().toPoint());
    ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(over.x()), QString::number(over.y()) }));
    ASSERT_TRUE(processEventsUntil([&] { return pill->model()->isClusterRevealed; }));
    const QList<PillElement> expected {
        body,
        { ATSPI_ROLE_PUSH_BUTTON, u"Quillora notebook"_s, u"Opens today's note"_s },
        { ATSPI_ROLE_PUSH_BUTTON, u"Dictation language"_s,
          pill->model()->languageChip + u", Chooses the language for the next dictation"_s },
        { ATSPI_ROLE_PUSH_BUTTON, u"Quillora settings"_s, QString() },
    };
    seen = pillOnTheBus();
    EXPECT_EQ(seen, expected);

    // A screen reader presses the gear: the settings open, as for a click.
    pillOnTheBus(u"Quillora settings"_s);
    EXPECT_TRUE(processEventsUntil([&] {
        return roomOnScreen(window.app.shell->window(), Room::settings) != nullptr;
    })) << "the settings did not open";
}
