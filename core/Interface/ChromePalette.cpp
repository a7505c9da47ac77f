/*
 * Supplies the interface colours for light and dark mode as plain numbers, together with the
 * arithmetic to check text against them. A check takes a token's alpha from textTokens(), lays the
 * ink over a ground from textGrounds() with composite(), and passes the result and the ground to
 * contrastRatio(). The grounds are looked up by name in ramp() and surfaces(), so those names tie
 * the functions together. The rest turns field grades into strings and fade limits, and places a
 * label near the pointer. The code keeps no changing state.
 */
#include "Interface/ChromePalette.h"

#include <algorithm>
#include <cmath>

namespace Quillora::ChromePalette {

namespace {
Color rgb(int r, int g, int b)
{
    return { r / 255.0, g / 255.0, b / 255.0 };
}
bool isPaper(Mode mode)
{
    return mode == Mode::Paper;
}
// Undoes the sRGB encoding of one channel, because luminance must be summed over linear light.
// Dark values up to 0.04045 use the straight segment, the others the power curve.
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

Color grey(int level)
{
    return rgb(level, level, level);
}

Color glass(int level)
{
    return grey(level);
}

Color paper(int level)
{
    // Only the upper end is capped: 232 becomes 247, while 245 would reach 260 and stops at 255.
    return grey(std::min(level + 15, 255));
}

Color inkTone(int level)
{
    return grey(std::min(level + 4, 255));
}

Color ink(Mode mode)
{
    return isPaper(mode) ? grey(26) : grey(255);
}

FieldAlpha fieldAlpha(Mode mode)
{
    return isPaper(mode) ? FieldAlpha { 0.2, 0.1 } : FieldAlpha { 0.075, 0.035 };
}

TextAlpha textAlpha(Mode mode)
{
    return isPaper(mode) ? TextAlpha { 1.0, 0.82, 0.66, 0.42 } : TextAlpha { 1.0, 0.78, 0.52, 0.3 };
}

Color accent(Mode mode)
{
    return isPaper(mode) ? rgb(31, 122, 98) : rgb(95, 194, 163);
}

Color accentQuiet(Mode mode)
{
    return isPaper(mode) ? rgb(207, 227, 218) : rgb(42, 74, 66);
}

Color fault(Mode mode)
{
    return isPaper(mode) ? rgb(163, 43, 49) : rgb(196, 63, 69);
}

// Both modes share the names, so a caller can switch mode without changing its lookup. The glass
// levels climb from 0 to 58 in list order, but the paper levels do not climb steadily, so don't
// read the order as a brightness scale.
QList<Named> ramp(Mode mode)
{
    const bool p = isPaper(mode);
    return {
        { QStringLiteral("ink950"), grey(p ? 237 : 0) },
        { QStringLiteral("ink900"), grey(p ? 224 : 10) },
        { QStringLiteral("ink800"), grey(p ? 247 : 20) },
        { QStringLiteral("ink700"), grey(p ? 255 : 28) },
        { QStringLiteral("ink600"), grey(p ? 243 : 36) },
        { QStringLiteral("ink500"), grey(p ? 235 : 46) },
        { QStringLiteral("ink400"), grey(p ? 227 : 58) },
    };
}

QList<Named> surfaces(Mode mode)
{
    // Glass defines only these two names; a lookup of "hairline" or a stroke finds nothing in this
    // mode.
    if (!isPaper(mode))
        return { { QStringLiteral("railGround"), grey(10) },
                 { QStringLiteral("windowChrome"), grey(10) } };
    return {
        { QStringLiteral("railGround"), grey(232) },
        { QStringLiteral("windowChrome"), grey(224) },
        { QStringLiteral("hairline"), grey(214) },
        { QStringLiteral("strokeQuiet"), grey(198) },
        { QStringLiteral("markInkHover"), grey(40) },
        { QStringLiteral("markInkPressed"), grey(52) },
        { QStringLiteral("strokeHover"), grey(181) },
    };
}

// Pairs each text alpha with the contrast it has to reach. The floors 3.0 and 4.5 equal the WCAG
// AA minimums for large and normal text. The disabled alpha is not listed.
QList<TextToken> textTokens(Mode mode)
{
    const TextAlpha a = textAlpha(mode);
    return {
        { QStringLiteral("masthead"), a.primary, 3.0 },
        { QStringLiteral("textPrimary"), a.primary, 4.5 },
        { QStringLiteral("textBody"), a.body, 4.5 },
        { QStringLiteral("textQuiet"), a.quiet, 4.5 },
    };
}

QList<Named> textGrounds(Mode mode)
{
    const auto find = [](const QList<Named> &list, const QString &name) {
        for (const auto &entry : list) {
            if (entry.name == name)
                return entry.color;
        }
        // A name that is not in the list yields black, so the names used below must match those in
        // ramp() and surfaces() exactly.
        return Color {};
    };
    const auto r = ramp(mode);
    return {
        { QStringLiteral("pageGround"), find(r, QStringLiteral("ink800")) },
        { QStringLiteral("card"), find(r, QStringLiteral("ink700")) },
        { QStringLiteral("well"), find(r, QStringLiteral("ink950")) },
        { QStringLiteral("frame"), find(r, QStringLiteral("ink900")) },
        { QStringLiteral("chip"), find(r, QStringLiteral("ink600")) },
        { QStringLiteral("railGround"), find(surfaces(mode), QStringLiteral("railGround")) },
    };
}

bool isOnAxis(const Color &color, Mode)
{
    // Exact comparison of doubles works here because grey() fills all three channels from the same
    // division.
    return color.red == color.green && color.green == color.blue;
}

namespace Keycap {
Pair face(Mode mode)
{
    return isPaper(mode) ? Pair { grey(255), grey(243) } : Pair { grey(46), grey(36) };
}
Color rim(Mode mode)
{
    return isPaper(mode) ? grey(255) : grey(58);
}
Color skirt(Mode mode)
{
    return isPaper(mode) ? grey(198) : grey(0);
}
Pair legend(Mode mode)
{
    return isPaper(mode) ? Pair { grey(26), grey(255) } : Pair { grey(255), grey(0) };
}
} // namespace Keycap

double relativeLuminance(const Color &color)
{
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(const Color &a, const Color &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Taking the larger luminance as numerator makes the argument order irrelevant. White against
    // black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes the encoded channel values directly, without going through linear(). White at 0.52 over
// grey 20 gives level 0.52 * 255 + 0.48 * 20 = 142.2. Translucent text has to pass through here
// first, since contrastRatio() knows no alpha.
Color composite(const Color &top, double alpha, const Color &ground)
{
    return { top.red * alpha + ground.red * (1 - alpha),
             top.green * alpha + ground.green * (1 - alpha),
             top.blue * alpha + ground.blue * (1 - alpha) };
}

} // namespace Quillora::ChromePalette

namespace Quillora {

namespace FieldGrades {

const QList<FieldGrade> &allCases()
{
    static const QList<FieldGrade> all { FieldGrade::Full, FieldGrade::Band, FieldGrade::Edge };
    return all;
}

QString rawValue(FieldGrade grade)
{
    switch (grade) {
    case FieldGrade::Full:
        return QStringLiteral("full");
    case FieldGrade::Band:
        return QStringLiteral("band");
    case FieldGrade::Edge:
        return QStringLiteral("edge");
    }
    return QStringLiteral("full");
}

// Compares with the output of rawValue(), so both directions stay in step, but a new grade is only
// found once it is in allCases(). The match is exact: "Band" gives nothing.
std::optional<FieldGrade> fromRawValue(const QString &rawValue)
{
    for (const FieldGrade grade : allCases()) {
        if (FieldGrades::rawValue(grade) == rawValue)
            return grade;
    }
    return std::nullopt;
}

std::optional<double> fadesBy(FieldGrade grade)
{
    switch (grade) {
    case FieldGrade::Full:
        // Full has no fade distance at all, which callers must tell apart from a distance of zero.
        return std::nullopt;
    case FieldGrade::Band:
        return 330.0;
    case FieldGrade::Edge:
        return 210.0;
    }
    return std::nullopt;
}

double ceiling(FieldGrade grade)
{
    return grade == FieldGrade::Edge ? 0.5 : 1.0;
}

bool isReadable(FieldGrade grade)
{
    return grade == FieldGrade::Full;
}

} // namespace FieldGrades

namespace ReadoutPlacement {

// In a container 300 wide, a label 80 wide with the pointer at x = 290 starts from 282, passes the
// limit of 220 and is set to 220.
Point origin(Point pointer, Size label, Size container)
{
    double x = std::max(pointer.x - margin, 0.0);
    if (x > container.width - label.width)
        x = container.width - label.width;
    // A label wider than the container would get a negative x from the step above, so its left
    // edge wins.
    if (label.width >= container.width)
        x = 0;
    double y = pointer.y - margin - label.height;
    if (y < 0) {
        // With the pointer at y = 20 and a label 20 high, the place above is -8, so it moves to
        // 28. In a container 40 high that ends at 48, so it is pulled up to 20.
        y = pointer.y + margin;
        if (y + label.height > container.height)
            y = std::max(container.height - label.height, 0.0);
    }
    return { x, y };
}

} // namespace ReadoutPlacement
} // namespace Quillora
