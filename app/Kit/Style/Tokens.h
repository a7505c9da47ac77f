#pragma once

#include <QtCore/QEasingCurve>
#include <QtGui/QColor>
#include <QtGui/QFont>

namespace Quillora::style {

// One token: the colour of the paper (light) look and of the ink (dark) look.
struct Pair {
    QColor light;
    QColor dark;
    QColor resolve(bool paper) const { return paper ? light : dark; }
};

// The colour tokens every window view paints with.
struct SurfaceTokens {
    Pair ink950, ink900, ink700, ink600, ink500;
    Pair markInk, markGround, markInkHover, markInkPressed, white;
    Pair textPrimary, textBody, textQuiet, textDisabled;
    Pair edgeTop, edgeMid, edgeBottom, fieldMarked;
    Pair keyFaceTop, keyFaceBottom, keyFaceEmphasised, keyRim, keySkirt, keyLegend, keyLegendRelief,
        keyShadow;
    Pair hairline, strokeQuiet, fillQuiet, fillHover, fillPressed, focusRing, strokeHover,
        wellShadow;
    Pair ruleIdle, ruleActive, accent, accentQuiet, fault, railGround, pageGround, card,
        windowChrome;
};

const SurfaceTokens &surface();

// A raised surface's shadow: colour, blur radius and downward offset.
struct Shadow {
    QColor color;
    double radius;
    double y;
};

namespace Elevation {
inline const QColor warm = QColor(0x38, 0x30, 0x1F);
Shadow card(bool paper);
Shadow sheet(bool paper);
Shadow bar(bool paper);
} // namespace Elevation

enum class TypeStyle {
    Masthead,
    Display,
    Title,
    Body,
    Secondary,
    Caption,
    Mono,
    Numeral,
};

struct TypeMetrics {
    double size;
    QFont::Weight weight;
    bool monospaced;
    double tracking;
    double lineHeight;
};

TypeMetrics typeMetrics(TypeStyle style);
// max(line height − 1.2 × size, 0).
double lineSpacing(TypeStyle style);
// The desktop's font at the style's size (in points of the layout) and weight, with its tracking.
QFont font(TypeStyle style);
// The desktop's font at a given size and weight, for the few labels outside the scale.
QFont systemFont(double size, QFont::Weight weight);

// Motion: the two curves everything moves along, and the hover durations.
namespace Motion {
// The quick ease-out, (0.22, 0.61), (0.36, 1): hovers, fades and rows that change.
QEasingCurve quick();
// The settle, (0.32, 0), (0.16, 1): a slow start that then settles fast, for changes of place
// (a room, a page, an onboarding step, a notice).
QEasingCurve settle();
inline constexpr double hoverIn = 0.12;
inline constexpr double hoverOut = 0.18;
inline constexpr double reducedFactor = 0.6;
// Milliseconds of a hover change, shortened under reduce motion.
int hoverMs(bool entering, bool reduceMotion);
int scaledMs(double seconds, bool reduceMotion);
} // namespace Motion

} // namespace Quillora::style
