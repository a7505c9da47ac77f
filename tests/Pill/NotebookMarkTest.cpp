#include "Pill/PillMotion.h"
#include "app/Pill/PillPainter.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

using Alphas = NotebookMark::Alphas;

void expectAlphas(const Alphas &actual, const Alphas &expected)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "rule " << i;
}

} // namespace

// At rest all three rules are white at 0.62; hovering lights only the top rule; a flash lights
// all three, hovered or not.
TEST(NotebookMark, HoverLightsTheTopRuleAndAFlashLightsAll)
{
    const struct {
        bool hovered, flashing;
        Alphas alphas;
    } cases[] = {
        { false, false, { 0.62, 0.62, 0.62 } },
        { true, false, { 1, 0.62, 0.62 } },
        { false, true, { 1, 1, 1 } },
        { true, true, { 1, 1, 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "hovered " << c.hovered << " flashing " << c.flashing);
        expectAlphas(NotebookMark::targets(c.hovered, c.flashing), c.alphas);
    }
}

// A change eases along the quick curve: 0.12 s for the hover and 0.18 s for a flash, 60 % of
// that with reduced motion; the first state is taken without easing.
TEST(NotebookMark, ChangesEaseWithTheirDurations)
{
    for (bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        NotebookMark mark;
        mark.follow(false, false, reduced, 100);
        EXPECT_FALSE(mark.isRunning(100));
        expectAlphas(mark.alphas(100), { 0.62, 0.62, 0.62 });

        const double hover = reduced ? 0.072 : 0.12;
        mark.follow(true, false, reduced, 200);
        EXPECT_NEAR(mark.lastDuration(), hover, 1e-9);
        EXPECT_TRUE(mark.isRunning(200));
        expectAlphas(mark.alphas(200), { 0.62, 0.62, 0.62 });
        const double half = PillMotion::quick.value(0.5);
        expectAlphas(mark.alphas(200 + hover / 2), { 0.62 + 0.38 * half, 0.62, 0.62 });
        EXPECT_FALSE(mark.isRunning(200 + hover));
        expectAlphas(mark.alphas(200 + hover), { 1, 0.62, 0.62 });

        const double flash = reduced ? 0.108 : 0.18;
        mark.follow(true, true, reduced, 300);
        EXPECT_NEAR(mark.lastDuration(), flash, 1e-9);
        expectAlphas(mark.alphas(300 + flash / 2), { 1, 0.62 + 0.38 * half, 0.62 + 0.38 * half });
        expectAlphas(mark.alphas(300 + flash), { 1, 1, 1 });

        // The flash ends while the pointer stays: the lower rules go back, the top stays lit.
        mark.follow(true, false, reduced, 400);
        EXPECT_NEAR(mark.lastDuration(), flash, 1e-9);
        expectAlphas(mark.alphas(400 + flash), { 1, 0.62, 0.62 });
        // The same state again changes nothing.
        mark.follow(true, false, reduced, 500);
        EXPECT_FALSE(mark.isRunning(500));
    }
}

// Drawn on a 24 × 28 canvas the stack of rules is centred (10.25 from the top), the rules share
// their left edge, 6 from the side, and each is white at its alpha with rounded ends.
TEST(NotebookMark, TheRulesAreDrawnCentredAtTheirAlphas)
{
    constexpr int scale = 8;
    QImage image(24 * scale, 28 * scale, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.scale(scale, scale);
        PillPainter::paintNotebookEnd(p, QRectF(0, 0, 24, 28), { 1, 0.62, 0.62 });
    }
    const auto grey = [&](double x, double y) {
        return image.pixelColor(int(x * scale), int(y * scale)).red();
    };
    const double top = 10.25;
    EXPECT_EQ(grey(12, top + 0.75), 255) << "top rule, lit";
    EXPECT_NEAR(grey(10, top + 3.75), 158, 2) << "second rule at 0.62";
    EXPECT_NEAR(grey(11, top + 6.75), 158, 2) << "third rule at 0.62";
    EXPECT_GT(grey(6.2, top + 0.75), 200) << "left edges at 6";
    EXPECT_EQ(grey(5.9, top + 0.75), 0);
    EXPECT_GT(grey(17.8, top + 0.75), 200) << "the top rule is 12 long";
    EXPECT_EQ(grey(18.1, top + 0.75), 0);
    EXPECT_GT(grey(13.8, top + 3.75), 120);
    EXPECT_EQ(grey(14.1, top + 3.75), 0) << "the second rule is 8 long";
    EXPECT_EQ(grey(12, top - 0.1), 0) << "nothing above the stack";
    EXPECT_EQ(grey(12, top + 7.6), 0) << "nothing below it";
    EXPECT_LT(grey(6.02, top + 0.02), 255) << "the corners are rounded";
}

// The pill's view eases the mark on its own frames and stops them once it has settled.
TEST(NotebookMark, ThePillViewRunsFramesOnlyWhileTheMarkEases)
{
    PillViewModel model;
    model.state = PillState::idle();
    model.isClusterRevealed = true;
    double now = 1000;
    PillView view(model);
    view.setClock([&now] { return now; });
    view.setDisplayOptions([] { return DisplayOptions {}; });
    EXPECT_FALSE(view.isAnimating());

    model.isNotebookHovered = true;
    Q_EMIT model.changed();
    EXPECT_TRUE(view.isAnimating());
    expectAlphas(view.notebookMark().alphas(now + 0.12), { 1, 0.62, 0.62 });
    now += 0.2;
    view.resize(view.sizeHint());
    view.grab();
    EXPECT_FALSE(view.isAnimating()) << "settled: no more frames";

    model.isNotebookFlashing = true;
    view.setDisplayOptions([] { return DisplayOptions { false, true, false }; });
    EXPECT_NEAR(view.notebookMark().lastDuration(), 0.108, 1e-9);
}
