// The pill's motion on the interface's one animation clock, moved by hand: every eased value read
// at its start, its middle and its end, the hands-free ring through a whole breath, and reduced
// motion shortening each change and holding the ring still.

#include "support/SteadyAnimationClock.h"

#include "app/Pill/PillPanel.h"
#include "fake/FakeWindowGround.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PillMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Quillora;
namespace G = PillGeometry;
namespace A = PillPalette::Alpha;

namespace {

struct Change {
    const char *name;
    // Puts the model in the look the change starts from (already settled) …
    std::function<void(PillViewModel &)> before;
    // … and makes the change.
    std::function<void(PillViewModel &)> change;
    double PillFrame::*value;
    double from;
    double to;
    int ms;
    PillMotion::Curve curve;
};

const Change changes[] = {
    { "the body grows for a dictation", [](PillViewModel &) {},
      [](PillViewModel &m) { m.state = PillState::listening(); }, &PillFrame::length, 57, 157, 200,
      PillMotion::settleCurve },
    { "the body shrinks after it", [](PillViewModel &m) { m.state = PillState::working(); },
      [](PillViewModel &m) { m.state = PillState::idle(); }, &PillFrame::length, 157, 57, 200,
      PillMotion::settleCurve },
    { "the notebook end comes in for a note",
      [](PillViewModel &m) { m.state = PillState::listening(); },
      [](PillViewModel &m) { m.isNoteTarget = true; }, &PillFrame::notebookEnd, 0, 1, 160,
      PillMotion::settleCurve },
    { "the chip and the gear come in", [](PillViewModel &) {},
      [](PillViewModel &m) { m.isClusterRevealed = true; }, &PillFrame::cluster, 0, 1, 160,
      PillMotion::settleCurve },
    { "and go out", [](PillViewModel &m) { m.isClusterRevealed = true; },
      [](PillViewModel &m) { m.isClusterRevealed = false; }, &PillFrame::cluster, 1, 0, 160,
      PillMotion::settleCurve },
    { "the pill dims slowly", [](PillViewModel &) {}, [](PillViewModel &m) { m.isDimmed = true; },
      &PillFrame::bodyOpacity, 1, G::dimmedOpacity, 600, PillMotion::quick },
    { "and brightens quickly", [](PillViewModel &m) { m.isDimmed = true; },
      [](PillViewModel &m) { m.isDimmed = false; }, &PillFrame::bodyOpacity, G::dimmedOpacity, 1,
      140, PillMotion::quick },
    // The pointer over any part of the pill lifts it, as the hosting view sets it.
    { "the chip lights under the pointer", [](PillViewModel &m) { m.isClusterRevealed = true; },
      [](PillViewModel &m) { m.isLanguageHovered = m.isLifted = true; }, &PillFrame::chipHover, 0,
      1, 120, PillMotion::quick },
    { "the pill lifts under the pointer", [](PillViewModel &) {},
      [](PillViewModel &m) { m.isHovered = m.isLifted = true; }, &PillFrame::lift, 0, 1, 120,
      PillMotion::quick },
    { "and its key lights", [](PillViewModel &) {},
      [](PillViewModel &m) { m.isHovered = m.isLifted = true; }, &PillFrame::keyHover, 0, 1, 120,
      PillMotion::quick },
    { "the key sinks under a press", [](PillViewModel &m) { m.isHovered = m.isLifted = true; },
      [](PillViewModel &m) { m.isPressed = true; }, &PillFrame::press, 0, 1, 90,
      PillMotion::quick },
    { "and comes up", [](PillViewModel &m) { m.isHovered = m.isLifted = m.isPressed = true; },
      [](PillViewModel &m) { m.isPressed = false; }, &PillFrame::press, 1, 0, 160,
      PillMotion::quick },
    { "the halo spreads for a drag", [](PillViewModel &) {},
      [](PillViewModel &m) { m.isDragging = true; }, &PillFrame::drag, 0, 1, 120,
      PillMotion::quick },
    { "and settles back after it", [](PillViewModel &m) { m.isDragging = true; },
      [](PillViewModel &m) { m.isDragging = false; }, &PillFrame::drag, 1, 0, 180,
      PillMotion::quick },
    // The key's glyph answers a change of state as quickly as a hover, whatever the body does.
    { "the glyph dims with the state", [](PillViewModel &) {},
      [](PillViewModel &m) { m.state = PillState::blocked(); }, &PillFrame::glyphAlpha,
      A::glyphRest, A::glyphDim, 120, PillMotion::quick },
};

class PillMotions : public ::testing::Test {
protected:
    Tests::SteadyAnimationClock clock;
    PillViewModel model;
    DisplayOptions options;
    PillView view { model };

