/*
 * Sends synthetic mouse events to a PillHostingView and checks the signals it emits and the flags
 * it writes to the shared PillViewModel. A press on the pill becomes either a drag, once a move
 * has travelled four points, or a tap on whatever zone the release lands in. Moves without a
 * button drive the hover flags instead. The fixture turns each signal into a word in one list, so
 * the tests compare order as well as content.
 */
#include "PillFixture.h"

#include "app/Pill/PillHostingView.h"
#include "app/Pill/PillViewModel.h"

using namespace Quillora;
using namespace Quillora::PillTesting;
namespace G = PillGeometry;

namespace {

// The view at the panel's size with every callback recorded in order.
class HostingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At the panel's size the rectangles from PillGeometry are also positions in the view, so
        // the tests can aim with them.
        view.resize(G::panelSize(model.edge).toSize());
        // The signal is a template parameter because the pointers may differ in type; the slot
        // takes no arguments, which Qt allows for a signal that carries some.
        const auto record = [this](auto signal, const char *name) {
            QObject::connect(&view, signal,
                             [this, name] { calls.append(QString::fromLatin1(name)); });
        };
        record(&PillHostingView::tapped, "tap");
        record(&PillHostingView::notebookTapped, "notebook");
        record(&PillHostingView::languageTapped, "language");
        record(&PillHostingView::settingsTapped, "settings");
        record(&PillHostingView::contextMenuRequested, "menu");
        record(&PillHostingView::dragBegan, "began");
        QObject::connect(&view, &PillHostingView::dragged, [this](QPointF origin) {
            calls.append(QStringLiteral("dragged"));
            origins.append(origin);
        });
        record(&PillHostingView::dragEnded, "ended");
        record(&PillHostingView::pressCancelled, "cancelled");
        QObject::connect(&view, &PillHostingView::hoverChanged, [this](bool over) {
            calls.append(over ? QStringLiteral("hover") : QStringLiteral("unhover"));
        });
    }
    QPointF keyCentre() const
    {
        // Worked out from the model on each call, so it follows the state and edge a test has set.
        return G::pillRect(model.state, model.edge).topLeft() + G::keyCenter;
    }
    void press(QPointF at, QPointF releaseAt)
    {
        // There is a single move, straight to the release point, so a drag made this way reports
        // one origin.
        sendMouse(&view, QEvent::MouseButtonPress, at);
        sendMouse(&view, QEvent::MouseMove, releaseAt);
        sendMouse(&view, QEvent::MouseButtonRelease, releaseAt);
    }

    // Declared ahead of the view, which is built on it, so it is also destroyed after it.
    PillViewModel model;
    PillHostingView view { model };
    QStringList calls;
    QList<QPointF> origins;
};

} // namespace

TEST_F(HostingTest, FourPointsOfTravelTurnAPressIntoADrag)
{
    const QPointF start = keyCentre();
    // 3.9 points stay under the threshold: the press is called off first and the tap follows. The
    // drag below, at exactly 4, reports no cancellation.
    press(start, start + QPointF(3.9, 0));
    EXPECT_EQ(calls, QStringList({ QStringLiteral("cancelled"), QStringLiteral("tap") }));
    EXPECT_FALSE(view.didDrag());
    EXPECT_FALSE(model.isPressed);

    calls.clear();
    press(start, start + QPointF(0, -4));
    EXPECT_EQ(calls,
              QStringList(
                  { QStringLiteral("began"), QStringLiteral("dragged"), QStringLiteral("ended") }));
    EXPECT_TRUE(view.didDrag());
    // The origin keeps the grab point under the pointer: it moved with the pointer.
    ASSERT_EQ(origins.size(), 1);
    // Nothing here moves the window when the signal arrives, so its geometry still gives the
    // position from before the drag, and 4 points up is y - 4.
    const QPointF windowOrigin = view.window()->geometry().topLeft();
    EXPECT_DOUBLE_EQ(origins.front().y(), windowOrigin.y() - 4);
    EXPECT_DOUBLE_EQ(origins.front().x(), windowOrigin.x());
}

