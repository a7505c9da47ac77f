/*
 * Evaluates the timing curves and the ramps that run along them. Ramp::at() turns clock seconds
 * into progress, and Curve::value() solves the curve's x for that progress and returns its y.
 */
#include "Pill/PillMotion.h"

#include <algorithm>
#include <cmath>

namespace Quillora::PillMotion {

double Curve::value(double t) const
{
    // Written this way so that NaN also gives 0.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    const auto x = [&](double s) {
        return 3 * (1 - s) * (1 - s) * s * x1 + 3 * (1 - s) * s * s * x2 + s * s * s;
    };
    const auto dx = [&](double s) {
        return 3 * (1 - s) * (1 - s) * x1 + 6 * (1 - s) * s * (x2 - x1) + 3 * s * s * (1 - x2);
    };
    // Newton's method converges in a few steps on these curves; bisection catches the rest.
    double s = t;
    bool found = false;
    for (int i = 0; i < 8; ++i) {
        const double error = x(s) - t;
        if (std::abs(error) < 1e-6) {
            found = true;
            break;
        }
        const double slope = dx(s);
        // A nearly flat slope would throw the next step far away, so bisection takes over.
        if (std::abs(slope) < 1e-6)
            break;
        s -= error / slope;
    }
    if (!found) {
        double low = 0;
        double high = 1;
        s = t;
        for (int i = 0; i < 24; ++i) {
            const double value = x(s);
            if (std::abs(value - t) < 1e-6)
                break;
            if (value > t)
                high = s;
            else
                low = s;
            s = (low + high) / 2;
        }
    }
    // Newton's last step may land slightly outside the range.
    s = std::clamp(s, 0.0, 1.0);
    return 3 * (1 - s) * (1 - s) * s * y1 + 3 * (1 - s) * s * s * y2 + s * s * s;
}

double Ramp::at(double now) const
{
    const double begin = start + delay;
    if (now < begin)
        return from;
    // Checking the duration first avoids a division by zero. With start 10, delay 1 and duration
    // 2, time 12 is progress 0.5.
    if (!(duration > 0) || now >= begin + duration)
        return to;
    return from + (to - from) * curve.value((now - begin) / duration);
}

} // namespace Quillora::PillMotion