    void SetUp() override
    {
        view.setDisplayOptions([this] { return options; });
    }
};

} // namespace

TEST(PillMotion, EachChangeEasesOnTheAnimationClockWithItsDurationAndCurve)
{
    for (const bool reduce : { false, true }) {
        for (const Change &c : changes) {
            SCOPED_TRACE(std::string(c.name) + (reduce ? ", reduced motion" : ""));
            // The view takes the model's first look as it is.
            PillViewModel m;
            c.before(m);
            PillView v(m);
            DisplayOptions o;
            o.reduceMotion = reduce;
            v.setDisplayOptions([o] { return o; });
            ASSERT_EQ(v.frame().*c.value, c.from);
            ASSERT_FALSE(v.isEasing());
            Tests::SteadyAnimationClock clock;

            c.change(m);
            Q_EMIT m.changed();
            const int ms = reduce ? int(std::lround(c.ms * 0.6)) : c.ms;
            clock.advance(0);
            EXPECT_NEAR(v.frame().*c.value, c.from, 1e-9) << "at the start";
            EXPECT_TRUE(v.isEasing());
            clock.advance(ms / 2);
            const double middle = c.from + (c.to - c.from) * c.curve.value(double(ms / 2) / ms);
            EXPECT_NEAR(v.frame().*c.value, middle, std::abs(c.to - c.from) * 0.01)
                << "in the middle";
            clock.advance(ms - ms / 2);
            EXPECT_EQ(v.frame().*c.value, c.to) << "at the end";
            EXPECT_FALSE(v.isEasing()) << "and nothing runs on";
        }
    }
}

TEST_F(PillMotions, TheCompanionsRideTheStretchingBodyAndTheWindowKeepsItsShape)
{
    model.isClusterRevealed = true;
    Q_EMIT model.changed();
    FakeWindowGround ground;
    PillPanel panel(model, ground);
    clock.advance(1000);
    // Idle with the cluster: 57 + 24 + 32 + 26.
    EXPECT_EQ(view.frame().drawnLength(), 139);

    // Dragging hides every companion; the body draws back to its own length over 0.16 s, and the
    // window keeps covering what is drawn at each step.
    model.isDragging = true;
    Q_EMIT model.changed();
    PillView &shown = *panel.view();
    clock.advance(0);
    EXPECT_EQ(shown.frame().drawnLength(), 139);
    clock.advance(80);
    const double middle = 57 + 82 * (1 - PillMotion::settle(0.5));
    EXPECT_NEAR(shown.frame().drawnLength(), middle, 1);
    EXPECT_FALSE(panel.windowShape().contains(QPoint(1, 1)))
        << "dragged, the window keeps to the pill: a whole rectangle shows black undrawn";
    model.isDragging = false;
    model.isClusterRevealed = false;
    Q_EMIT model.changed();
    const QRegion shape = panel.windowShape();
    const double x = G::pillRect(model.state, model.edge).left() + middle - 4;
    EXPECT_TRUE(shape.contains(QPoint(int(x), 36))) << "the part still drawn stays in the window";
    clock.advance(1000);
    EXPECT_FALSE(panel.windowShape().contains(QPoint(int(x), 36)));
    EXPECT_EQ(panel.windowShape(), panel.inputRegion()) << "at rest the window is the pill";
}

