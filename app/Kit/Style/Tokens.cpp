/*
 * Holds the kit's colours, shadows, type sizes and motion timings and turns them into Qt objects.
 * Colours are kept as light and dark pairs in one table built on first use, and the caller picks a
 * side with resolve(); shadows instead take the look as an argument and return a finished value.
 * Font sizes, weights and line heights come from typeMetrics(), which both font() and
 * lineSpacing() read, so one change there reaches both. Hover durations go through scaledMs(),
 * where the reduce-motion factor is applied.
 */
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>

namespace Quillora::style {

namespace {

// Opacity has to go in through setAlphaF: QColor's QRgb constructor ignores the top byte and makes
// the colour opaque.
QColor hex(int rgb, double alpha = 1.0)
{
    QColor c(QRgb(0xFF000000u | unsigned(rgb)));
    c.setAlphaF(float(alpha));
    return c;
}

Pair pair(int light, int dark)
{
    return { hex(light), hex(dark) };
}

// The text ladders: primary, body, quiet, disabled.
constexpr double darkText[] = { 1.0, 0.78, 0.52, 0.30 };
// Both ladders are indexed by the step passed to text(), so they need the same number of entries
// in the same order.
constexpr double paperText[] = { 1.0, 0.82, 0.66, 0.42 };

// Each step fades one base colour by opacity, so text takes on some of the ground beneath it. Step
// 2 gives 0x1A1A1A at 0.66 on paper and white at 0.52 on ink. The step must be 0 to 3, as it
// indexes the arrays directly.
Pair text(int step)
{
    return { hex(0x1A1A1A, paperText[step]), hex(0xFFFFFF, darkText[step]) };
}

} // namespace

const SurfaceTokens &surface()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // returned reference. C++ guards the initialisation of a function's static against two threads
    // arriving together.
    static const SurfaceTokens tokens = [] {
        SurfaceTokens t;
        t.ink950 = pair(0xEDEDED, 0x000000);
        t.ink900 = pair(0xE0E0E0, 0x0A0A0A);
        t.ink700 = pair(0xFFFFFF, 0x1C1C1C);
        t.ink600 = pair(0xF3F3F3, 0x242424);
        t.ink500 = pair(0xEBEBEB, 0x2E2E2E);
        t.markInk = pair(0x1A1A1A, 0xFFFFFF);
        t.markGround = pair(0xF7F7F7, 0x0A0A0A);
        t.markInkHover = pair(0x282828, 0xF0F0F0);
        t.markInkPressed = pair(0x343434, 0xDCDCDC);
        // A copy of markInk, so it must come after that assignment. In the light look it is
        // therefore 0x1A1A1A, not white.
        t.white = t.markInk;
        t.textPrimary = text(0);
        t.textBody = text(1);
        t.textQuiet = text(2);
        t.textDisabled = text(3);
        t.edgeTop = { hex(0x1A1A1A, 0.04), hex(0xFFFFFF, 0.16) };
        t.edgeMid = { hex(0x1A1A1A, 0.07), hex(0xFFFFFF, 0.05) };
        t.edgeBottom = { hex(0x1A1A1A, 0.16), hex(0x000000, 0.44) };
        t.fieldMarked = { hex(0x1A1A1A, 0.20), hex(0xFFFFFF, 0.075) };
        t.keyFaceTop = pair(0xFFFFFF, 0x2E2E2E);
        t.keyFaceBottom = pair(0xF3F3F3, 0x242424);
        t.keyFaceEmphasised = pair(0xFFFFFF, 0x3A3A3A);
        t.keyRim = pair(0xFFFFFF, 0x3A3A3A);
        t.keySkirt = pair(0xC6C6C6, 0x000000);
        t.keyLegend = pair(0x1A1A1A, 0xFFFFFF);
        t.keyLegendRelief = { hex(0xFFFFFF), hex(0x000000, 0.5) };
        // The dark side is fully transparent, so a key drawn with this token shows no shadow on
        // ink.
        t.keyShadow = { hex(0x000000, 0.22), QColor(Qt::transparent) };
        t.hairline = { hex(0xD6D6D6), hex(0xFFFFFF, 0.08) };
        t.strokeQuiet = { hex(0xC6C6C6), hex(0xFFFFFF, 0.14) };
        t.fillQuiet = { hex(0x1A1A1A, 0.06), hex(0xFFFFFF, 0.08) };
        t.fillHover = { hex(0x1A1A1A, 0.10), hex(0xFFFFFF, 0.12) };
        t.fillPressed = { hex(0x1A1A1A, 0.14), hex(0xFFFFFF, 0.16) };
        t.focusRing = { hex(0x1A1A1A, 0.75), hex(0xFFFFFF, 0.85) };
        t.strokeHover = { hex(0xB5B5B5), hex(0xFFFFFF, 0.20) };
        t.wellShadow = { hex(0x1A1A1A, 0.12), hex(0x000000, 0.35) };
        t.ruleIdle = { hex(0x1A1A1A, 0.14), hex(0xFFFFFF, 0.10) };
        t.ruleActive = { hex(0x1A1A1A, 0.80), hex(0xFFFFFF, 0.85) };
        t.accent = pair(0x1F7A62, 0x5FC2A3);
        t.accentQuiet = pair(0xCFE3DA, 0x2A4A42);
        t.fault = pair(0xA32B31, 0xC43F45);
        t.railGround = pair(0xE8E8E8, 0x0A0A0A);
        t.pageGround = pair(0xF7F7F7, 0x141414);
        // Copied from ink700, which must already be set; changing ink700 changes the card too.
        t.card = t.ink700;
        t.windowChrome = pair(0xE0E0E0, 0x0A0A0A);
        return t;
    }();
    return tokens;
}

