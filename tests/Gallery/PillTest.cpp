/*
 * Renders the pill, its stage, the drop field and the notice slab into images under each look,
 * saves them as named pictures and checks chosen pixels against inks blended over the ground
 * colour. Other tests check window behaviour, input region, screen coordinates, accessibility text
 * and animation timing without looking at pixels. Most tests set plain fields on a view model and
 * then either paint it directly or emit its changed signal by hand so that a live view or panel
 * takes up the new values. The look, the language and the animation switch are shared between
 * tests, so the look is set before painting, and the tests that alter the language or the
 * animation switch set it back at their end.
 */
#include "GalleryFixture.h"

#include "app/Pill/PillPainter.h"
#include "app/Pill/PillPanel.h"
#include "fake/FakeWindowGround.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;
namespace G = PillGeometry;

namespace {

// Gives the word that goes into picture names and trace messages. Only the kind counts, so two
// errors with different details share one name. The switch has no default, which lets a compiler
// with switch warnings point at a kind that was added without a word here.
const char *stateName(const PillState &state)
{
    switch (state.kind()) {
    case PillState::Kind::idle:
        return "idle";
    case PillState::Kind::listening:
        return "listening";
    case PillState::Kind::locked:
        return "locked";
    case PillState::Kind::working:
        return "working";
    case PillState::Kind::deaf:
        return "deaf";
    case PillState::Kind::blocked:
        return "blocked";
    case PillState::Kind::error:
        return "error";
    }
    return "";
}

// The fixed time, in seconds, handed to the painter. Ribbon samples and phase starts are placed
// relative to it, so each render shows the same moment however long the test takes.
constexpr double now = 1000;

// A ribbon at full, steady energy over the last four seconds.
void fillRibbon(RibbonModel &ribbon)
{
    // The session starts at 996 and 401 samples follow, 0.01 s apart; the last, i = 400, lands on
    // 1000, the moment painted. Each time is worked out from the index, so rounding does not add
    // up along the way.
    ribbon.beginSession(now - 4);
    for (int i = 0; i <= 400; ++i)
        ribbon.push(0.5, now - 4 + i * 0.01);
}

class PillGallery : public GalleryTest {
protected:
    // Paints the model directly, with no widget, at the time now. The image takes its size from
    // the edge alone, so a test may change the state and still compare the same coordinates.
    QImage paint(const PillViewModel &model, const DisplayOptions &access = {}) const
    {
        const QSize size = G::panelSize(model.edge).toSize();
        QImage image(size, QImage::Format_ARGB32);
        // The ground goes down first because the veil, halo and dimmed body are translucent: the
        // pixels tested are their blend with it.
        image.fill(ground());
        QPainter p(&image);
        PillPainter::paint(p, model, access, now);
        p.end();
        return image;
    }
    // Coordinates are cut to whole pixels, not rounded: x 35.9 reads column 35. The point must lie
    // inside the image, or Qt returns an invalid colour.
    static QColor at(const QImage &image, double x, double y)
    {
        return image.pixelColor(int(x), int(y));
    }
};

} // namespace

TEST_F(PillGallery, EveryStateOnEveryEdgeInBothLooks)
{
    // Every state is painted on every edge in both looks. The trace carries the picture's name, so
    // a failed check tells which combination it came from.
    for (bool paper : { true, false }) {
        setPaper(paper);
        for (const PillState &state : PillSignature::allStates()) {
            for (const PillEdge edge : allPillEdges) {
                PillViewModel model;
                model.state = state;
                model.edge = edge;
                model.phaseStart = now - 0.31;
                fillRibbon(model.ribbon);
                const QImage image = paint(model);
                const QString name = QStringLiteral("pill-%1-%2-%3")
                                         .arg(QLatin1String(stateName(state)), pillEdgeName(edge),
                                              QLatin1String(lookName(paper)));
                save(image, name);
                SCOPED_TRACE(name.toStdString());
                EXPECT_EQ(image.size(), G::panelSize(edge).toSize());

                // The key's face, 8 points before its centre along the body, is ink700.
                const QRectF body = G::pillRect(state, edge);
                const QPointF key = body.topLeft() + G::keyCenter;
                // The body runs along x on the top and bottom edges and along y on the others, so
                // the step of 8 back from the key's centre changes axis with the edge.
                const QPointF face = isHorizontal(edge) ? key - QPointF(8, 0) : key - QPointF(0, 8);
                EXPECT_TRUE(near(at(image, face.x(), face.y()),
                                 PillPainter::color(PillPalette::Ink::ink700)));
                // The panel's far corner away from the body is the bare ground.
                const QPointF corner = edge == PillEdge::bottom ? QPointF(1, 1)
                    : edge == PillEdge::top                     ? QPointF(1, 54)
                    : edge == PillEdge::left                    ? QPointF(54, 1)
                                                                : QPointF(1, 1);
                // The corner must be on the side facing away from the body: for a bottom pill the
                // top row, for a top pill row 54, near the far side of the panel. The last
                // argument allows a wider colour difference than the default match.
                EXPECT_TRUE(near(at(image, corner.x(), corner.y()), ground(), 8));
            }
        }
    }
}