TEST_F(HostingTest, TheZoneWhereTheButtonComesUpDecides)
{
    // Without the cluster the chip and the gear are not shown, and a release over them would find
    // no zone.
    model.isClusterRevealed = true;
    const auto centreOf = [](const QRectF &r) { return r.center(); };
    const struct {
        const char *name;
        QPointF release;
        QStringList calls;
    } rows[] = {
        { "on the body", keyCentre(), { QStringLiteral("cancelled"), QStringLiteral("tap") } },
        { "over the notebook end",
          centreOf(G::notebookEndRect(model.state, model.edge)),
          { QStringLiteral("cancelled"), QStringLiteral("notebook") } },
        { "over the language chip",
          centreOf(G::languageChipRect(model.state, model.edge)),
          { QStringLiteral("cancelled"), QStringLiteral("language") } },
        { "over the gear",
          centreOf(G::settingsGearRect(model.state, model.edge)),
          { QStringLiteral("cancelled"), QStringLiteral("settings") } },
        { "outside every zone", QPointF(1, 1), { QStringLiteral("cancelled") } },
    };
    // The cancellation comes before the zone's own signal in each row, and stands alone when the
    // release hits no zone.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        // Pressed on the body, released where the row says, with no more than 3.9 points of
        // travel along the way: the moves between are not sent.
        sendMouse(&view, QEvent::MouseButtonPress, keyCentre());
        sendMouse(&view, QEvent::MouseButtonRelease, row.release);
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(HostingTest, PressesOutsideThePillsShapesFallThrough)
{
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(1, 1));
    EXPECT_FALSE(view.isPressing());
    EXPECT_FALSE(model.isPressed);
    // The release is over the key, where a tap would count, but the press outside the shapes was
    // not taken up, so there is nothing to finish.
    sendMouse(&view, QEvent::MouseButtonRelease, keyCentre());
    EXPECT_TRUE(calls.isEmpty()) << "a release without a press on the pill is nothing";

    // A right press on the transparent corner does nothing; on the body it asks for the menu.
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(calls.isEmpty());
    // The menu is asked for by the press itself; no release is sent.
    sendMouse(&view, QEvent::MouseButtonPress, keyCentre(), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(calls, QStringList { QStringLiteral("menu") });
    EXPECT_EQ(view.zoneAt(QPointF(1, 1)), PillZone::none);
}

TEST_F(HostingTest, HoverIsSentOnlyWhenTheFlagsChange)
{
    model.isClusterRevealed = true;
    const QPointF key = keyCentre();
    sendMouse(&view, QEvent::MouseMove, key, Qt::NoButton, Qt::NoButton);
    // One point further is still over the key, so no flag changes and no second hover is recorded.
    sendMouse(&view, QEvent::MouseMove, key + QPointF(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(calls, QStringList { QStringLiteral("hover") });
    EXPECT_TRUE(model.isHovered);
    EXPECT_TRUE(model.isLifted);

    const QPointF chip = G::languageChipRect(model.state, model.edge).center();
    // Going from key to chip swaps the two hover flags while the pointer stays on the pill, so the
    // view reports hover again and not unhover.
    sendMouse(&view, QEvent::MouseMove, chip, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(calls, QStringList({ QStringLiteral("hover"), QStringLiteral("hover") }));
    EXPECT_FALSE(model.isHovered);
    EXPECT_TRUE(model.isLanguageHovered);

    QEvent leave(QEvent::Leave);
    // Leaving the widget brings no further move, so this event has to clear the flags; otherwise
    // the pill would stay lifted.
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(calls.last(), QStringLiteral("unhover"));
    EXPECT_FALSE(model.isLifted);
    EXPECT_FALSE(model.isLanguageHovered);
}
