/*
 * Checks where a dock panel sits on a display and how the chosen places are remembered. The first
 * tests turn an edge and a fraction into a panel frame, then turn a drop point back into an edge,
 * fraction and display. The layout tests build on this: a layout keeps one placement per display
 * name plus the display used last, and picks a display from those connected. The store tests send
 * layouts through a JSON file in a temporary folder, including files that are damaged or carry a
 * higher version. The expected numbers are in coordinates where y grows upwards, so a larger y is
 * nearer the top.
 */
#include "DockScreens.h"

#include "Pill/DockPlacement.h"

#include "Base/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using PillTesting::laptop;

// The same size as the laptop display, but its visible frame reaches y 0, so nothing is reserved
// at the bottom. It is not primary either, which the fallback test for the starting display relies
// on.
const DockScreen noDock { QStringLiteral("B"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875),
                          false };

} // namespace

TEST(DockPlacement, FractionIsAlwaysClampedAndFinite)
{
    // Finite values are clamped to 0..1, while NaN and infinity become the middle, 0.5. Infinity
    // is therefore not treated as a very large number, which would have given 1.
    const struct {
        double in, out;
    } rows[] = { { 1.7, 1 },
                 { -0.2, 0 },
                 { std::numeric_limits<double>::quiet_NaN(), 0.5 },
                 { std::numeric_limits<double>::infinity(), 0.5 },
                 { 0.3, 0.3 } };
    for (const auto &row : rows) {
        DockPlacement placement(PillEdge::top, row.in, QStringLiteral("A"));
        EXPECT_EQ(placement.fraction(), row.out) << row.in;
        // Setting 0.4 first proves that the setter does the work itself: without it, a setter that
        // ignored its argument would still show the constructor's value.
        placement.setFraction(0.4);
        placement.setFraction(row.in);
        EXPECT_EQ(placement.fraction(), row.out) << row.in;
    }
}

TEST(DockPlacement, FramesOnSeveralLayouts)
{
    const auto pill = DockPanelSize::pill();
    // Only 200 wide, less than the panel's 232, so along the bottom there is no room to travel and
    // the fraction cannot move the panel.
    const DockScreen narrow { QStringLiteral("N"), QRectF(2000, 0, 200, 300),
                              QRectF(2000, 0, 200, 300), false };
    // Along the bottom of the laptop, 0.5 of the spare 1440 - 232 = 1208 gives x 604. On the side
    // edges fraction 0 is the top: y = 875 - 232 = 643. With auto-hiding on, the panel stands 4
    // away from a bottom, left or right edge where the visible frame meets the display's own edge.
    // The laptop's bottom already has 70 reserved, and its top 25, so the panel does not shift
    // there.
    const struct {
        DockScreen screen;
        PillEdge edge;
        double fraction;
        bool autoHides;
        QRectF expected;
    } rows[] = {
        { laptop, PillEdge::bottom, 0.5, false, { 604, 70, 232, 56 } },
        { laptop, PillEdge::bottom, 0.5, true, { 604, 70, 232, 56 } },
        { noDock, PillEdge::bottom, 0.5, true, { 604, 4, 232, 56 } },
        { noDock, PillEdge::bottom, 0.5, false, { 604, 0, 232, 56 } },
        { laptop, PillEdge::right, 0, false, { 1384, 643, 56, 232 } },
        { laptop, PillEdge::right, 0, true, { 1380, 643, 56, 232 } },
        { laptop, PillEdge::top, 1, true, { 1208, 819, 232, 56 } },
        { laptop, PillEdge::left, 1, true, { 4, 70, 56, 232 } },
        { narrow, PillEdge::bottom, 0.7, false, { 2000, 0, 232, 56 } },
    };
    for (const auto &row : rows) {
        const DockPlacement placement(row.edge, row.fraction, row.screen.id);
        EXPECT_EQ(placement.frame(row.screen, pill, row.autoHides), row.expected)
            << pillEdgeName(row.edge).toStdString() << " " << row.fraction;
    }
    // The frame and the fraction are inverses where the panel has room to travel.
    for (const PillEdge edge : allPillEdges) {
        // On the bottom edge the centre is at 0.3 * 1208 + 116 = 478.4, and (478.4 - 116) / 1208
        // gives 0.3 again. The side edges travel 805 - 232 = 573, counted downwards. The tolerance
        // absorbs floating-point rounding.
        const DockPlacement placement(edge, 0.3, laptop.id);
        const QPointF centre = placement.frame(laptop, pill, false).center();
        EXPECT_NEAR(DockPlacement::fractionForCentre(centre, edge, laptop, pill), 0.3, 1e-12);
    }
    // The spare length is 200 - 232, which is negative, so no fraction can be derived from the
    // point and the middle is used.
    EXPECT_EQ(DockPlacement::resolve(QPointF(2100, 10), narrow, pill).fraction(), 0.5);
}

