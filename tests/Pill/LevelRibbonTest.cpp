/*
 * Checks the arithmetic behind the level ribbon without drawing anything. Audio buffers are cut
 * into timed readings, a ribbon model turns pushed readings into smoothed energy over time, and
 * pure geometry functions turn energy and position into shapes. The model and the subdivision
 * carry state from call to call, so the order of pushes inside a test matters. The last test
 * covers how preview text is split into tokens with stable ids.
 */
#include "Pill/LevelRibbon.h"
#include "Pill/PreviewTokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Quillora;

TEST(LevelSubdivision, SubWindowsTimesStrictlyIncreaseAcrossBuffers)
{
    // 2000 samples in windows of 800 give 800, 800 and 400. At 16000 Hz a window lasts 0.05 s, and
    // each reading is stamped with its window's start. The short last window still reads 0.5, so
    // it is averaged over its own 400 samples.
    LevelSubdivision subdivision;
    std::vector<float> buffer(2000, 0.5f);
    const auto first = subdivision.readings(buffer, 10.0, 16000, 800);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_DOUBLE_EQ(first[0].time, 10.0);
    EXPECT_DOUBLE_EQ(first[1].time, 10.05);
    EXPECT_DOUBLE_EQ(first[2].time, 10.1);
    EXPECT_DOUBLE_EQ(first[2].rms, 0.5);

    // A repeated buffer start still moves forward.
    const auto again = subdivision.readings(buffer, 10.0, 16000, 800);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_DOUBLE_EQ(again[0].time, 10.1 + 0.0001);
    EXPECT_GE(again[1].time, again[0].time + 0.0001);
    EXPECT_GE(again[2].time, again[1].time + 0.0001);

    // An empty buffer or a window of 0 emits nothing and must leave the last time alone. A sample
    // rate of 0 gives one reading for the whole buffer; its start of 0.0 lies behind the last
    // time, so it is moved to 0.0001 past it.
    const double last = *subdivision.lastEmitted();
    EXPECT_TRUE(subdivision.readings({}, 20.0, 16000, 800).empty());
    EXPECT_EQ(subdivision.lastEmitted(), last);
    EXPECT_TRUE(subdivision.readings(buffer, 20.0, 16000, 0).empty());
    EXPECT_EQ(subdivision.lastEmitted(), last);
    const auto whole = subdivision.readings(buffer, 0.0, 0, 800);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].time, last + 0.0001);
    subdivision.reset();
    EXPECT_FALSE(subdivision.lastEmitted());
}

TEST(RibbonModel, DeafAfterTwoAndAHalfSecondsOfDigitalSilence)
{
    RibbonModel ribbon;
    // Only an rms strictly below 0.0001 counts as silence, and 2.5 s is inclusive: 2.49 is not yet
    // deaf, 2.5 is. The reading of exactly 0.0001 at 3.1 clears the state, and the silence at 3.2
    // starts a new run instead of resuming the old one.
    const struct {
        double rms, time;
        bool deaf;
    } steps[] = {
        { 0.00005, 0.0, false }, { 0.0, 1.0, false }, { 0.00009, 2.49, false },
        { 0.0, 2.5, true },      { 0.0, 3.0, true },  { 0.0001, 3.1, false },
        { 0.0, 3.2, false },
    };
    for (const auto &step : steps) {
        ribbon.push(step.rms, step.time);
        EXPECT_EQ(ribbon.isDeaf(), step.deaf) << "at " << step.time;
    }
}

