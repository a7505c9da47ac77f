// The pill as a screen reader meets it in the wired application: its body a button named for
// the microphone with the state it shows, and the notebook end, the language chip and the gear
// each a button of their own while they show, one of them pressed over the bus.

#include "Harness.h"
#include "OwnApplication.h"

#include "support/DesktopDriving.h"

#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PillGeometry.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <optional>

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

// A text the bus gave, freed; empty after an error.
QString taken(gchar *text, GError *error)
{
    const QString result = !error && text ? QString::fromUtf8(text) : QString();
    if (error)
        g_error_free(error);
    g_free(text);
    return result;
}

// One element's reading, when it is a push button that shows.
std::optional<PillElement> shownButton(AtspiAccessible *node)
{
    GError *error = nullptr;
    if (atspi_accessible_get_role(node, &error) != ATSPI_ROLE_PUSH_BUTTON || error) {
        if (error)
            g_error_free(error);
        return std::nullopt;
    }
    AtspiStateSet *states = atspi_accessible_get_state_set(node);
    const bool visible = states && atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
    if (states)
        g_object_unref(states);
    if (!visible)
        return std::nullopt;
    GError *nameError = nullptr;
    GError *descriptionError = nullptr;
    gchar *name = atspi_accessible_get_name(node, &nameError);
    gchar *description = atspi_accessible_get_description(node, &descriptionError);
    return PillElement { ATSPI_ROLE_PUSH_BUTTON, taken(name, nameError),
                         taken(description, descriptionError) };
}

// Every push button that shows below `root`, breadth first, each element's children in order;
// the one named `press`, when given, is pressed as it is met.
QList<PillElement> shownButtons(AtspiAccessible *root, const QString &press)
{
    QList<PillElement> out;
    forEachElement(root, [&](AtspiAccessible *node) {
        if (const std::optional<PillElement> button = shownButton(node)) {
            out.append(*button);
            if (!press.isEmpty() && button->name == press)
                atspi_action_do_action(ATSPI_ACTION(node), 0, nullptr);
        }
    });
    return out;
}

// The pill's buttons that show in this process, read over the bus from a helper thread while this
// thread answers; `press` is pressed when given.
QList<PillElement> pillOnTheBus(const QString &press = {})
{
    QList<PillElement> found;
    visitOwnApplication([&](AtspiAccessible *app) {
        const QList<PillElement> all = shownButtons(app, press);
        const QStringList pillNames { u"Quillora microphone"_s, u"Quillora notebook"_s,
                                      u"Dictation language"_s, u"Quillora settings"_s };
        for (const PillElement &element : std::as_const(all)) {
            if (pillNames.contains(element.name))
                found.append(element);
        }
    });
    return found;
}

// Runs in the child on the accessibility bus.
void walkThePill()
{
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    const auto withPill = [](AppContext::Options &options) { options.showsPill = true; };
    SeededWindow window(InterfaceLocale::English, false, withPill);
    HUDPanelController *pill = window.app.context->parts().pill;
    ASSERT_NE(pill, nullptr);
    PillPanel *panel = pill->panel();
    ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));

    const PillElement body { ATSPI_ROLE_PUSH_BUTTON, u"Quillora microphone"_s, u"idle"_s };
    QList<PillElement> seen = pillOnTheBus();
    EXPECT_TRUE(seen.contains(body)) << "the body is not a button with its state";
    for (const PillElement &element : std::as_const(seen))
        EXPECT_NE(element.name, u"Quillora settings"_s) << "the gear is not shown yet";

    // The pointer comes over the pill: its controls come in, and on the bus. This display has no
    // window manager to keep the pill above the main window, which may reach down over it: the
    // pill is raised as a window manager would, and the pointer goes once the display shows it
    // on top there (asking the display also sends it the raise).
    const QRectF r = PillGeometry::pillRect(PillState::idle(), pill->model()->edge);
    const QPoint over = panel->mapToGlobal(r.center().toPoint());
    panel->raise();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::topLevelAt(over) == panel; }))
        << "the pill is not the window in front where the pointer goes";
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

} // namespace

TEST(AccessibilityX11, ThePillAndItsControlsAreButtonsOnTheBus)
{
    if (onTheAccessibilityBus())
        walkThePill();
    else
        runOnTheAccessibilityBus("ThePillAndItsControlsAreButtonsOnTheBus");
}