TEST(DockPlacement, DropsResolveToTheNearestEdgeAndScreen)
{
    const auto pill = DockPanelSize::pill();
    // The point is 20 from the left and 40 from the top of the full frame, so left wins. Measured
    // to the visible frame, the top would be nearer, at 15. The highest centre a side panel can
    // have is 875 - 116 = 759, so 860 clamps to fraction 0.
    const auto corner = DockPlacement::resolve(QPointF(20, 860), laptop, pill);
    EXPECT_EQ(corner.edge, PillEdge::left);
    EXPECT_EQ(corner.fraction(), 0);
    EXPECT_EQ(corner.screenID, QStringLiteral("A"));

    // Two displays side by side with a gap between them.
    const DockScreen left { QStringLiteral("L"), QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 800),
                            true };
    const DockScreen right { QStringLiteral("R"), QRectF(1100, 0, 1000, 800),
                             QRectF(1100, 0, 1000, 800), false };
    const QList<DockScreen> both { left, right };
    // Points in the gap go to the nearer display: 1090 is 10 from the right one and 90 from the
    // left. At 1050 both are 50 away and the left one, first in the list and primary, is taken.
    // The edges at 1000 and 1100 belong to their own displays.
    EXPECT_EQ(DockScreen::screenContaining(QPointF(1090, 400), both)->id, QStringLiteral("R"));
    EXPECT_EQ(DockScreen::screenContaining(QPointF(1050, 400), both)->id, QStringLiteral("L"));
    EXPECT_EQ(DockScreen::screenContaining(QPointF(1000, 400), both)->id, QStringLiteral("L"));
    EXPECT_EQ(DockScreen::screenContaining(QPointF(1100, 400), both)->id, QStringLiteral("R"));
    EXPECT_FALSE(DockScreen::screenContaining(QPointF(0, 0), {}));
}

TEST(DockLayout, StartScreenRecordAndForget)
{
    DockLayout layout;
    EXPECT_FALSE(layout.resolved({}));
    const DockScreen secondary { QStringLiteral("S"), QRectF(1440, 0, 800, 600),
                                 QRectF(1440, 0, 800, 600), false };
    // With nothing recorded, the primary display is chosen even when it is listed second. When no
    // display is primary, the first in the list is used.
    EXPECT_EQ(layout.resolved({ secondary, laptop })->first.id, QStringLiteral("A"));
    EXPECT_EQ(layout.resolved({ secondary, noDock })->first.id, QStringLiteral("S"));
    EXPECT_EQ(layout.resolved({ laptop })->second, DockPlacement::defaultFor(QStringLiteral("A")));

    // Recording also makes that display the active one, so the order of these two calls matters:
    // the second leaves "S" active, ahead of the primary, while the placement for "A" is kept.
    layout.record(DockPlacement(PillEdge::left, 0.2, QStringLiteral("A")));
    layout.record(DockPlacement(PillEdge::top, 0.9, QStringLiteral("S")));
    EXPECT_EQ(layout.activeScreenID(), QStringLiteral("S"));
    EXPECT_EQ(layout.placements().size(), 2);
    EXPECT_EQ(layout.resolved({ laptop, secondary })->first.id, QStringLiteral("S"));
    // The active display is away: the primary, with its remembered placement.
    EXPECT_EQ(layout.resolved({ laptop })->second.edge, PillEdge::left);
    // Forgetting the active display clears the active name as well, so it cannot point at a
    // placement that is gone. Forgetting an unknown name changes nothing.
    layout.forget(QStringLiteral("S"));
    EXPECT_TRUE(layout.activeScreenID().isEmpty());
    layout.forget(QStringLiteral("nobody"));
    EXPECT_EQ(layout.placements().size(), 1);

    // An entry whose key differs from the display named in its placement is dropped on
    // construction.
    const DockLayout mismatched(
        { { QStringLiteral("X"), DockPlacement(PillEdge::top, 0.1, QStringLiteral("Y")) } }, {});
    EXPECT_TRUE(mismatched.placements().isEmpty());
}

