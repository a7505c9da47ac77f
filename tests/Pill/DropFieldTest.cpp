/*
 * Checks what is drawn on the displays while the pill is dragged, along with the pill's easing
 * curve and its language menu. A drop field is resolved from the dragged panel's rectangle, the
 * pill's state and the list of displays. Each display gets four thin rails, and the one the panel
 * would land on also gets an armed segment showing the edge and the stretch its body will take.
 * The menu tests derive the chip's text, the list of items and the chosen output from one set of
 * languages.
 */
#include "DockScreens.h"

#include "Pill/DropField.h"
#include "Pill/LanguageMenu.h"
#include "Pill/PillMotion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quillora;

namespace {

using PillTesting::external;
using PillTesting::laptop;

// A panel of the pill's size whose centre is `c`.
QRectF panelAt(QPointF c)
{
    // Half of 232 by 56 is subtracted, so the centre (720, 100) gives a rectangle starting at
    // (604, 72). The shape stays horizontal even for drops at a side edge, where the tests still
    // give their expectations in terms of the centre.
    return QRectF(c.x() - 116, c.y() - 28, 232, 56);
}

// Compares with a tolerance because the segment positions are computed back from a fraction, which
// leaves rounding errors.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST(DropField, OpacitiesFollowTheAppearanceWithContrastWinning)
{
    // The two flags are reduced transparency and increased contrast, in that order. Either one
    // raises the rails to 0.28 and the rule to 1.0, but only contrast raises the scrim from 0.34
    // to 0.5, so the row with both equals the row with contrast alone.
    const struct {
        const char *name;
        DropFieldAppearance appearance;
        double scrim, rest, host, rule;
    } rows[] = {
        { "standard", { false, false }, 0.34, 0.18, 0.22, 0.85 },
        { "reduce transparency", { true, false }, 0.34, 0.28, 0.28, 1.0 },
        { "increase contrast", { false, true }, 0.5, 0.28, 0.28, 1.0 },
        { "both", { true, true }, 0.5, 0.28, 0.28, 1.0 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The empty list shows that the opacities depend on the appearance alone and are filled in
        // even with no display to draw on.
        for (const QList<DockScreen> &screens : { QList<DockScreen> {}, QList { laptop } }) {
            const DropField field = DropField::resolve(panelAt({ 720, 100 }), PillState::idle(),
                                                       screens, false, row.appearance);
            EXPECT_EQ(field.scrimAlpha, row.scrim);
            EXPECT_EQ(field.railRestAlpha, row.rest);
            EXPECT_EQ(field.railArmedHostAlpha, row.host);
            EXPECT_EQ(field.armedRuleAlpha, row.rule);
        }
    }
}

TEST(DropField, RailsLieInsideTheVisibleFrameWithoutOverlappingCorners)
{
    // The horizontal rails take the full width and own the corners. The side rails start 2 above
    // the bottom one, at y 72, and are 805 - 2 * 2 = 801 long, so no translucent area is painted
    // twice.
    const auto rails = DropField::rails(laptop, PillEdge::left);
    expectRect(rails[0].rect, QRectF(0, 70, 1440, 2));
    expectRect(rails[1].rect, QRectF(0, 873, 1440, 2));
    expectRect(rails[2].rect, QRectF(0, 72, 2, 801));
    expectRect(rails[3].rect, QRectF(1438, 72, 2, 801));
    // The positions in the result are fixed: the checks above and below index the rails in this
    // order.
    const PillEdge order[] = { PillEdge::bottom, PillEdge::top, PillEdge::left, PillEdge::right };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rails[i].edge, order[i]);
        EXPECT_EQ(rails[i].isArmedHost, order[i] == PillEdge::left);
    }
    for (const auto &rail : DropField::rails(laptop, std::nullopt))
        EXPECT_FALSE(rail.isArmedHost);
    // A visible frame thinner than two rails gives the side rails no length, never a negative one.
    const DockScreen sliver { QStringLiteral("S"), QRectF(0, 0, 100, 3), QRectF(0, 0, 100, 3) };
    // Index 2 is the left rail: 3 - 2 * 2 would be -1, and it is held at 0.
    EXPECT_EQ(DropField::rails(sliver, std::nullopt)[2].rect.height(), 0);
}