// One model is carried through several states, so each step depends on the flags left by the one
// before. The brightness limits are meant for the dark look chosen first.
TEST_F(PillGallery, KeyPixelsOfTheStates)
{
    setPaper(false);
    PillViewModel model;
    fillRibbon(model.ribbon);

    // Listening at full energy: a middle bar is 22 high and white at 0.88 over the veil.
    model.state = PillState::listening();
    QImage image = paint(model);
    // ribbonRect is relative to the body, so it is moved by the body's corner to get panel
    // coordinates, the ones the image uses.
    const QRectF channel
        = G::ribbonRect(model.state).translated(G::pillRect(model.state, model.edge).topLeft());
    const double barX = channel.left() + 59 + 1; // the bar at x 59 of the canvas, its middle
    const QColor bar = at(image, barX, channel.center().y());
    // A bar 22 high reaches 11 either side of the middle, so 10 above is still inside it. The bar
    // covers x 59 to 61 of the canvas; two to the right of its middle is 62, in the gap.
    EXPECT_GT(bar.red(), 200);
    EXPECT_GT(at(image, barX, channel.center().y() - 10).red(), 180) << "a full bar is 22 high";
    EXPECT_LT(at(image, barX + 2, channel.center().y()).red(), 80) << "between two bars";

    const QPointF key = G::pillRect(model.state, model.edge).topLeft() + G::keyCenter;
    // Taken from the listening picture before it is replaced, as the unlit reference for the
    // hands-free ring further down. The key point is reused there too, which relies on both bodies
    // starting at the same corner.
    const QColor noRing = at(image, key.x(), key.y() - 12);

    // Error: the flat line in the fault red across the channel's middle.
    model.state = PillState::error(QStringLiteral("offline"));
    image = paint(model);
    // The channel is still the rectangle worked out for listening; only the image is new.
    const QColor line = at(image, channel.center().x() + 1, 35);
    EXPECT_GT(line.red(), 140) << line.name().toStdString();
    EXPECT_LT(line.green(), 110) << line.name().toStdString();

    // Hands-free: the ring 12 points above the key's centre is lit.
    model.state = PillState::locked();
    image = paint(model);
    // Measured against the same pixel without the ring, so the check asks for a clear rise in red
    // and not for an exact ring colour.
    EXPECT_GT(at(image, key.x(), key.y() - 12).red(), noRing.red() + 40);

    // Idle with the cluster revealed: the chip reads AUTO on ink700 inside its rectangle.
    model.state = PillState::idle();
    model.isClusterRevealed = true;
    image = paint(model);
    save(image, QStringLiteral("pill-idle-cluster-dark"));
    // With the cluster out, the drawn length counts more than the body: the sum is 139.
    EXPECT_EQ(PillPainter::drawnLength(model), 57 + 24 + 32 + 26);
    const QRectF chip = G::languageChipRect(model.state, model.edge);
    // Five above the chip's centre, to keep the sample off the middle row, where the word is
    // drawn.
    EXPECT_TRUE(near(at(image, chip.center().x(), chip.center().y() - 5),
                     PillPainter::color(PillPalette::Ink::ink700), 6));

    // Dimmed on paper: rendered for the eye.
    setPaper(true);
    // The cluster flag is still set from the step above and has to be cleared, or the dimmed
    // picture would show the chip as well.
    model.isClusterRevealed = false;
    model.isDimmed = true;
    save(paint(model), QStringLiteral("pill-idle-dimmed-light"));
}

