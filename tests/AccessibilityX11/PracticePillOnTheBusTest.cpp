// The pill on onboarding's stage as a screen reader on the accessibility bus hears it: one
// picture named for the microphone, with nothing unnamed inside, and the state it shows read with
// it and following it. The bus carries an element's value only as a number, so the state's words
// reach a reader as the picture's description.

#include "Harness.h"
#include "OwnApplication.h"

#include "app/Pill/PillStage.h"
#include "Pill/PillState.h"

#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// What a reader meets of one element.
struct Heard {
    QString role;
    QString name;
    QString description;
    int children = 0;
    QStringList interfaces;
    bool operator==(const Heard &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Heard &heard)
{
    return out << heard.role.toStdString() << " \"" << heard.name.toStdString() << "\" \""
               << heard.description.toStdString() << "\", " << heard.children << " children, "
               << heard.interfaces.join(u", "_s).toStdString();
}

QString practiceText(gchar *text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

Heard hear(AtspiAccessible *node)
{
    Heard heard;
    heard.role = practiceText(atspi_accessible_get_role_name(node, nullptr));
    heard.name = practiceText(atspi_accessible_get_name(node, nullptr));
    heard.description = practiceText(atspi_accessible_get_description(node, nullptr));
    heard.children = atspi_accessible_get_child_count(node, nullptr);
    if (GArray *interfaces = atspi_accessible_get_interfaces(node)) {
        for (guint i = 0; i < interfaces->len; ++i) {
            gchar *name = g_array_index(interfaces, gchar *, i);
            heard.interfaces.append(QString::fromUtf8(name));
            g_free(name);
        }
        g_array_free(interfaces, TRUE);
    }
    heard.interfaces.sort();
    return heard;
}

// Every element of this process named `name`, read over the bus from a helper thread while this
// thread answers.
QList<Heard> heardOnTheBus(const QString &name)
{
    QList<Heard> found;
    visitOwnApplication([&](AtspiAccessible *app) {
        forEachElement(app, [&](AtspiAccessible *node) {
            if (practiceText(atspi_accessible_get_name(node, nullptr)) == name)
                found.append(hear(node));
        });
    });
    return found;
}

// Runs in the child on the accessibility bus.
void hearThePracticePill()
{
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *stage = new PillStage(200, &window);
    layout->addWidget(stage);
    stage->setState(PillState::locked());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const Heard locked { u"image"_s, u"Quillora microphone"_s, u"hands-free"_s, 0,
                         QStringList({ u"Accessible"_s, u"Action"_s, u"Component"_s }) };
    EXPECT_EQ(heardOnTheBus(u"Quillora microphone"_s), QList<Heard>({ locked }))
        << "one picture, its state heard with it";

    stage->setState(PillState::listening());
    Heard listening = locked;
    listening.description = u"listening"_s;
    EXPECT_EQ(heardOnTheBus(u"Quillora microphone"_s), QList<Heard>({ listening }))
        << "the state heard follows the pill";
}

} // namespace

TEST(AccessibilityX11, ThePracticePillIsHeardWithItsState)
{
    if (onTheAccessibilityBus())
        hearThePracticePill();
    else
        runOnTheAccessibilityBus("ThePracticePillIsHeardWithItsState");
}