TEST(DropField, TheArmedSegmentLiesWhereTheBodyWillLand)
{
    // The segment starts 25.5 in from the panel's leading end, which is the left end on horizontal
    // edges and the top on side edges. Idle and blocked bodies are 57 long; listening, working and
    // error bodies are 157. For the left row the panel's top is 500 + 116 = 616, so the segment
    // runs from 590.5 down to 533.5. In the right row the centre is at 759, the highest possible,
    // which gives fraction 0.
    const struct {
        const char *name;
        QPointF centre;
        PillState state;
        PillEdge edge;
        double fraction;
        QRectF segment;
    } rows[] = {
        { "bottom, idle",
          { 720, 100 },
          PillState::idle(),
          PillEdge::bottom,
          0.5,
          { 629.5, 70, 57, 2 } },
        { "bottom, listening",
          { 720, 100 },
          PillState::listening(),
          PillEdge::bottom,
          0.5,
          { 629.5, 70, 157, 2 } },
        { "bottom, error counts as extended",
          { 720, 100 },
          PillState::error(QStringLiteral("x")),
          PillEdge::bottom,
          0.5,
          { 629.5, 70, 157, 2 } },
        { "bottom, blocked is short",
          { 720, 100 },
          PillState::blocked(),
          PillEdge::bottom,
          0.5,
          { 629.5, 70, 57, 2 } },
        { "left, idle",
          { 30, 500 },
          PillState::idle(),
          PillEdge::left,
          (875.0 - 116 - 500) / 573,
          { 0, 533.5, 2, 57 } },
        { "top",
          { 200, 880 },
          PillState::working(),
          PillEdge::top,
          (200.0 - 116) / 1208,
          { 84 + 25.5, 873, 157, 2 } },
        { "right",
          { 1430, 759 },
          PillState::idle(),
          PillEdge::right,
          0,
          { 1438, 875 - 25.5 - 57, 2, 57 } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const DropField field = DropField::resolve(panelAt(row.centre), row.state, { laptop },
                                                   false, DropFieldAppearance::standard());
        // Has to stop the test on failure, since the lines below dereference the optional result.
        ASSERT_TRUE(field.armed());
        EXPECT_EQ(field.armed()->screenID, QStringLiteral("A"));
        EXPECT_EQ(field.armed()->edge, row.edge);
        EXPECT_EQ(field.armed()->placement.edge, row.edge);
        EXPECT_NEAR(field.armed()->placement.fraction(), row.fraction, 1e-9);
        expectRect(field.armed()->rect, row.segment);
        // The auto-hiding dock moves the panel across the edge only.
        EXPECT_EQ(DropField::resolve(panelAt(row.centre), row.state, { laptop }, true, {}), field);
    }
}

TEST(DropField, OnlyTheTargetDisplayIsArmed)
{
    // The last point lies outside both displays: it is 5000 - 3360 = 1640 past the right edge of
    // "B" and 3560 past that of "A", so "B" is armed.
    const struct {
        const char *name;
        QPointF centre;
        QString target;
    } rows[] = {
        { "on the first", { 720, 100 }, QStringLiteral("A") },
        { "on the second", { 2400, 40 }, QStringLiteral("B") },
        { "off every display, nearest wins", { 5000, 500 }, QStringLiteral("B") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const DropField field = DropField::resolve(panelAt(row.centre), PillState::idle(),
                                                   { laptop, external }, false, {});
        ASSERT_EQ(field.displays.size(), 2);
        EXPECT_EQ(field.displays[0].screenID, QStringLiteral("A"));
        EXPECT_EQ(field.displays[1].frame, external.frame);
        for (const auto &display : field.displays) {
            const bool isTarget = display.screenID == row.target;
            EXPECT_EQ(display.armed.has_value(), isTarget);
            // Counting the marked rails ties the two signs of a target together: a display with an
            // armed segment has exactly one host rail, and the other display has none.
            int hosts = 0;
            for (const auto &rail : display.rails)
                hosts += rail.isArmedHost ? 1 : 0;
            EXPECT_EQ(hosts, isTarget ? 1 : 0);
        }
        EXPECT_EQ(field.armed()->screenID, row.target);
    }
    // With no displays there is nothing to arm, so callers must expect an empty optional here.
    const DropField empty = DropField::resolve(panelAt({ 0, 0 }), PillState::idle(), {}, false, {});
    EXPECT_TRUE(empty.displays.isEmpty());
    EXPECT_FALSE(empty.armed());
}

TEST(DropField, TwoDisplaysWithOneIdentifierShowOneSegment)
{
    // Both displays now carry the name "A", but the panel's centre at x 2400 is only inside the
    // second. Arming by comparing names would light both, so the choice has to follow the display
    // itself.
    DockScreen twin = external;
    twin.id = laptop.id;
    const DropField field
        = DropField::resolve(panelAt({ 2400, 40 }), PillState::idle(), { laptop, twin }, false, {});
    ASSERT_EQ(field.displays.size(), 2);
    EXPECT_FALSE(field.displays[0].armed);
    ASSERT_TRUE(field.displays[1].armed) << "the display under the pointer is the one armed";
}

TEST(PillMotion, TheSettleCurveEasesOut)
{
    // Progress outside 0..1 is held at the ends, and NaN counts as the start, so a bad time cannot
    // push the pill past its target.
    EXPECT_EQ(PillMotion::settle(0), 0);
    EXPECT_EQ(PillMotion::settle(1), 1);
    EXPECT_EQ(PillMotion::settle(-0.2), 0);
    EXPECT_EQ(PillMotion::settle(1.5), 1);
    EXPECT_EQ(PillMotion::settle(std::nan("")), 0);
    // Easing out means that more than half the way is covered at half the time.
    EXPECT_GT(PillMotion::settle(0.5), 0.5);
    EXPECT_LT(PillMotion::settle(0.5), 1);
    // Sampling in steps of 0.01 checks that the curve never runs backwards; equal neighbours are
    // allowed.
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
        const double value = PillMotion::settle(i / 100.0);
        EXPECT_GE(value, previous) << i;
        previous = value;
    }
    // The flag shortens a duration to 0.6 of its length: 0.2 * 0.6 = 0.12.
    EXPECT_DOUBLE_EQ(PillMotion::duration(0.2, true), 0.12);
    EXPECT_DOUBLE_EQ(PillMotion::duration(0.2, false), 0.2);
}

TEST(LanguageMenu, TheChipShowsTheOutputOnlyWhenItDiffers)
{
    const SpokenLanguage en(QStringLiteral("en-US"));
    const SpokenLanguage de(QStringLiteral("de-DE"));
    const SpokenLanguage fr(QStringLiteral("fr-FR"));
    // An output that differs from the selection replaces it on the chip, marked with an arrow.
    // With automatic selection there is no spoken language to equal, so a set output is shown even
    // when it is among the candidates.
    const struct {
        const char *name;
        std::optional<SpokenLanguage> selection, output;
        QString chip;
    } rows[] = {
        { "auto", std::nullopt, std::nullopt, QStringLiteral("AUTO") },
        { "pinned", de, std::nullopt, QStringLiteral("DE") },
        { "output equal to spoken", de, de, QStringLiteral("DE") },
        { "output differs", de, fr, QStringLiteral("→FR") },
        { "auto with output", std::nullopt, en, QStringLiteral("→EN") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PillLanguages languages;
        languages.selection = row.selection;
        languages.output = row.output;
        languages.candidates = { en, de };
        EXPECT_EQ(LanguageMenu::chip(languages), row.chip);
    }
}

TEST(LanguageMenu, ItemsOfferAutoThePinnableAndTheWritable)
{
    const SpokenLanguage en(QStringLiteral("en-US"));
    const SpokenLanguage de(QStringLiteral("de-DE"));
    PillLanguages languages;
    languages.selection = de;
    languages.candidates = { en, de };
    languages.pinnable = { en, de };
    // French can be written but not pinned, so it must appear only in the lower part of the menu.
    languages.writable = { en, de, SpokenLanguage(QStringLiteral("fr")) };
    languages.autoLanguage = en;
    const auto items = LanguageMenu::items(languages);
    using Kind = LanguageMenuItem::Kind;
    // The terms follow the menu from top to bottom: auto, a separator, two pinnable languages, one
    // entry before the heading, the heading, "Same as spoken" and three writable languages. The
    // test stops here on a mismatch because the checks below index up to 9.
    ASSERT_EQ(items.size(), 1 + 1 + 2 + 1 + 1 + 1 + 3);
    EXPECT_EQ(items[0].kind, Kind::pickAuto);
    // Only the beginning of the title is compared, leaving what follows the dash open.
    EXPECT_TRUE(items[0].title.startsWith(QStringLiteral("Auto — ")));
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[1].kind, Kind::separator);
    EXPECT_EQ(items[2].identifier, QStringLiteral("en-US"));
    EXPECT_FALSE(items[2].checked);
    EXPECT_TRUE(items[3].checked) << "the pinned language";
    EXPECT_EQ(items[5].title, QStringLiteral("Write in"));
    // The heading is an item of the list too, and is disabled so that it cannot be picked.
    EXPECT_FALSE(items[5].enabled);
    EXPECT_EQ(items[6].title, QStringLiteral("Same as spoken"));
    EXPECT_TRUE(items[6].checked) << "no output set";
    EXPECT_EQ(items[9].identifier, QStringLiteral("fr"));

    // Turns a picked identifier back into an output language, accepting it only if it is writable.
    // An empty identifier gives no output, the same state in which "Same as spoken" is ticked.
    EXPECT_EQ(LanguageMenu::outputFor(QStringLiteral("fr"), languages),
              SpokenLanguage(QStringLiteral("fr")));
    EXPECT_EQ(LanguageMenu::outputFor(QString(), languages), std::nullopt);
    EXPECT_EQ(LanguageMenu::outputFor(QStringLiteral("ja"), languages), std::nullopt)
        << "a language not offered picks nothing";
}