// Checks that clicks are taken only where something is drawn, and that the panel follows the
// model's edge. The model is declared before the panel because the panel goes on reading it and
// must be destroyed first.
TEST_F(PillGallery, PanelInputRegionCoversOnlyTheShapesShowing)
{
    PillViewModel model;
    FakeWindowGround ground;
    PillPanel panel(model, ground);
    EXPECT_EQ(panel.size(), QSize(232, 56));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    QRegion region = panel.inputRegion();
    // At rest (39, 36) is on the body, (90, 36) is where the cluster will appear and (5, 5) is
    // empty panel. The same points are asked again after each change.
    EXPECT_TRUE(region.contains(QPoint(39, 36)));
    EXPECT_FALSE(region.contains(QPoint(90, 36)));
    EXPECT_FALSE(region.contains(QPoint(5, 5)));
    model.isClusterRevealed = true;
    // Assigning a field tells nobody. The signal has to be emitted by the test before the panel
    // can react.
    Q_EMIT model.changed();
    region = panel.inputRegion();
    EXPECT_TRUE(region.contains(QPoint(90, 36)));
    EXPECT_TRUE(region.contains(QPoint(150, 36)));
    model.isPressed = true;
    // A press widens the region to take in even the empty corner. No signal is emitted in between,
    // so the region has to be worked out from the model at the time of the call.
    EXPECT_TRUE(panel.inputRegion().contains(QPoint(5, 5)));

    model.isPressed = false;
    model.edge = PillEdge::right;
    Q_EMIT model.changed();
    // A side edge swaps the panel's two dimensions: 232 by 56 becomes 56 by 232.
    EXPECT_EQ(panel.size(), QSize(56, 232));
}

// Steps one view through states and checks after each whether it is asking for frames. Listening
// moves the meter; idle and deaf do not.
TEST_F(PillGallery, TheMeterRunsFramesOnlyWhileTheStateMoves)
{
    PillViewModel model;
    PillView view(model);
    view.setDisplayOptions([] { return DisplayOptions {}; });
    EXPECT_FALSE(view.isAnimating()) << "an idle pill costs no frames";
    model.state = PillState::listening();
    Q_EMIT model.changed();
    EXPECT_TRUE(view.isAnimating());
    // The state is still listening here: dragging alone is enough to stop the frames.
    model.isDragging = true;
    Q_EMIT model.changed();
    EXPECT_FALSE(view.isAnimating());
    model.isDragging = false;
    model.state = PillState::deaf();
    Q_EMIT model.changed();
    EXPECT_FALSE(view.isAnimating());
    model.state = PillState::working();
    view.setDisplayOptions([] { return DisplayOptions { false, true, false }; });
    EXPECT_FALSE(view.isAnimating()) << "reduced motion freezes the meter";
}

// The vertical axis is flipped about the primary display's height: new y = height - y - rectangle
// height. The first gives 1080 - 32 - 1048 = 0. The second gives 1080 - 200 - 1024 = -144,
// negative because that display reaches below the primary one. x and the size stay as they are.
TEST(PillScreens, DockCoordinatesMirrorAboutThePrimaryHeight)
{
    // A 1920 × 1080 primary with a top panel of 32: its available area in y-up coordinates.
    EXPECT_EQ(toDockRect(QRectF(0, 32, 1920, 1048), 1080), QRectF(0, 0, 1920, 1048));
    // A second display to the right and lower down.
    EXPECT_EQ(toDockRect(QRectF(1920, 200, 1280, 1024), 1080), QRectF(1920, -144, 1280, 1024));
    // The flip undoes itself: with height 900, y 4 and height 6 become y 890, and 900 - 890 - 6 is
    // 4 again.
    EXPECT_EQ(fromDockRect(toDockRect(QRectF(3, 4, 5, 6), 900), 900), QRectF(3, 4, 5, 6));
}

#include "app/Pill/PillStage.h"

#include <QtGui/QAccessible>