// Placements an earlier version kept under a display's former name (its place in the list) go to
// the display's name once; a placement kept under the new name already wins, and the display used
// last follows its placement.
TEST(DockLayout, FormerNamesAreCarriedOverOnce)
{
    const QString wide = QStringLiteral("DP-1|Brackwater|Wide 24|1001");
    const QString tall = QStringLiteral("HDMI-1|Brackwater|Tall 27|2002");
    const QList<DockScreen> screens {
        { wide, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600), true,
          QStringLiteral("DP-1|Wide 24|1001|0") },
        { tall, QRectF(800, 0, 600, 800), QRectF(800, 0, 600, 800), false,
          QStringLiteral("HDMI-1|Tall 27|2002|1") },
    };
    // Uses one name for both the key and the placement, since a layout drops entries where the two
    // disagree.
    const auto placement = [](PillEdge edge, double fraction, const QString &id) {
        return std::make_pair(id, DockPlacement(edge, fraction, id));
    };
    struct Case {
        const char *name;
        QMap<QString, DockPlacement> stored;
        QString active;
        QMap<QString, DockPlacement> carried;
        QString activeAfter;
    };
    const QString gone = QStringLiteral("DP-2|Old|7|2");
    const QList<Case> cases {
        { "both displays at their former places",
          QMap<QString, DockPlacement>(
              { placement(PillEdge::top, 0.25, u"DP-1|Wide 24|1001|0"_s),
                placement(PillEdge::left, 0.75, u"HDMI-1|Tall 27|2002|1"_s) }),
          u"HDMI-1|Tall 27|2002|1"_s,
          QMap<QString, DockPlacement>(
              { placement(PillEdge::top, 0.25, wide), placement(PillEdge::left, 0.75, tall) }),
          tall },
        { "a placement under the new name wins",
          QMap<QString, DockPlacement>({ placement(PillEdge::top, 0.25, u"DP-1|Wide 24|1001|0"_s),
                                         placement(PillEdge::right, 0.5, wide) }),
          wide, QMap<QString, DockPlacement>({ placement(PillEdge::right, 0.5, wide) }), wide },
        { "a display that is away keeps its former name, for when it comes back",
          QMap<QString, DockPlacement>({ placement(PillEdge::top, 0.25, gone) }), gone,
          QMap<QString, DockPlacement>({ placement(PillEdge::top, 0.25, gone) }), gone },
        { "another place in the list is another display",
          QMap<QString, DockPlacement>(
              { placement(PillEdge::top, 0.25, u"DP-1|Wide 24|1001|1"_s) }),
          QString(),
          QMap<QString, DockPlacement>(
              { placement(PillEdge::top, 0.25, u"DP-1|Wide 24|1001|1"_s) }),
          QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DockLayout layout(c.stored, c.active);
        // The return value must say whether the placements changed. In the second case that is
        // true although nothing is renamed: the entry under the former name is simply dropped.
        const bool moved = c.carried != c.stored;
        EXPECT_EQ(layout.carryOverFormerIDs(screens), moved);
        EXPECT_EQ(layout.placements(), c.carried);
        EXPECT_EQ(layout.activeScreenID(), c.activeAfter);
        EXPECT_FALSE(layout.carryOverFormerIDs(screens)) << "carried over a second time";
        EXPECT_EQ(layout.placements(), c.carried);
    }
}

