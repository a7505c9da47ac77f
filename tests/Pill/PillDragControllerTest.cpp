/*
 * Drives a PillDragController through whole drags against a fake window, a fake desktop and a
 * clock moved by hand, and checks where the panel ends up, which edge is reported and what reaches
 * dock.json. A drag runs beginDrag, dragged with a new origin, then endDrag, after which the snap
 * moves the window as the clock is advanced. The fake desktop reads the fixture's screens and
 * options by reference, so a test changes the displays in mid-drag by assigning to those members.
 * The placement store works in the fixture's temporary folder, so a second controller there finds
 * what the first one saved.
 */
#include "PillFixture.h"

#include "app/Pill/DropZoneOverlay.h"

#include <QtCore/QFile>

using namespace Quillora;
using namespace Quillora::PillTesting;

namespace {

class DragTest : public DockTest {
protected:
    std::unique_ptr<PillDragController> make()
    {
        auto drag = std::make_unique<PillDragController>(window, DockPlacementStore(folder.path()),
                                                         *desktop, clock, compositing);
        // Connected after construction, so the list holds what restorePlacement and the later
        // drags report.
        QObject::connect(drag.get(), &PillDragController::edgeChanged,
                         [this](PillEdge edge) { edges.append(edge); });
        return drag;
    }
    // Drags the panel so that its centre lies at `centre`, and lets go.
    void dropAt(PillDragController &drag, QPointF centre)
    {
        drag.beginDrag();
        // The controller is given the panel's origin, not its centre: for a 232 by 56 panel the
        // centre (300, 110) becomes the origin (184, 82).
        drag.dragged(centre - QPointF(window.frame.width() / 2, window.frame.height() / 2));
        drag.endDrag();
    }
    QString dockFile() const { return folder.filePath(QStringLiteral("dock.json")); }

    FakeDockWindow window;
    QList<PillEdge> edges;
};

} // namespace

TEST_F(DragTest, ADropSnapsToTheEdgeAndIsRemembered)
{
    auto drag = make();
    drag->restorePlacement();
    EXPECT_EQ(edges, QList { PillEdge::bottom }) << "the first apply always tells the edge";
    EXPECT_EQ(window.frame, QRectF(604, 70, 232, 56));

    dropAt(*drag, { 300, 110 });
    EXPECT_EQ(edges.size(), 1) << "a drop on the same edge does not";
    ASSERT_TRUE(drag->placement());
    // The fraction is the origin's share of the free run along the edge: 184 of 1208, about 0.152.
    // The default x of 604 is one half of the same run.
    EXPECT_NEAR(drag->placement()->fraction(), (300.0 - 116) / 1208, 1e-9);
    EXPECT_TRUE(drag->isSnapping());
    clock->advance(0.2);
    EXPECT_FALSE(drag->isSnapping());
    EXPECT_EQ(window.frame, QRectF(184, 70, 232, 56));
    ASSERT_TRUE(QFile::exists(dockFile()));

    // A new controller on the same file puts the pill back there.
    FakeDockWindow other;
    PillDragController again(other, DockPlacementStore(folder.path()), *desktop, clock,
                             compositing);
    again.restorePlacement();
    EXPECT_EQ(other.frame, QRectF(184, 70, 232, 56));

    dropAt(*drag, { 20, 500 });
    EXPECT_EQ(edges.last(), PillEdge::left);
}