TEST_F(PillGallery, OnboardingStageBeginsARibbonSessionOnlyWhenACaptureBegins)
{
    double clock = 100;
    PillStage stage(200);
    // The stage reads the time through this callable, which captures the variable by reference, so
    // assigning clock moves the stage's time. It must be set before the first state, since that
    // state stamps the session's start.
    stage.setClock([&] { return clock; });
    stage.setState(PillState::listening());
    EXPECT_EQ(stage.model()->ribbon.sessionStart(), 100.0);
    clock = 101;
    stage.setLevel(0.2f);
    // A missing level follows the real one at the same instant. The energy checked below for time
    // 101 must still be above zero, so the missing level may not wipe out the 0.2.
    stage.setLevel(std::nullopt);
    clock = 102;
    stage.setState(PillState::locked());
    EXPECT_EQ(stage.model()->ribbon.sessionStart(), 100.0) << "locked continues the session";
    EXPECT_GT(stage.model()->ribbon.energy(101), 0);
    {
        // A screen reader meets one picture named for the microphone, the state as its value.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&stage);
        // An assertion and not an expectation, because the lines after it use the pointer.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), u"Quillora microphone"_s);
        EXPECT_EQ(read->text(QAccessible::Value), u"hands-free"_s);
        EXPECT_EQ(read->text(QAccessible::Description), u"hands-free"_s)
            << "the bus carries no words as a value: a reader there hears the description";
        EXPECT_EQ(read->childCount(), 0) << "the pill inside is not read apart, unnamed";
        EXPECT_EQ(read->role(), QAccessible::Graphic);
    }
    // Going through idle ends the capture, so listening at 103 opens a new session; going straight
    // from listening to locked at 102 kept the start of 100.
    stage.setState(PillState::idle());
    clock = 103;
    stage.setState(PillState::listening());
    EXPECT_EQ(stage.model()->ribbon.sessionStart(), 103.0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&stage)->text(QAccessible::Value),
              u"listening"_s)
        << "the value follows the state";

    for (bool paper : { true, false }) {
        setPaper(paper);
        stage.setState(PillState::listening());
        const QImage image = render(&stage, 320);
        save(image, QStringLiteral("pill-stage-%1").arg(QLatin1String(lookName(paper))));
        EXPECT_EQ(image.height(), 200);
    }
}

TEST_F(PillGallery, TheDimmedPillFadesAsOneLayer)
{
    // The dimmed body is one picture at 0.62 over what lies below: its opaque key face is the
    // key's ink mixed with the ground, never the veil showing through the key.
    for (bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        PillViewModel model;
        const QPointF key = G::pillRect(model.state, model.edge).topLeft() + G::keyCenter;
        const QPointF face = key - QPointF(8, 0);
        // The undimmed colour is read first, from the same pixel, for the lightness comparison at
        // the end.
        const QColor lit = at(paint(model), face.x(), face.y());
        model.isDimmed = true;
        const QImage image = paint(model);
        save(image, QStringLiteral("pill-idle-dimmed-%1").arg(QLatin1String(lookName(paper))));
        const QColor dimmed = at(image, face.x(), face.y());
        QColor ink = PillPainter::color(PillPalette::Ink::ink700);
        // The expected colour is 0.62 of the ink plus 0.38 of the ground. A channel of 20 in the
        // ink over 240 in the ground would give 12.4 + 91.2, about 104. Fading each layer
        // separately would let the veil into this sum and miss the result.
        ink.setAlphaF(float(G::dimmedOpacity));
        EXPECT_TRUE(near(dimmed, over(ink, ground()), 4));
        if (paper) {
            EXPECT_GT(dimmed.lightness(), lit.lightness()) << "on paper dimming lightens the key";
        }
    }
}

TEST_F(PillGallery, TheDraggedPillHidesItsCompanionsAndDropsTheHover)
{
    for (bool paper : { true, false }) {
        setPaper(paper);
        for (const PillState &state : { PillState::idle(), PillState::listening() }) {
            PillViewModel model;
            model.state = state;
            // All the flags that could add a companion or a hover are set together with dragging,
            // so the checks show that dragging overrules them.
            model.isDragging = true;
            model.isLifted = true;
            model.isClusterRevealed = true;
            model.isNoteTarget = true;
            fillRibbon(model.ribbon);
            const QImage image = paint(model);
            const QString name
                = QStringLiteral("pill-dragged-%1-%2")
                      .arg(QLatin1String(stateName(state)), QLatin1String(lookName(paper)));
            save(image, name);
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(image.size(), QSize(232, 56));
            // The length must be that of the bare state: neither the revealed cluster nor the note
            // target may add to it.
            EXPECT_EQ(PillPainter::drawnLength(model), G::length(state, G::liveLength));
            // Where the chip would stand beside an idle body there is only ground.
            if (state.kind() == PillState::Kind::idle) {
                const QRectF chip = G::languageChipRect(model.state, model.edge);
                EXPECT_TRUE(near(at(image, chip.center().x(), chip.top() + 1), ground(), 12));
            }
        }
    }
}

