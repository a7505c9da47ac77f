/*
 * Drives the overlay that marks where a dragged pill can dock, on a clock that moves when a test
 * advances it. A test resolves a field for a pill position, passes it to begin, update or finish,
 * then reads the panels' models, whose opacities are sampled at the clock's present time. The
 * panels come from prepare, one per display identifier, so it has to run before a model is looked
 * up. Advances within a test add up, and many stop just either side of a deadline, so changing one
 * shifts the checks after it.
 */
#include "PillFixture.h"

#include "app/Pill/DropZoneOverlay.h"

using namespace Quillora;
using namespace Quillora::PillTesting;

namespace {

class OverlayTest : public DockTest {
protected:
    void SetUp() override { overlay.prepare({ laptop, external }); }
    // Centres a 232 by 56 pill on the point: (720, 100) gives x 604 to 836 and y 72 to 128. Small
    // y values are at the bottom of the display.
    DropField fieldAt(QPointF centre) const
    {
        return DropField::resolve(QRectF(centre.x() - 116, centre.y() - 28, 232, 56),
                                  PillState::idle(), { laptop, external }, false, {});
    }
    // The identifier must belong to a prepared display, because the panel is dereferenced
    // unchecked. The reference is good only while that panel exists.
    DropFieldDisplayModel &model(const char *id)
    {
        return *overlay.panel(QString::fromLatin1(id))->model();
    }
    double now() const { return clock->uptime(); }
    bool anyVisible() const
    {
        for (DropFieldPanel *panel : overlay.panels()) {
            if (panel->isVisible())
                return true;
        }
        return false;
    }

    DropZoneOverlayController overlay { clock, compositing, *desktop };
};

} // namespace

TEST_F(OverlayTest, AShortDragShowsNothing)
{
    overlay.begin(fieldAt({ 720, 100 }));
    clock->advance(0.05);
    // The drag ends at 0.05 s, before the panels are due at about 0.06 s. The further second shows
    // that no raise is left pending.
    overlay.finish(fieldAt({ 720, 100 }));
    clock->advance(1);
    EXPECT_FALSE(overlay.isRaised());
    EXPECT_FALSE(anyVisible());
    EXPECT_EQ(model("A").fieldOpacity.at(now()), 0);
}

TEST_F(OverlayTest, ALongerDragRaisesEveryPanelAndFadesThemIn)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "standard");
        options.reduceMotion = reduced;
        const double fadeIn = reduced ? 0.084 : 0.14;
        overlay.begin(fieldAt({ 720, 100 }));
        clock->advance(0.059);
        EXPECT_FALSE(anyVisible());
        clock->advance(0.002);
        ASSERT_TRUE(overlay.isRaised());
        for (DropFieldPanel *panel : overlay.panels()) {
            EXPECT_TRUE(panel->isVisible());
            EXPECT_LT(panel->model()->fieldOpacity.at(now()), 0.1);
        }
        // Brings the total to 0.199 s, just short of 0.06 + 0.14; the next step reaches 0.202 s.
        // With reduced motion the same steps give 0.143 s and 0.146 s around 0.144 s.
        clock->advance(fadeIn - 0.002);
        EXPECT_LT(model("B").fieldOpacity.at(now()), 1);
        clock->advance(0.003);
        EXPECT_EQ(model("A").fieldOpacity.at(now()), 1);
        EXPECT_EQ(model("B").armedOpacity.at(now()), 1);
        // The next pass expects no visible panel at 0.059 s, so this one must be fully gone first.
        overlay.cancel();
        clock->advance(1);
    }
}