namespace Elevation {

namespace {
// Picks one of two sets of numbers: a warm tint on paper, black on ink. card(true) gives the tint
// at 0.07 opacity, radius 8 and offset 2, while card(false) gives black at 0.28, radius 10 and
// offset 3.
Shadow level(bool paper, double warmAlpha, double paperRadius, double paperY, double blackOpacity,
             double inkRadius, double inkY)
{
    if (paper) {
        QColor c = warm;
        c.setAlphaF(float(warmAlpha));
        return { c, paperRadius, paperY };
    }
    QColor c(Qt::black);
    c.setAlphaF(float(blackOpacity));
    return { c, inkRadius, inkY };
}
} // namespace

Shadow card(bool paper)
{
    return level(paper, 0.07, 8, 2, 0.28, 10, 3);
}

Shadow sheet(bool paper)
{
    return level(paper, 0.10, 14, 4, 0.34, 18, 6);
}

Shadow bar(bool paper)
{
    return level(paper, 0.14, 6, 4, 0.44, 8, 6);
}

} // namespace Elevation

// The values in each row are size, weight, monospaced, tracking and line height, in the order
// TypeMetrics declares them.
TypeMetrics typeMetrics(TypeStyle style)
{
    switch (style) {
    case TypeStyle::Masthead:
        return { 34, QFont::DemiBold, false, -0.6, 40 };
    case TypeStyle::Display:
        return { 30, QFont::DemiBold, false, -0.4, 36 };
    case TypeStyle::Title:
        return { 20, QFont::DemiBold, false, -0.2, 26 };
    case TypeStyle::Body:
        return { 14, QFont::Normal, false, 0, 21 };
    case TypeStyle::Secondary:
        return { 12, QFont::Normal, false, 0, 17 };
    case TypeStyle::Caption:
        return { 11, QFont::Medium, false, 0.6, 15 };
    case TypeStyle::Mono:
        return { 12, QFont::Medium, true, 0, 16 };
    case TypeStyle::Numeral:
        return { 12, QFont::Medium, true, 0, 16 };
    }
    // Reached only by a value outside the enumerators; it gets the Body metrics.
    return { 14, QFont::Normal, false, 0, 21 };
}

// Extra space between lines beyond 1.2 times the size. Body gives 21 − 16.8 = 4.2; Masthead gives
// 40 − 40.8 = −0.8, which is clamped to 0.
double lineSpacing(TypeStyle style)
{
    const TypeMetrics m = typeMetrics(style);
    return std::max(m.lineHeight - 1.2 * m.size, 0.0);
}

QFont systemFont(double size, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // Pixel sizes must be positive whole numbers in Qt, so the size is rounded and held at 1 or
    // more: 12.4 becomes 12, and 0 becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(weight);
    return f;
}

QFont font(TypeStyle style)
{
    const TypeMetrics m = typeMetrics(style);
    QFont f = m.monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                           : QGuiApplication::font();
    f.setPixelSize(int(std::lround(m.size)));
    f.setWeight(m.weight);
    if (m.tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, m.tracking);
    if (style == TypeStyle::Numeral) {
        // Digits of equal width: the monospaced face already has them; ask for tabular figures
        // too so a proportional fallback keeps them.
        f.setStyleHint(QFont::Monospace);
    }
    return f;
}

namespace Motion {

QEasingCurve quick()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; the last point must be (1, 1) so that the motion ends
    // exactly on its end value.
    curve.addCubicBezierSegment(QPointF(0.22, 0.61), QPointF(0.36, 1.0), QPointF(1, 1));
    return curve;
}

QEasingCurve settle()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.32, 0.0), QPointF(0.16, 1.0), QPointF(1, 1));
    return curve;
}

// Rounds instead of cutting off, so a product just under a whole number doesn't lose a
// millisecond. 0.22 s gives 220 ms, or 132 ms with the 0.6 factor.
int scaledMs(double seconds, bool reduceMotion)
{
    return int(std::lround(seconds * (reduceMotion ? reducedFactor : 1.0) * 1000));
}

// Entering is quicker than leaving: 120 ms against 180 ms, or 72 against 108 under reduce motion.
int hoverMs(bool entering, bool reduceMotion)
{
    return scaledMs(entering ? hoverIn : hoverOut, reduceMotion);
}

} // namespace Motion

} // namespace Quillora::style