#include "app/Pill/DropZoneOverlay.h"
#include "app/Pill/NoticeSlab.h"

TEST_F(PillGallery, TheDropFieldOverAnyPage)
{
    // A small display with a bar of 20 above its visible frame, the pill dragged near its bottom.
    const DockScreen screen { QStringLiteral("S"), QRectF(0, 0, 480, 300), QRectF(0, 0, 480, 280),
                              true };
    for (bool paper : { true, false }) {
        setPaper(paper);
        for (const bool contrast : { false, true }) {
            // The dragged rectangle is in the dock's y-up coordinates, so y 20 means near the
            // bottom. The last flag switches contrast, and the opacities used below are read from
            // the resolved field, so both passes share the same checks.
            const DropField field
                = DropField::resolve(QRectF(124, 20, 232, 56), PillState::listening(), { screen },
                                     false, { false, contrast });
            DropFieldDisplayModel model(screen.id, screen.frame);
            model.field = field;
            model.display = field.displays.front();
            // Both ramps stand still at full strength, so the time 0 given to paint does not
            // affect the opacities.
            model.fieldOpacity = PillMotion::Ramp::still(1);
            model.armedOpacity = PillMotion::Ramp::still(1);
            QImage image(480, 300, QImage::Format_ARGB32);
            image.fill(ground());
            QPainter p(&image);
            DropFieldPanel::paint(p, model, 0);
            p.end();
            const QString name = QStringLiteral("pill-dropfield-%1%2")
                                     .arg(QLatin1String(lookName(paper)),
                                          contrast ? QStringLiteral("-contrast") : QString());
            save(image, name);
            SCOPED_TRACE(name.toStdString());

            const QColor black(0, 0, 0);
            const auto layer = [](QColor c, double alpha) {
                c.setAlphaF(float(alpha));
                return c;
            };
            // The expected colours are built from back to front, in the order of painting: ground,
            // scrim, dark band, white rule. Each over() takes the result of the one before as its
            // backdrop.
            const QColor scrim = over(layer(black, field.scrimAlpha), ground());
            EXPECT_TRUE(near(at(image, 240, 150), scrim)) << "the scrim away from the rails";
            // The armed rule sits on the bottom rail, 2 high, where the body will lie: the
            // panel's leading end plus 25.5, 157 long. Its middle is white at the rule's
            // opacity over the band at its full opacity over the scrim.
            const QRectF armed = model.local(field.armed()->rect);
            EXPECT_EQ(armed, QRectF(149.5, 298, 157, 2));
            const QColor band = over(layer(black, DropFieldMetrics::armedUnderlay), scrim);
            const QColor white(255, 255, 255);
            EXPECT_TRUE(near(at(image, armed.center().x(), 299),
                             over(layer(white, field.armedRuleAlpha), band)));
            // The top rail rests at its own opacity, 20 below the display's top.
            const QColor railBand = over(layer(black, DropFieldMetrics::railUnderlay), scrim);
            EXPECT_TRUE(
                near(at(image, 240, 21), over(layer(white, field.railRestAlpha), railBand)));
        }
    }
}

