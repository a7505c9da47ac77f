#pragma once

// The pill's two timing curves and how reduced motion shortens durations.
namespace Quillora::PillMotion {

// A cubic timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1).
struct Curve {
    double x1, y1, x2, y2;
    // The eased progress for the time progress `t`; t outside 0…1 is clamped.
    double value(double t) const;
};

// Hover, focus, press, drag, dimming and state changes.
inline constexpr Curve quick { 0.22, 0.61, 0.36, 1.0 };
// The pill's length, edge, note target, hover cluster, snaps and notices.
inline constexpr Curve settleCurve { 0.32, 0.0, 0.16, 1.0 };

inline double settle(double t)
{
    return settleCurve.value(t);
}

// A duration as shown: 0.6 of it while the desktop asks for reduced motion.
inline double duration(double seconds, bool reduceMotion)
{
    return reduceMotion ? seconds * 0.6 : seconds;
}

// A value easing from `from` to `to` along `curve`, starting `delay` seconds after `start`
// (clock seconds) and lasting `duration`. Views read it against the same clock that set it, so a
// test on a manual clock sees exactly what is drawn at any instant.
struct Ramp {
    double from = 0;
    double to = 0;
    double start = 0;
    double delay = 0;
    double duration = 0;
    Curve curve = quick;

    static Ramp still(double value) { return { value, value }; }

    double at(double now) const;
    bool isRunning(double now) const { return from != to && now < start + delay + duration; }
    double target() const { return to; }
    // A ramp from the value shown at `now` to `target`; zero duration jumps.
    Ramp toward(double target, double now, double seconds, double after = 0,
                Curve along = quick) const
    {
        return { at(now), target, now, after, seconds, along };
    }
};

} // namespace Quillora::PillMotion