class DockStoreTest : public ::testing::Test {
protected:
    // Writes the file without going through the store, so a test can plant contents that saving a
    // layout would not produce.
    void write(const char *json) { Files::writeAtomically(store.filePath(), QByteArray(json)); }
    QByteArray read() const
    {
        // An expectation rather than an assertion, because a fatal assertion can only be used in a
        // function that returns void.
        QFile file(store.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Must be declared before the store, whose initializer reads this folder's path. Each test
    // gets a fixture, and so a folder, of its own.
    QTemporaryDir dir;
    DockPlacementStore store { dir.path() + QStringLiteral("/Quillora") };
};

TEST_F(DockStoreTest, RoundTripWritesVersionActiveDisplayAndSortedKeys)
{
    // Nothing has been written yet: an absent file loads as an empty layout.
    EXPECT_EQ(store.load(), DockLayout());
    DockLayout layout;
    layout.record(DockPlacement(PillEdge::right, 0.25, QStringLiteral("Dell U2720Q #1")));
    ASSERT_TRUE(store.save(layout));
    const QByteArray bytes = read();
    EXPECT_TRUE(bytes.contains("\"version\": 1"));
    EXPECT_LT(bytes.indexOf("activeScreenID"), bytes.indexOf("placements"));
    EXPECT_LT(bytes.indexOf("placements"), bytes.indexOf("version"));
    // A second store on the same folder shows that the layout comes from the file and not from the
    // first store's memory.
    DockPlacementStore again(dir.path() + QStringLiteral("/Quillora"));
    EXPECT_EQ(again.load(), layout);
}

TEST_F(DockStoreTest, LenientFieldsStrictShape)
{
    // A missing version is accepted. An edge that is absent or not spelled exactly falls back to
    // bottom, an absent fraction to 0.5, and 3 is clamped to 1. An entry is dropped when its
    // display name is absent or differs from its key, or when its fraction is not a number.
    // Version 2 yields no placements at all.
    const struct {
        const char *json;
        int placements;
        PillEdge edge;
        double fraction;
    } rows[] = {
        { R"({"placements":{"A":{"screenID":"A","edge":"Left","fraction":3}}})", 1,
          PillEdge::bottom, 1 },
        { R"({"version":1,"placements":{"A":{"screenID":"A"}}})", 1, PillEdge::bottom, 0.5 },
        { R"({"version":1,"placements":{"B":{"screenID":"A","edge":"top"}}})", 0, {}, 0 },
        { R"({"version":1,"placements":{"A":{"edge":"top"}}})", 0, {}, 0 },
        { R"({"version":1,"placements":{"A":{"screenID":"A","fraction":"x"}}})", 0, {}, 0 },
        { R"({"version":2,"placements":{"A":{"screenID":"A","edge":"top"}}})", 0, {}, 0 },
    };
    for (const auto &row : rows) {
        write(row.json);
        const DockLayout layout = store.load();
        ASSERT_EQ(layout.placements().size(), row.placements) << row.json;
        // Rows that expect no placement have nothing to compare, and first() must not be called on
        // an empty map.
        if (row.placements) {
            EXPECT_EQ(layout.placements().first().edge, row.edge) << row.json;
            EXPECT_EQ(layout.placements().first().fraction(), row.fraction) << row.json;
        }
    }
}

TEST_F(DockStoreTest, ANewerFileIsNotOverwrittenByTheNextDrag)
{
    const char *newer = R"({"version":2,"layouts":{"whatever":true}})";
    write(newer);
    DockLayout layout = store.load();
    EXPECT_EQ(layout, DockLayout());
    layout.record(DockPlacement(PillEdge::top, 0.5, QStringLiteral("A")));
    // The refusal is reported through the return value, and the file keeps its exact bytes, so
    // what the higher version stored is not lost.
    EXPECT_FALSE(store.save(layout));
    EXPECT_EQ(read(), QByteArray(newer));
}

TEST_F(DockStoreTest, AnUnreadableFileIsKeptAsideBeforeTheNextSave)
{
    write("{ not json");
    DockLayout layout = store.load();
    layout.record(DockPlacement(PillEdge::top, 0.5, QStringLiteral("A")));
    EXPECT_TRUE(store.save(layout));
    // The save succeeds here, unlike with a higher version, because the damaged bytes are first
    // kept beside the file under an added suffix.
    QFile aside(store.filePath() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}