// A notice that offers an action: its button sits under the text, inside the slab, in both
// languages and both looks (the slab itself is always dark).
TEST_F(PillGallery, ANoticeWithAnActionShowsItsButtonUnderTheText)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        // Both strings are fetched inside the callback because they depend on the language in use
        // for that pass.
        const QString text
            = u"Could not reach Quillora. "_s + Strings::get(Strings::Key::noticeRecordingKept);
        const QString label = Strings::get(Strings::Key::tryAgain);
        // The second argument asks for room for the button; without it the same text gives a lower
        // slab, as checked below.
        const QSize size(260, int(NoticeSlab::heightFor(text, true)));
        QImage image(size, QImage::Format_ARGB32);
        image.fill(ground());
        QPainter p(&image);
        NoticeSlab::paint(p, text, QSizeF(size), label);
        p.end();
        const QString name = u"pill-notice-action-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                                               InterfaceLocales::rawValue(locale));
        save(image, name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_GT(size.height(), int(NoticeSlab::heightFor(text)));
        // The frame is worked out from the same label and size that were painted. The label
        // differs in length between languages, so the button has to be measured for each.
        const QRectF button = NoticeSlab::actionFrame(label, QSizeF(size));
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(button));
        EXPECT_GE(button.width(), 48);
        // The button's outline is drawn in the text's colour on the dark face.
        EXPECT_FALSE(
            near(at(image, button.center().x(), button.top() + 0.5), style::surface().ink700.dark));
        EXPECT_TRUE(near(at(image, 6, size.height() / 2.0), style::surface().ink700.dark));
    });
    // The language is shared by the whole program, so it is put back for the tests that run after
    // this one.
    Strings::use(InterfaceLocale::English);
}

TEST_F(PillGallery, TheNoticeSlabAlwaysWearsTheDarkLook)
{
    const QString text = QStringLiteral("Sign in to use Quillora.");
    const double h = NoticeSlab::heightFor(text);
    // Filled in the paper pass and compared in the dark pass, so paper has to come first in the
    // loop below.
    QImage first;
    for (bool paper : { true, false }) {
        setPaper(paper);
        for (const QString &words :
             { text, QStringLiteral("A snippet was expanded. ").repeated(9) }) {
            const QSize size(260, int(NoticeSlab::heightFor(words)));
            QImage image(size, QImage::Format_ARGB32);
            image.fill(ground());
            QPainter p(&image);
            NoticeSlab::paint(p, words, QSizeF(size));
            p.end();
            const bool isLong = words != text;
            const QString name = QStringLiteral("pill-notice-%1%2")
                                     .arg(isLong ? QStringLiteral("long-") : QString(),
                                          QLatin1String(lookName(paper)));
            save(image, name);
            SCOPED_TRACE(name.toStdString());
            EXPECT_GE(size.height(), 32);
            // The slab's face, inside the rounded corner and left of the text, is ink700 of
            // the dark look in both looks; its corner shows the ground.
            EXPECT_TRUE(near(at(image, 6, size.height() / 2.0), style::surface().ink700.dark));
            // The wide tolerance leaves room for the smoothed edge of the rounded corner.
            EXPECT_TRUE(near(at(image, 0, 0), ground(), 24));
            if (!isLong && paper)
                first = image;
            if (!isLong && !paper) {
                EXPECT_EQ(image.pixelColor(130, size.height() / 2),
                          first.pixelColor(130, size.height() / 2))
                    << "the text is drawn alike over both pages";
            }
        }
    }
    EXPECT_GE(h, 32);
}

#include "support/SteadyAnimationClock.h"