TEST(RibbonModel, CalibratesTheFloorAndConditionsTheFirstPushAgainstTheDefault)
{
    RibbonModel ribbon;
    ribbon.beginSession(0);
    ribbon.push(0.1, 0); // −20 dBFS against the default −50 floor
    // The first push is taken without smoothing, so the energy is exactly the conditioned level:
    // 26 / 34 is about 0.765, and to the power 0.75 about 0.818.
    EXPECT_NEAR(ribbon.energy(0), std::pow(26.0 / 34.0, 0.75), 1e-12);
    EXPECT_NEAR(ribbon.energy(0), 0.818, 0.001);
    EXPECT_FALSE(ribbon.isCalibrated());

    // The floor follows the measured level but stays within −60 to −34 dBFS: 0.1 is −20 and gives
    // −34, 0.0001 is −80 and gives −60, while 0.01 (−40) and 0.003 (about −50.5) are kept as
    // measured.
    const struct {
        double rms;
        double floor;
    } rows[] = { { 0.01, -40 }, { 0.1, -34 }, { 0.0001, -60 }, { 0.003, 20 * std::log10(0.003) } };
    for (const auto &row : rows) {
        RibbonModel calibrated;
        calibrated.beginSession(100);
        for (int i = 0; i <= 12; ++i)
            calibrated.push(row.rms, 100 + i * 0.05);
        EXPECT_TRUE(calibrated.isCalibrated());
        EXPECT_NEAR(calibrated.noiseFloorDB(), row.floor, 1e-9) << row.rms;
    }
}

TEST(RibbonModel, NonFiniteReadingsAreIgnoredAndNeverPoisonTheSmoothedValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RibbonModel ribbon;
    ribbon.beginSession(0);
    for (int i = 0; i < 20; ++i)
        ribbon.push(0.05, i * 0.05);
    // Past the newest reading the energy holds its last value, so asking at 5.0 below would reveal
    // a bad reading that had slipped into the history.
    const double before = ribbon.energy(0.95);
    ribbon.push(nan, 1.0);
    ribbon.push(inf, 1.05);
    ribbon.push(-inf, 1.1);
    ribbon.push(0.05, nan);
    ribbon.push(0.05, inf);
    EXPECT_EQ(ribbon.energy(5.0), before) << "no reading was added";
    ribbon.push(0.05, 1.2);
    EXPECT_TRUE(std::isfinite(ribbon.energy(1.2)));
    EXPECT_NEAR(ribbon.energy(1.2), before, 1e-6);
    EXPECT_FALSE(ribbon.isDeaf());

    // The rms and the time are finite here; the level becomes infinite only through the gain, so
    // checking the arguments alone would not be enough.
    RibbonModel zeroGain;
    zeroGain.inputGain = 0;
    zeroGain.push(0.1, 0);
    EXPECT_EQ(zeroGain.energy(0), 0) << "an infinite level is ignored as well";
}

TEST(RibbonModel, EnergyInterpolatesAndSamplesCoverTheStrip)
{
    RibbonModel ribbon;
    ribbon.beginSession(0);
    EXPECT_EQ(ribbon.energy(0), 0);
    ribbon.push(0.0001, 0.0);
    ribbon.push(0.5, 0.1);
    const double a = ribbon.energy(0.0);
    const double b = ribbon.energy(0.1);
    EXPECT_LT(a, b);
    // Before the first reading there is no energy, after the last one its value is held, and
    // halfway between two readings the result is their mean.
    EXPECT_EQ(ribbon.energy(-1), 0);
    EXPECT_EQ(ribbon.energy(9), b);
    EXPECT_DOUBLE_EQ(ribbon.energy(0.05), (a + b) / 2);

    // Both ends are included, so ten gaps across a width of 100 make 11 samples. The right edge is
    // the time asked for, here that of the newest reading. A width of 0 gives no samples.
    const auto samples = ribbon.samples(0.1, 100, 42, 10);
    ASSERT_EQ(samples.size(), 11u);
    EXPECT_EQ(samples.front().x, 0);
    EXPECT_NEAR(samples.back().x, 100, 1e-9);
    EXPECT_EQ(samples.back().energy, b);
    EXPECT_TRUE(ribbon.samples(0.1, 0, 42, 10).empty());
}

TEST(RibbonModel, HistoryKeepsFourSecondsAndOneAnchor)
{
    RibbonModel ribbon;
    ribbon.beginSession(0);
    for (int i = 0; i <= 100; ++i)
        ribbon.push(i % 2 ? 0.2 : 0.001, i * 0.1);
    // Readings before 6 s are gone except the anchor at 5.9 s.
    EXPECT_EQ(ribbon.energy(5.5), 0);
    EXPECT_GT(ribbon.energy(6.0), 0);
}

