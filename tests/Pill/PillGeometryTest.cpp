/*
 * Pins the numbers of the pill's layout and palette, which are plain functions and constants and
 * need no window or clock. Body and companion rectangles lie in the panel's own space with y
 * growing downwards, while panel frames and the nearest edge use screen coordinates with y growing
 * upwards. The rectangles build on each other along the edge: inset, body, notebook end, language
 * chip, gear, so a changed length moves everything after it and the hit zones with it.
 */
#include "Pill/PillGeometry.h"

#include <gtest/gtest.h>

using namespace Quillora;
namespace G = PillGeometry;

TEST(PillGeometry, BodyRectanglesLengthsAndCompanions)
{
    EXPECT_EQ(G::pillRect(PillState::idle(), PillEdge::bottom), QRectF(25.5, 22, 57, 28));
    EXPECT_EQ(G::pillRect(PillState::listening(), PillEdge::top), QRectF(25.5, 6, 157, 28));
    // On a side edge the axes swap: the length runs down the panel and the 28 of thickness runs
    // across it.
    EXPECT_EQ(G::pillRect(PillState::working(), PillEdge::left), QRectF(6, 25.5, 28, 157));
    EXPECT_EQ(G::pillRect(PillState::error(QStringLiteral("e")), PillEdge::right),
              QRectF(22, 25.5, 28, 157));
    // An error keeps the length it is handed, here 81; the blocked and deaf states below ignore
    // theirs and go to 57 and 157.
    EXPECT_EQ(G::length(PillState::error(QStringLiteral("e")), 81), 81);
    EXPECT_EQ(G::length(PillState::blocked(), 157), 57);
    EXPECT_EQ(G::length(PillState::deaf(), 57), 157);

    // The live body and the notebook end fill the bottom panel with 25.5 at each end.
    const QRectF end = G::notebookEndRect(PillState::listening(), PillEdge::bottom);
    EXPECT_EQ(end, QRectF(182.5, 22, 24, 28));
    EXPECT_EQ(G::panelSize(PillEdge::bottom).width() - end.right(), 25.5);
    // 25.5 + 57 + 24 + 32 + 26 = 164.5: inset, idle body, notebook end, chip and gear.
    EXPECT_EQ(G::settingsGearRect(PillState::idle(), PillEdge::bottom).right(), 164.5);
    EXPECT_EQ(G::languageChipRect(PillState::idle(), PillEdge::left), QRectF(6, 106.5, 28, 32));

    EXPECT_EQ(G::panelSize(PillEdge::right), QSizeF(56, 232));
    // The ribbon starts at 31 and stops 6 short of the body's end: 157 - 6 - 31 = 120, and for the
    // short body 57 - 6 - 31 = 20.
    EXPECT_EQ(G::ribbonRect(PillState::locked()), QRectF(31, 2, 120, 24));
    EXPECT_EQ(G::ribbonRect(PillState::blocked()), QRectF(31, 2, 20, 24));
    // The first flag wins over the second: with both set the key shrinks instead of growing.
    EXPECT_EQ(G::keyScale(true, true), 0.96);
    EXPECT_EQ(G::keyScale(false, true), 1.06);
    EXPECT_EQ(G::keyScale(false, false), 1.0);
    EXPECT_DOUBLE_EQ(G::keyArcClearance(1.06), 14 - 11 * 1.06);
    EXPECT_EQ(G::rotation(PillEdge::left), 90);
    EXPECT_EQ(G::glyphOpticalLift(PillEdge::right), QSizeF(-0.25, 0));
}

TEST(PillGeometry, LiftAnchorsAndRevealRules)
{
    // The anchor lies 14 along from the body's start, 25.5 + 14 = 39.5, on the side that faces the
    // screen edge, so the lift grows away from that edge.
    EXPECT_EQ(G::liftAnchor(PillEdge::bottom), QPointF(39.5, 50));
    EXPECT_EQ(G::liftAnchor(PillEdge::top), QPointF(39.5, 6));
    EXPECT_EQ(G::liftAnchor(PillEdge::left), QPointF(6, 39.5));
    EXPECT_EQ(G::liftAnchor(PillEdge::right), QPointF(50, 39.5));

    EXPECT_TRUE(G::showsNotebookEnd(PillState::idle(), false, false));
    // The last flag hides the notebook end even in idle, which shows it otherwise; listening below
    // lacks it while both flags are false.
    EXPECT_FALSE(G::showsNotebookEnd(PillState::idle(), true, true));
    EXPECT_FALSE(G::showsNotebookEnd(PillState::listening(), false, false));
    EXPECT_TRUE(G::showsNotebookEnd(PillState::working(), true, false));
    EXPECT_TRUE(G::showsNotebookEnd(PillState::deaf(), false, false));
    EXPECT_TRUE(G::showsLanguageChip(PillState::blocked(), false));
    EXPECT_FALSE(G::showsSettingsGear(PillState::error(QStringLiteral("e")), false));
    EXPECT_FALSE(G::showsSettingsGear(PillState::idle(), true));
}

