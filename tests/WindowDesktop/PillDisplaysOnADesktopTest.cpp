// The pill's remembered places when displays come and go. Xvfb cannot unplug a display while a
// program runs, so the displays the pill docks on are described to it as Qt would report them
// (connector, maker, model, serial number and frames), and the pill itself stands on the real
// display under openbox.

#include "app/Kit/DesktopSettings.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"
#include "support/PillDesktop.h"
#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Displays described as Qt reports them; the test plugs and unplugs them.
class PluggedDisplays final : public DockDesktop {
public:
    QList<DisplayFacts> displays;
    QList<DockScreen> screens() const override { return dockScreens(displays); }
    DisplayOptions options() const override { return {}; }
};

const DisplayFacts left { u"DP-1"_s, u"Brackwater"_s,       u"Wide 24"_s,
                          u"1001"_s, QRect(0, 0, 640, 800), QRect(0, 0, 640, 800),
                          true };
const DisplayFacts right { u"HDMI-1"_s, u"Brackwater"_s,         u"Wide 27"_s,
                           u"2002"_s,   QRect(640, 0, 640, 800), QRect(640, 0, 640, 800),
                           false };

} // namespace

// The pill is put on the top edge of the left display and then on the left edge of the right one.
// Unplugging the left display leaves the right one's place as it was: the pill goes back to the
// right display's left edge, not to the top edge the left display had.
TEST(PillDisplays, UnpluggingADisplayKeepsTheOthersPlace)
{
    auto displays = std::make_shared<PluggedDisplays>();
    displays->displays = { left, right };
    PillDesktop desktop;
    ASSERT_TRUE(desktop.start({ .desktop = displays }));
    HUDPanelController &hud = *desktop.hud;
    hud.start();
    PillPanel *panel = hud.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));

    // A drop with the panel's centre at `centre` (docking coordinates, y up).
    const auto dropAt = [&](QPointF centre) {
        PillDragController &drag = *hud.drag();
        drag.beginDrag();
        const QSizeF size = panel->dockFrame().size();
        drag.dragged(centre - QPointF(size.width() / 2, size.height() / 2));
        drag.endDrag();
        // The snap runs on the manual clock: it is moved to the snap's end.
        desktop.clock->advance(PillDragController::snapDuration);
        ASSERT_FALSE(drag.isSnapping());
    };
    dropAt(QPointF(320, 780));
    ASSERT_EQ(hud.model()->edge, PillEdge::top);
    dropAt(QPointF(660, 300));
    ASSERT_EQ(hud.model()->edge, PillEdge::left);
    const QRectF onTheRight = panel->dockFrame();
    ASSERT_GE(onTheRight.left(), 640);

    // The left display is unplugged; the displays changed, so the pill goes back to its place.
    displays->displays = { right };
    displays->displays[0].isPrimary = true;
    hud.place();
    EXPECT_EQ(hud.model()->edge, PillEdge::left);
    EXPECT_EQ(panel->dockFrame(), onTheRight);
    EXPECT_EQ(displayIdentifier(displays->displays[0]), displayIdentifier(right))
        << "a display keeps its name whatever else is plugged in";
}

// A "dock.json" written by an earlier version knows each display by its place in the list. The
// pill starts where that file put it, on the right display's left edge; the file is rewritten under
// the displays' own names, so unplugging the left display afterwards keeps the right one's place.
TEST(PillDisplays, PlacesKeptUnderTheDisplaysFormerPlacesCarryOver)
{
    auto displays = std::make_shared<PluggedDisplays>();
    displays->displays = { left, right };
    PillDesktop desktop;
    const QString file = desktop.folder.filePath(DockPlacementStore::fileName);
    {
        QFile stored(file);
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(R"({
  "activeScreenID" : "HDMI-1|Wide 27|2002|1",
  "placements" : {
    "DP-1|Wide 24|1001|0" : { "edge" : "top", "fraction" : 0.25, "screenID" : "DP-1|Wide 24|1001|0" },
    "HDMI-1|Wide 27|2002|1" : { "edge" : "left", "fraction" : 0.75, "screenID" : "HDMI-1|Wide 27|2002|1" }
  },
  "version" : 1
})");
    }
    ASSERT_TRUE(desktop.start({ .framesNewWindows = true, .desktop = displays }));
    HUDPanelController &hud = *desktop.hud;
    hud.start();
    PillPanel *panel = hud.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(hud.model()->edge, PillEdge::left) << "the stored place was forgotten";
    const QRectF onTheRight = panel->dockFrame();
    EXPECT_GE(onTheRight.left(), 640);

    DockPlacementStore store(desktop.folder.path());
    const DockLayout written = store.load();
    EXPECT_EQ(written.activeScreenID(), displayIdentifier(right));
    ASSERT_EQ(written.placements().keys(),
              QStringList({ displayIdentifier(left), displayIdentifier(right) }));
    const auto kept = written.placements();
    EXPECT_EQ(kept.constFind(displayIdentifier(left))->edge, PillEdge::top);
    EXPECT_EQ(kept.constFind(displayIdentifier(right))->fraction(), 0.75);

    // The left display is unplugged: the right one, now first in the list, keeps its place.
    displays->displays = { right };
    displays->displays[0].isPrimary = true;
    hud.place();
    EXPECT_EQ(hud.model()->edge, PillEdge::left);
    EXPECT_EQ(panel->dockFrame(), onTheRight);
}