TEST_F(OverlayTest, TheArmedSegmentSlidesAlongAnEdgeAndCrossFadesToAnother)
{
    overlay.begin(fieldAt({ 720, 100 }));
    clock->advance(0.3);
    overlay.update(fieldAt({ 800, 100 }));
    EXPECT_FALSE(model("A").crossFade.isRunning(now())) << "sliding along the bottom edge";
    // The pill itself starts at 800 - 116 = 684, so the segment is not simply the pill's
    // rectangle.
    EXPECT_EQ(model("A").display->armed->rect.x(), 709.5);

    overlay.update(fieldAt({ 20, 500 }));
    EXPECT_TRUE(model("A").crossFade.isRunning(now()));
    // During a change of edge the model holds both segments: the old one in outgoing, the new one
    // in display.
    ASSERT_TRUE(model("A").outgoing);
    EXPECT_EQ(model("A").outgoing->edge, PillEdge::bottom);
    EXPECT_EQ(model("A").display->armed->edge, PillEdge::left);
    clock->advance(0.1);
    EXPECT_EQ(model("A").crossFade.at(now()), 1);

    // Onto the other display: both panels change.
    overlay.update(fieldAt({ 2400, 40 }));
    EXPECT_TRUE(model("A").crossFade.isRunning(now()));
    EXPECT_TRUE(model("B").crossFade.isRunning(now()));
    // A fades from a segment to none and B from none to a segment, which is why both run a
    // cross-fade.
    EXPECT_FALSE(model("A").display->armed);
    EXPECT_TRUE(model("B").display->armed);
}

TEST_F(OverlayTest, AfterADropTheArmedSegmentLingersThenEverythingGoes)
{
    overlay.begin(fieldAt({ 720, 100 }));
    clock->advance(0.5);
    overlay.finish(fieldAt({ 720, 100 }));
    // The reference outlives the teardown because the panels are hidden, not destroyed; the last
    // check still reads through it.
    DropFieldDisplayModel &a = model("A");
    clock->advance(0.09);
    EXPECT_EQ(a.armedOpacity.at(now()), 1) << "held until 0.09 s";
    EXPECT_GT(a.fieldOpacity.at(now()), 0);
    clock->advance(0.03);
    EXPECT_EQ(a.fieldOpacity.at(now()), 0) << "scrim and rails gone after 0.12 s";
    EXPECT_LT(a.armedOpacity.at(now()), 1);
    // Now 0.19 s after the drop, midway through the segment's fade from 0.09 s to 0.29 s.
    clock->advance(0.07);
    EXPECT_GT(a.armedOpacity.at(now()), 0);
    EXPECT_LT(a.armedOpacity.at(now()), 1);
    clock->advance(0.1);
    EXPECT_EQ(a.armedOpacity.at(now()), 0) << "gone at 0.29 s";
    EXPECT_TRUE(anyVisible());
    clock->advance(0.019);
    EXPECT_TRUE(anyVisible());
    clock->advance(0.002);
    EXPECT_FALSE(anyVisible()) << "ordered out at 0.31 s";
    EXPECT_FALSE(a.field);
}

TEST_F(OverlayTest, ANewDragSoonAfterADropKeepsThePanels)
{
    overlay.begin(fieldAt({ 720, 100 }));
    clock->advance(0.5);
    overlay.finish(fieldAt({ 720, 100 }));
    clock->advance(0.2);
    overlay.begin(fieldAt({ 720, 100 }));
    EXPECT_FALSE(overlay.isTearingDown());
    // Now 0.4 s after the drop, past the 0.31 s at which the first teardown would have hidden the
    // panels.
    clock->advance(0.2);
    EXPECT_TRUE(overlay.isRaised());
    EXPECT_TRUE(anyVisible());
    EXPECT_EQ(model("A").fieldOpacity.at(now()), 1);
}

