/*
 * Measures contrast with the WCAG luminance formula and mixes one colour over another.
 */
#include "Pill/PillPalette.h"

#include <algorithm>
#include <cmath>

namespace Quillora {

namespace {

double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double InkColor::relativeLuminance() const
{
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double InkColor::contrastRatio(const InkColor &other) const
{
    const double a = relativeLuminance();
    const double b = other.relativeLuminance();
    // The lighter colour goes on top, so the order of the two does not matter; black and white
    // give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

InkColor InkColor::composited(double alpha, const InkColor &background) const
{
    // Mixes the encoded sRGB values directly, without linear().
    return { (1 - alpha) * background.red + alpha * red,
             (1 - alpha) * background.green + alpha * green,
             (1 - alpha) * background.blue + alpha * blue };
}

} // namespace Quillora