// Each of the pill's motions caught halfway, light and dark: the render in the middle differs
// from both ends, and the body drawn then is as long as the frame says.
TEST_F(PillGallery, EachMotionHalfway)
{
    Look::setAnimationsEnabled(true);
    // Each row sets up a resting state with before, starts one motion with change, and gives that
    // motion's whole time in milliseconds.
    const struct {
        const char *name;
        std::function<void(PillViewModel &)> before;
        std::function<void(PillViewModel &)> change;
        int ms;
    } motions[] = {
        { "grow", [](PillViewModel &) {},
          [](PillViewModel &m) { m.state = PillState::listening(); }, 200 },
        { "shrink", [](PillViewModel &m) { m.state = PillState::working(); },
          [](PillViewModel &m) { m.state = PillState::idle(); }, 200 },
        { "notebook-end", [](PillViewModel &m) { m.state = PillState::listening(); },
          [](PillViewModel &m) { m.isNoteTarget = true; }, 160 },
        { "cluster", [](PillViewModel &) {}, [](PillViewModel &m) { m.isClusterRevealed = true; },
          160 },
        { "dim", [](PillViewModel &) {}, [](PillViewModel &m) { m.isDimmed = true; }, 600 },
        { "brighten", [](PillViewModel &m) { m.isDimmed = true; },
          [](PillViewModel &m) { m.isDimmed = false; }, 140 },
        { "chip-hover", [](PillViewModel &m) { m.isClusterRevealed = true; },
          // The pointer over the chip lifts the pill too, as over any of its parts.
          [](PillViewModel &m) { m.isLanguageHovered = m.isLifted = true; }, 120 },
        { "ring", [](PillViewModel &m) { m.state = PillState::listening(); },
          [](PillViewModel &m) { m.state = PillState::locked(); }, PillView::ringSwingMs },
        { "hover", [](PillViewModel &) {},
          [](PillViewModel &m) { m.isHovered = m.isLifted = true; }, 120 },
        // Leaving holds for 0.09 s, then eases out over 0.18 s.
        { "hover-out", [](PillViewModel &m) { m.isHovered = m.isLifted = true; },
          [](PillViewModel &m) { m.isHovered = m.isLifted = false; }, 90 + 180 },
        { "press", [](PillViewModel &m) { m.isHovered = m.isLifted = true; },
          [](PillViewModel &m) { m.isPressed = true; }, 90 },
        { "release",
          [](PillViewModel &m) {
              m.isHovered = m.isLifted = true;
              m.isPressed = true;
          },
          [](PillViewModel &m) { m.isPressed = false; }, 160 },
        { "drag-halo", [](PillViewModel &) {}, [](PillViewModel &m) { m.isDragging = true; }, 120 },
        { "drag-halo-out", [](PillViewModel &m) { m.isDragging = true; },
          [](PillViewModel &m) { m.isDragging = false; }, 180 },
    };
    for (bool paper : { true, false }) {
        setPaper(paper);
        for (const auto &motion : motions) {
            SCOPED_TRACE(motion.name);
            Tests::SteadyAnimationClock clock;
            PillViewModel model;
            PillView view(model);
            // The painter's own time stands still, so any difference between the shots comes from
            // the animations that the steady clock drives.
            view.setClock([] { return now; });
            view.setDisplayOptions([] { return DisplayOptions {}; });
            view.resize(view.sizeHint());
            view.show();
            motion.before(model);
            Q_EMIT model.changed();
            // A full second outlasts the longest motion in the table, 600 ms, so whatever before
            // started has settled by the first shot.
            clock.advance(1000);
            const auto shot = [&] {
                QImage image(view.size(), QImage::Format_ARGB32);
                image.fill(ground());
                view.render(&image);
                return image;
            };
            const QImage start = shot();
            motion.change(model);
            Q_EMIT model.changed();
            // A step of no time lets the new motion start at this instant, so that the half
            // counted next begins at the change.
            clock.advance(0);
            // Half of the total is not always half of the easing: hover-out takes 270, so this
            // step is 135, the hold of 90 plus the first 45 of its 180.
            clock.advance(motion.ms / 2);
            const QImage middle = shot();
            const PillFrame halfway = view.frame();
            save(middle,
                 QStringLiteral("pill-motion-%1-%2")
                     .arg(QLatin1String(motion.name), QLatin1String(lookName(paper))));
            // Subtracting the half already spent, instead of adding it twice, also reaches the
            // full time when ms is odd.
            clock.advance(motion.ms - motion.ms / 2);
            const QImage end = shot();
            EXPECT_NE(middle, start);
            EXPECT_NE(middle, end);
            // Past the drawn body's end and its halo lies the ground.
            const double x
                = G::pillRect(model.state, model.edge).left() + halfway.drawnLength() + 30;
            // A long body leaves no panel 30 beyond its end, and then there is nothing to sample.
            if (x < view.width()) {
                EXPECT_TRUE(near(at(middle, x, 36), ground(), 2));
            }
        }
    }
    Look::setAnimationsEnabled(false);
}