TEST_F(DragTest, TheSnapEasesOverItsDurationAndYieldsToThePointer)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "standard");
        options.reduceMotion = reduced;
        auto drag = make();
        drag->restorePlacement();
        const double duration = reduced ? 0.12 : 0.2;
        dropAt(*drag, { 300, 110 });
        const QRectF target(184, 70, 232, 56);
        clock->advance(duration / 2);
        // Let go at y 82, it settles at 70: eased out, it is past the middle at half the time.
        EXPECT_LT(window.frame.y(), 76);
        EXPECT_GT(window.frame.y(), 70);
        EXPECT_TRUE(drag->isSnapping());
        // The extra 1e-9 keeps rounding in the two half steps from leaving the clock just short of
        // the snap's end.
        clock->advance(duration / 2 + 1e-9);
        EXPECT_EQ(window.frame, target);
        EXPECT_FALSE(drag->isSnapping());

        // A drag movement during a snap stops it; the panel follows the pointer.
        dropAt(*drag, { 900, 120 });
        clock->advance(0.05);
        // No beginDrag comes first: the movement alone has to end the snap. The full second that
        // follows would show a leftover step pulling the panel back.
        drag->dragged(QPointF(10, 300));
        EXPECT_FALSE(drag->isSnapping());
        clock->advance(1);
        EXPECT_EQ(window.frame.topLeft(), QPointF(10, 300));
        drag->cancelDrag();
    }
}

TEST_F(DragTest, ADropWithNoDisplayLeavesThePanelWhereItWasLetGo)
{
    auto drag = make();
    drag->restorePlacement();
    drag->beginDrag();
    drag->dragged(QPointF(400, 400));
    // With the list empty there is no edge to snap to, so the drop must neither move the panel nor
    // write a placement.
    screens.clear();
    drag->endDrag();
    EXPECT_EQ(window.frame.topLeft(), QPointF(400, 400));
    EXPECT_FALSE(drag->isDragging());
    EXPECT_FALSE(QFile::exists(dockFile()));
}

TEST_F(DragTest, ADropOnAVanishedDisplayLandsOnTheNearestLeft)
{
    screens = { laptop, external };
    auto drag = make();
    drag->beginDrag();
    drag->dragged(QPointF(2000, 500));
    // The panel's centre is at x 2116 when its display goes; the placement has to name a display
    // that is still in the list.
    screens = { laptop };
    drag->endDrag();
    ASSERT_TRUE(drag->placement());
    EXPECT_EQ(drag->placement()->screenID, QStringLiteral("A"));
}

TEST_F(DragTest, ANewerPlacementsFileIsNeverOverwrittenByADrag)
{
    const QByteArray newer = R"({"version": 7, "future": true})";
    QFile file(dockFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(newer);
    file.close();
    auto drag = make();
    drag->restorePlacement();
    EXPECT_EQ(window.frame, QRectF(604, 70, 232, 56)) << "defaults while the file is newer";
    dropAt(*drag, { 20, 500 });
    // Runs past the snap, so the file is compared after the drop has settled.
    clock->advance(1);
    EXPECT_EQ(drag->placement()->edge, PillEdge::left) << "the drop still holds for this run";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), newer);
}

TEST_F(DragTest, TheOverlayFollowsTheDragAndTheAppearance)
{
    screens = { laptop, external };
    options.increaseContrast = true;
    auto drag = make();
    drag->restorePlacement();
    drag->pillState = PillState::listening();
    drag->beginDrag();
    clock->advance(0.07);
    DropZoneOverlayController &overlay = drag->overlay();
    ASSERT_TRUE(overlay.isRaised());
    DropFieldDisplayModel &model = *overlay.panel(QStringLiteral("A"))->model();
    ASSERT_TRUE(model.field);
    EXPECT_EQ(model.field->scrimAlpha, 0.5) << "the appearance is taken when the drag begins";
    options.increaseContrast = false;
    drag->dragged(QPointF(720 - 116, 100 - 28));
    ASSERT_TRUE(model.display && model.display->armed);
    // The mark is as long as the listening body, 157, and starts 25.5 in from the panel's resting
    // x of 604.
    EXPECT_EQ(model.display->armed->rect, QRectF(629.5, 70, 157, 2));
    EXPECT_EQ(model.field->scrimAlpha, 0.5);
    drag->endDrag();
    EXPECT_FALSE(overlay.isRaised());
}