TEST_F(PillMotions, TheHandsFreeRingBreathesWhileItShowsAndOnlyThen)
{
    view.resize(view.sizeHint());
    view.show();
    clock.advance(0);
    EXPECT_FALSE(view.isBreathing()) << "idle: no ring, no timer";

    model.state = PillState::locked();
    Q_EMIT model.changed();
    EXPECT_TRUE(view.isBreathing());
    clock.advance(0);
    EXPECT_NEAR(view.frame().ringOpacity, A::ringHigh, 1e-9);
    // Ease in and out: halfway through a swing the ring is halfway, and it turns at each end.
    const struct {
        int at;
        double opacity;
    } breath[] = { { 1200, 0.70 },        { 2400, A::ringLow }, { 3600, 0.70 },
                   { 4800, A::ringHigh }, { 6000, 0.70 },       { 7200, A::ringLow } };
    int elapsed = 0;
    for (const auto &[at, opacity] : breath) {
        clock.advance(at - elapsed);
        elapsed = at;
        EXPECT_NEAR(view.frame().ringOpacity, opacity, 0.01) << "at " << at << " ms";
    }
    clock.advance(300);
    EXPECT_LT(view.frame().ringOpacity, A::ringLow + 0.05) << "it turns slowly at the faint end";

    view.hide();
    EXPECT_FALSE(view.isBreathing()) << "off screen nothing breathes";
    view.show();
    EXPECT_TRUE(view.isBreathing());
    model.state = PillState::working();
    Q_EMIT model.changed();
    EXPECT_FALSE(view.isBreathing());
    EXPECT_EQ(view.frame().ringOpacity, A::ringHigh);

    // Under reduced motion the ring stands steady, and a breath running when the desktop asks
    // for it stops.
    model.state = PillState::locked();
    Q_EMIT model.changed();
    EXPECT_TRUE(view.isBreathing());
    clock.advance(1200);
    options.reduceMotion = true;
    view.setDisplayOptions([this] { return options; });
    EXPECT_FALSE(view.isBreathing());
    EXPECT_EQ(view.frame().ringOpacity, A::ringHigh);
    model.state = PillState::idle();
    Q_EMIT model.changed();
    model.state = PillState::locked();
    Q_EMIT model.changed();
    clock.advance(1200);
    EXPECT_FALSE(view.isBreathing());
    EXPECT_EQ(view.frame().ringOpacity, A::ringHigh);
}

// After a dictation the idle meter's history scrolls on until every bar holds the last level,
// then its frames stop; it does not stand still on the frame of the moment the dictation ended.
TEST(PillMotion, AfterADictationTheIdleMeterScrollsOnUntilItSettles)
{
    PillViewModel model;
    double now = 1000;
    PillView view(model);
    view.setClock([&now] { return now; });
    view.setDisplayOptions([] { return DisplayOptions {}; });
    view.resize(view.sizeHint());
    model.state = PillState::listening();
    model.ribbon.beginSession(now);
    for (int i = 0; i <= 40; ++i)
        model.ribbon.push(i % 2 ? 0.2 : 0.01, now + i * 0.05);
    now += 2; // the last reading
    Q_EMIT model.changed();
    ASSERT_TRUE(view.isAnimating());

    model.state = PillState::idle();
    Q_EMIT model.changed();
    EXPECT_TRUE(view.isAnimating()) << "the history still scrolls";
    now += 1;
    view.grab();
    EXPECT_TRUE(view.isAnimating()) << "the oldest bars still show the dictation";
    now += 2; // past the widest meter's 120 / 42 s
    view.grab();
    EXPECT_FALSE(view.isAnimating()) << "settled on the last level: no more frames";
}