// The pointer's hover and press ease rather than jump: nothing has moved at the instant of the
// change, leaving holds before it eases, and under reduced motion each takes 0.6 of its time.
TEST_F(PillGallery, HoverAndPressEaseInTheirTimes)
{
    Look::setAnimationsEnabled(true);
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        const double f = reduce ? 0.6 : 1.0;
        Tests::SteadyAnimationClock clock;
        PillViewModel model;
        PillView view(model);
        view.setClock([] { return now; });
        view.setDisplayOptions([reduce] {
            DisplayOptions options;
            options.reduceMotion = reduce;
            return options;
        });
        view.resize(view.sizeHint());
        view.show();
        clock.advance(1000);
        model.isHovered = model.isLifted = true;
        Q_EMIT model.changed();
        clock.advance(0);
        EXPECT_EQ(view.frame().lift, 0) << "the hover eases in, it does not jump";
        // Hover takes 120 at full motion: 60, then 61, ends just past it. Reduced motion makes it
        // 72, reached by 36 + 37.
        clock.advance(int(60 * f));
        EXPECT_GT(view.frame().lift, 0);
        EXPECT_LT(view.frame().keyHover, 1);
        clock.advance(int(60 * f) + 1);
        EXPECT_EQ(view.frame().lift, 1);
        EXPECT_EQ(view.frame().keyHover, 1);

        model.isPressed = true;
        Q_EMIT model.changed();
        clock.advance(0);
        // These press and release steps are not scaled because they suit both runs: 45 falls
        // inside 90 and inside the reduced 54, and 80 inside 160 and inside 96. The extra
        // millisecond in each second step carries it past the end.
        clock.advance(45);
        EXPECT_GT(view.frame().press, 0);
        EXPECT_LT(view.frame().press, 1);
        clock.advance(46);
        EXPECT_EQ(view.frame().press, 1);
        model.isPressed = false;
        Q_EMIT model.changed();
        clock.advance(0);
        clock.advance(80);
        EXPECT_GT(view.frame().press, 0);
        EXPECT_LT(view.frame().press, 1);
        clock.advance(81);
        EXPECT_EQ(view.frame().press, 0);

        model.isHovered = model.isLifted = false;
        Q_EMIT model.changed();
        clock.advance(0);
        // The hover was kept on during the press, so lift is still 1 here. Leaving takes 90 of
        // hold and 180 of easing: 80 is within the hold, 180 is halfway through the easing, and
        // 281 is past 270. Reduced, 48, 108 and 169 fall the same way against 54 and 162.
        clock.advance(int(80 * f));
        EXPECT_EQ(view.frame().lift, 1) << "the hover holds a moment after the pointer leaves";
        clock.advance(int(100 * f));
        EXPECT_GT(view.frame().lift, 0);
        EXPECT_LT(view.frame().lift, 1);
        clock.advance(int(100 * f) + 1);
        EXPECT_EQ(view.frame().lift, 0);
    }
    Look::setAnimationsEnabled(false);
}

// The grain over the body is the pill's own tile: the first pixels of its first row, and every
// pixel grey and opaque.
TEST(PillGrain, TheTileIsTheSeededNoise)
{
    const QImage &tile = PillPainter::grainTile();
    // The pixel reads below, up to (255, 255), need this size, so a wrong one stops the test here.
    ASSERT_EQ(tile.size(), QSize(256, 256));
    // Exact greys, so a change in the seed or in the order the noise is drawn shows up at once.
    const int firstRow[] = { 61, 160, 189, 12 };
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(qGray(tile.pixel(x, 0)), firstRow[x]) << "pixel " << x;
    EXPECT_EQ(qAlpha(tile.pixel(255, 255)), 255);
    EXPECT_EQ(qRed(tile.pixel(17, 99)), qBlue(tile.pixel(17, 99)));
}

// The halo spreads at its full blur and strength: 16 points at rest, 22 while dragged.
TEST_F(PillGallery, TheHaloSpreadsItsFullWidth)
{
    PillViewModel model;
    // The body's rectangle depends on state and edge only, so it serves the dragged picture as
    // well.
    const QRectF body = G::pillRect(model.state, model.edge);
    const double y = body.center().y();
    const QImage rest = paint(model);
    // Beyond the body's end the halo still darkens the ground well into its reach.
    const QColor groundColor = ground();
    // How much darker than bare ground a pixel is, at a given distance past the body's right end.
    // Lightness runs from 0 to 1, so the limit of 0.004 is about one step of an 8-bit channel.
    const auto darkening = [&](const QImage &image, double past) {
        return groundColor.lightnessF() - at(image, body.right() + past, y).lightnessF();
    };
    EXPECT_GT(darkening(rest, 12), 0.004) << "the halo reaches 12 beyond the body";
    model.isDragging = true;
    const QImage dragged = paint(model);
    EXPECT_GT(darkening(dragged, 16), 0.004) << "dragged, the halo reaches further";
    // At the same distance the dragged halo must also be stronger, not only reach further.
    EXPECT_GT(darkening(dragged, 12), darkening(rest, 12));
}