TEST_F(OverlayTest, DisplaysComeAndGoWithPrepare)
{
    overlay.begin(fieldAt({ 720, 100 }));
    clock->advance(0.1);
    const DockScreen third { QStringLiteral("C"), QRectF(-1280, 0, 1280, 1024),
                             QRectF(-1280, 0, 1280, 1024) };
    overlay.prepare({ laptop, third });
    EXPECT_EQ(overlay.panels().size(), 2);
    EXPECT_FALSE(overlay.panel(QStringLiteral("B")));
    ASSERT_TRUE(overlay.panel(QStringLiteral("C")));
    EXPECT_TRUE(overlay.panel(QStringLiteral("C"))->isVisible()) << "shown at once while raised";
    // The attribute stops mouse events inside Qt, while the window flag asks the window system to
    // pass input through.
    EXPECT_TRUE(
        overlay.panel(QStringLiteral("C"))->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(
        overlay.panel(QStringLiteral("C"))->windowFlags().testFlag(Qt::WindowTransparentForInput));

    // Two displays with one identifier share a panel, and a field naming both is harmless.
    DockScreen twin = external;
    twin.id = laptop.id;
    overlay.prepare({ laptop, twin });
    EXPECT_EQ(overlay.panels().size(), 1);
    // fieldAt would resolve against the external display under its own identifier, so the field is
    // built here with the twin.
    overlay.update(DropField::resolve(QRectF(2000, 0, 232, 56), PillState::idle(), { laptop, twin },
                                      false, {}));
    EXPECT_TRUE(model("A").display->armed);
    overlay.prepare({});
    EXPECT_TRUE(overlay.panels().isEmpty());
}

// Without a compositor the transparent parts of a window show black: each panel is shaped to
// its rails and armed segment, draws them opaque (no scrim over the display), shows them at once
// and takes the field away at once on a drop, the armed segment after its hold.
TEST_F(OverlayTest, WithoutACompositorThePanelsAreShapedToTheirSeamsAndOpaque)
{
    compositing.setActive(false);
    overlay.begin(fieldAt({ 720, 100 }));
    // Only about a millisecond after the raise, when a fading panel would still be below 0.1
    // opacity.
    clock->advance(0.061);
    ASSERT_TRUE(overlay.isRaised());
    for (DropFieldPanel *panel : overlay.panels()) {
        SCOPED_TRACE(panel->model()->screenID.toStdString());
        const QRegion shape = panel->mask();
        EXPECT_EQ(shape, DropFieldPanel::opaqueShape(*panel->model(), now()))
            << "the whole field from the first frame";
        // Two empty regions would also compare equal, so the shape must be shown to have several
        // parts.
        ASSERT_GT(shape.rectCount(), 1);
        EXPECT_FALSE(shape.contains(panel->rect().center())) << "no scrim";
        QImage drawn(panel->size(), QImage::Format_ARGB32_Premultiplied);
        // A pixel the panel leaves unpainted keeps alpha 0 and fails the check below.
        drawn.fill(Qt::transparent);
        // A shaped widget renders from the corner of its shape.
        panel->render(&drawn, shape.boundingRect().intersected(panel->rect()).topLeft(), QRegion(),
                      QWidget::DrawChildren);
        int seen = 0;
        // Clipping to the panel keeps the pixel reads inside the image.
        for (const QRect &rect : shape.intersected(panel->rect())) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x, ++seen)
                    ASSERT_EQ(qAlpha(drawn.pixel(x, y)), 255) << x << "," << y;
            }
        }
        // Without this, a shape wholly outside the panel would pass with no pixel examined.
        EXPECT_GT(seen, 0);
    }
    // Copied before finish, which reshapes the panel without the clock moving.
    const QRegion armedShape = overlay.panel(QStringLiteral("A"))->mask();
    overlay.finish(fieldAt({ 720, 100 }));
    const QRegion held = overlay.panel(QStringLiteral("A"))->mask();
    EXPECT_LT(held.rectCount(), armedShape.rectCount()) << "the rails go at once";
    EXPECT_FALSE(held.isEmpty()) << "the armed segment holds where the pill landed";

    // With a compositor the same panels are whole and translucent.
    overlay.cancel();
    clock->advance(1);
    compositing.setActive(true);
    overlay.begin(fieldAt({ 720, 100 }));
    clock->advance(0.061);
    for (DropFieldPanel *panel : overlay.panels())
        EXPECT_TRUE(panel->mask().isEmpty());

    // The compositor stops during the drag: the panels are shaped and opaque at once.
    compositing.setActive(false);
    // The clock has not advanced since the change, so the panels must react to the change itself
    // and not to a later frame.
    for (DropFieldPanel *panel : overlay.panels()) {
        SCOPED_TRACE(panel->model()->screenID.toStdString());
        EXPECT_EQ(panel->mask(), DropFieldPanel::opaqueShape(*panel->model(), now()));
        EXPECT_GT(panel->mask().rectCount(), 1);
    }
}