TEST(PillGeometry, HitZones)
{
    // The idle body covers x 25.5 to 82.5 and y 22 to 50, the notebook end runs on to 106.5, the
    // chip to 138.5 and the gear to 164.5. A companion's zone counts just when its flag is set.
    // The point (26, 23) is about 18.7 from the arc's centre (39.5, 36), more than the radius of
    // 14, and y 21.5 is half a point above the resting body, which only the lifted one reaches.
    const struct {
        QPointF point;
        bool notebook, language, gear, lifted;
        PillZone expected;
    } rows[] = {
        // Inside the top-left corner square but outside the arc.
        { { 26, 23 }, false, false, false, false, PillZone::none },
        { { 39.5, 36 }, false, false, false, false, PillZone::microphone },
        { { 70, 30 }, false, false, false, false, PillZone::microphone },
        { { 90, 36 }, true, false, false, false, PillZone::notebook },
        { { 90, 36 }, false, false, false, false, PillZone::none },
        { { 120, 36 }, true, true, false, false, PillZone::language },
        { { 150, 36 }, true, true, true, false, PillZone::settings },
        { { 150, 36 }, true, true, false, false, PillZone::none },
        { { 60, 21.5 }, false, false, false, false, PillZone::none },
        { { 60, 21.5 }, false, false, false, true, PillZone::microphone },
        { { 10, 10 }, true, true, true, true, PillZone::none },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(G::hitZone(row.point, PillState::idle(), PillEdge::bottom, row.notebook,
                             row.language, row.gear, row.lifted),
                  row.expected)
            << row.point.x() << "," << row.point.y() << " lifted " << row.lifted;
    }
    EXPECT_TRUE(
        G::contains(QPointF(90, 36), PillState::idle(), PillEdge::bottom, true, false, false));
    EXPECT_FALSE(G::contains(QPointF(26, 23), PillState::idle(), PillEdge::bottom, false));
}

TEST(PillGeometry, PanelFramesAndNearestEdgeInYUpScreenCoordinates)
{
    const QRectF screen(0, 0, 1440, 900);
    const QRectF dockAtBottom(0, 70, 1440, 805);
    const QRectF noDock(0, 0, 1440, 875);
    // The gap of 4 appears at the bottom when the dock hides itself and the visible area reaches
    // the screen's lower end; a visible area starting at 70 gets none, nor does the right edge. At
    // the top, 875 - 56 = 819. On the sides the body is centred on the whole screen, not the
    // visible part: 322 + 232 - 25.5 - 78.5 = 450.
    const struct {
        PillEdge edge;
        QRectF visible;
        bool autoHides;
        QRectF expected;
    } rows[] = {
        { PillEdge::bottom, noDock, true, { 616, 4, 232, 56 } },
        { PillEdge::bottom, noDock, false, { 616, 0, 232, 56 } },
        { PillEdge::bottom, dockAtBottom, true, { 616, 70, 232, 56 } },
        { PillEdge::top, noDock, false, { 616, 819, 232, 56 } },
        { PillEdge::left, noDock, false, { 0, 322, 56, 232 } },
        { PillEdge::right, noDock, true, { 1384, 322, 56, 232 } },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(G::panelFrame(row.edge, screen, row.visible, row.autoHides), row.expected)
            << pillEdgeName(row.edge).toStdString();
    }
    // The extended body is centred on the screen's middle line.
    const QRectF frame = G::panelFrame(PillEdge::bottom, screen, noDock, false);
    EXPECT_EQ(frame.left() + G::pillInsetX + G::liveLength / 2, 720);

    const QRectF square(0, 0, 100, 100);
    // Ties have a fixed order: bottom wins when all four are equally near, and left wins over
    // right in the tall rectangle below.
    EXPECT_EQ(G::nearestEdge(QPointF(50, 50), square), PillEdge::bottom);
    EXPECT_EQ(G::nearestEdge(QPointF(50, 95), square), PillEdge::top);
    EXPECT_EQ(G::nearestEdge(QPointF(50, 150), QRectF(0, 0, 100, 300)), PillEdge::left);
    EXPECT_EQ(G::nearestEdge(QPointF(97, 50), square), PillEdge::right);

    EXPECT_EQ(pillEdgeFromName(u"bottom"), PillEdge::bottom);
    EXPECT_EQ(pillEdgeFromName(u"Bottom"), std::nullopt);
}

#include "Pill/PillPalette.h"

TEST(PillPalette, TokensContrastAndCompositing)
{
    using namespace PillPalette;
    EXPECT_EQ(InkColor::fromHex(0xC43F45), Signal::fault);
    EXPECT_EQ(InkColor::fromHex(0xFF333333), Ink::ink400);
    // 21 is the highest ratio there is, (1 + 0.05) / (0 + 0.05), and the order of the two colours
    // must not matter.
    EXPECT_DOUBLE_EQ(white.contrastRatio(Ink::ink950), 21);
    EXPECT_DOUBLE_EQ(Ink::ink950.contrastRatio(white), 21);
    EXPECT_DOUBLE_EQ(Signal::fault.contrastRatio(Signal::fault), 1);
    const InkColor grey = white.composited(0.52, Ink::ink950);
    EXPECT_TRUE(grey.isNeutral());
    // White at 0.52 over black leaves 0.52 x 1 + 0.48 x 0.
    EXPECT_DOUBLE_EQ(grey.red, 0.52);
    EXPECT_EQ(white.composited(0, Ink::ink700), Ink::ink700);
    EXPECT_EQ(white.composited(1, Ink::ink700), white);
    for (const auto &entry : surfaceRamp)
        EXPECT_TRUE(entry.color.isNeutral()) << entry.name;
    EXPECT_FALSE(Signal::fault.isNeutral());
    // Looked up by position, so a token inserted ahead of this one fails here; the text ladder
    // below is pinned the same way.
    EXPECT_STREQ(allTokens[8].name, "fault");
    EXPECT_EQ(textLadder[2].second, Alpha::textQuiet);
}