TEST(RibbonGeometry, Shapes)
{
    namespace R = RibbonGeometry;
    // A sweep lasts 0.62: at 0.31 it is halfway, at x 50, and at 0.7 it is over and has no centre.
    EXPECT_FALSE(R::shimmerCenter(0.7, 100, 0.62, 0.26));
    EXPECT_NEAR(*R::shimmerCenter(0.31, 100, 0.62, 0.26), 50, 1e-9);
    // The cut moves left as its first argument grows, 0.5 giving 50, but stops at 45 % of the
    // width, and negative values count as 0.
    EXPECT_EQ(R::hardCutX(0.5, 100), 50);
    EXPECT_NEAR(R::hardCutX(0.9, 100), 45, 1e-9);
    EXPECT_EQ(R::hardCutX(0, 100), 100);
    EXPECT_EQ(R::hardCutX(-1, 100), 100);
    EXPECT_EQ(R::hardCutMultiplier(60, 0.5, 100), 0);
    // Compared exactly: 1 − 0.55 in doubles gives this value, not the literal 0.45.
    EXPECT_EQ(R::hardCutSurvivingFraction, 0.44999999999999996);
    EXPECT_NEAR(R::halfThickness(0, 50, 100), 0.75, 1e-12);
    EXPECT_NEAR(R::halfThickness(1, 50, 100), 5, 1e-12);
    EXPECT_NEAR(R::halfThickness(1, 0, 100), 5 * 0.35, 1e-12);
    EXPECT_EQ(R::workingBarEnergy(0, std::nullopt), 0.1);
    EXPECT_NEAR(R::workingBarEnergy(50, 50), 0.44, 1e-12);
    EXPECT_NEAR(R::workingBarEnergy(61, 50), 0.1 + 0.34 * 0.5, 1e-12);
    // With both edges equal the curve becomes a plain step at the edge, where a division by their
    // distance would have no result.
    EXPECT_EQ(R::smoothstep(1, 1, 0.5), 0);
    EXPECT_EQ(R::smoothstep(1, 1, 1), 1);
    EXPECT_NEAR(R::drainMultiplier(0, 0.5, 100, 2.625), 0.1, 1e-12);
    EXPECT_EQ(R::drainMultiplier(80, 0.5, 100, 2.625), 1);
    EXPECT_EQ(R::drainDotX(0.5, 100), 74);
    EXPECT_EQ(R::idleSwellSpeed(2), 38);
}

TEST(PreviewDiff, TokensKeepIdentityByPlaceAndSpelling)
{
    using Kind = PreviewToken::Kind;
    EXPECT_TRUE(PreviewDiff::tokens({}).isEmpty());
    EXPECT_TRUE(PreviewDiff::tokens({ QStringLiteral("   "), QStringLiteral(" ") }).isEmpty());
    const auto tokens
        = PreviewDiff::tokens({ QStringLiteral("Hello  world "), QStringLiteral("um so") });
    const QList<PreviewToken> expected = {
        { QStringLiteral("p0-Hello"), QStringLiteral("Hello"), Kind::polished },
        { QStringLiteral("p1-world"), QStringLiteral("world"), Kind::polished },
        { QStringLiteral("r0-um"), QStringLiteral("um"), Kind::pendingRaw },
        { QStringLiteral("r1-so"), QStringLiteral("so"), Kind::pendingRaw },
    };
    EXPECT_EQ(tokens, expected);
    // The index keeps equal words apart. It restarts for the raw part, whose ids begin with r
    // instead of p. Spaces separate tokens, a line break does not.
    const auto twice = PreviewDiff::tokens({ QStringLiteral("no no"), {} });
    ASSERT_EQ(twice.size(), 2);
    EXPECT_EQ(twice[0].id, QStringLiteral("p0-no"));
    EXPECT_EQ(twice[1].id, QStringLiteral("p1-no"));
    const auto broken = PreviewDiff::tokens({ QStringLiteral("one\ntwo"), {} });
    ASSERT_EQ(broken.size(), 1);
    EXPECT_EQ(broken[0].text, QStringLiteral("one\ntwo"));
}
