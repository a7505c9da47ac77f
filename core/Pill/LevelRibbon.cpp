/*
 * Turns input levels into a short energy history and shapes it for drawing. push() removes the
 * gain, follows digital silence and collects decibel samples until half a second has passed;
 * finishCalibration() then sets the noise floor and replays them through condition(), which
 * smooths each level and appends it to the history. energy() and samples() read that history by
 * interpolation. Its times must never decrease, because both trimming and lookup search it by
 * halving. The RibbonGeometry functions hold no state.
 */
#include "Pill/LevelRibbon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quillora {

void RibbonModel::beginSession(double time)
{
    m_readings.clear();
    m_calibrationSamples.clear();
    m_sessionStart = time;
    m_isCalibrated = false;
    m_floorDB = -50.0;
    m_smoothed = 0;
    m_peak = 0;
    m_peakHoldUntil = 0;
    m_lastPushTime.reset();
    m_digitalSilenceSince.reset();
    m_quietSince.reset();
    m_isDeaf = false;
    m_isQuiet = false;
}

void RibbonModel::push(double rms, double time)
{
    if (!std::isfinite(rms) || !std::isfinite(time))
        return;
    // A gain of zero gives an infinite or undefined level, which the next check drops.
    double level = rms / inputGain;
    if (!std::isfinite(level))
        return;
    if (level <= 0)
        level = 0;
    // Without beginSession(), the first accepted reading starts the session.
    if (!m_sessionStart)
        m_sessionStart = time;

    if (level < digitalSilenceRMS) {
        if (!m_digitalSilenceSince)
            m_digitalSilenceSince = time;
        // The silent run must be unbroken: a single level at or above the threshold restarts the
        // count.
        m_isDeaf = time - *m_digitalSilenceSince >= deafThreshold;
    } else {
        m_digitalSilenceSince.reset();
        m_isDeaf = false;
    }

    // The lower bound keeps the logarithm finite; zero input becomes -100 dB.
    const double db = 20 * std::log10(std::max(level, 0.00001));
    // Readings taken during calibration are also conditioned at once against the provisional -50
    // dB floor, so the history moves from the start. The one that completes calibration returns
    // early, since the replay already includes it; conditioning it again would enter it twice.
    if (!m_isCalibrated) {
        m_calibrationSamples.push_back({ time, db });
        if (time - *m_sessionStart >= 0.5) {
            finishCalibration();
            return;
        }
    }
    condition(db, time);
}

void RibbonModel::finishCalibration()
{
    if (!m_calibrationSamples.empty()) {
        std::vector<double> dbs;
        dbs.reserve(m_calibrationSamples.size());
        for (const Point &sample : m_calibrationSamples)
            dbs.push_back(sample.value);
        std::sort(dbs.begin(), dbs.end());
        const auto last = double(dbs.size() - 1);
        // Takes the level a fifth of the way up the sorted samples, so speech during calibration
        // hardly raises the floor: with 11 samples it is index 2, the third quietest. The clamp
        // below keeps the floor at least 22 dB under the -12 dB full-scale point.
        const auto index = std::size_t(std::clamp(std::round(last * 0.2), 0.0, last));
        m_floorDB = std::clamp(dbs[index], -60.0, -34.0);
    }
    m_isCalibrated = true;
    std::vector<Point> taken;
    taken.swap(m_calibrationSamples);
    m_calibrationSamples.reserve(taken.capacity());
    // The provisional history and smoothing are dropped before the replay, or old and new readings
    // would mix. The digital silence run stays, as it does not depend on the floor.
    m_readings.clear();
    m_smoothed = 0;
    m_peak = 0;
    m_peakHoldUntil = 0;
    m_lastPushTime.reset();
    m_quietSince.reset();
    m_isQuiet = false;
    for (const Point &sample : taken)
        condition(sample.value, sample.time);
}

void RibbonModel::condition(double db, double time)
{
    double t = time;
    // A time that runs backwards is held at the previous one, which keeps the history sorted.
    if (m_lastPushTime && *m_lastPushTime >= time)
        t = *m_lastPushTime;
    const std::optional<double> dt
        = m_lastPushTime ? std::optional<double>(t - *m_lastPushTime) : std::nullopt;

    // Maps 4 dB above the floor to 0 and -12 dB to 1. With a floor of -50, -29 dB lies halfway,
    // and the 0.75 power lifts it to about 0.59.
    const double low = m_floorDB + 4;
    const double span = -12 - low;
    double target = 0;
    if (span > 0)
        target = std::pow(std::clamp((db - low) / span, 0.0, 1.0), 0.75);
    else
        target = db >= -12 ? 1 : 0;

    m_lastPushTime = t;
    if (!dt) {
        m_smoothed = target;
    } else if (*dt > 0) {
        // Rises faster than it falls. The exponential uses the elapsed time, so the result depends
        // little on how often levels arrive; 45 ms of a steady rise closes about 63% of the gap.
        const double tau = m_smoothed < target ? 0.045 : 0.12;
        m_smoothed += (target - m_smoothed) * (1 - std::exp(-*dt / tau));
    }

    if (m_smoothed >= m_peak) {
        m_peak = m_smoothed;
        m_peakHoldUntil = t + 0.045;
    } else if (t > m_peakHoldUntil) {
        // After its 45 ms hold the peak falls by 6 per second, but not below the smoothed level.
        m_peak = std::max(m_peak - 6 * dt.value_or(0), m_smoothed);
    }

    double v = std::max(m_smoothed, m_peak);
    // Bends values above 0.88 softly instead of clipping them: 1.0 becomes about 0.97.
    if (v > 0.88)
        v = 0.88 + 0.12 * std::tanh((v - 0.88) / 0.12);

    if (v < quietEnergy) {
        if (!m_quietSince)
            m_quietSince = t;
        m_isQuiet = t - *m_quietSince >= quietThreshold;
    } else {
        m_quietSince.reset();
        m_isQuiet = false;
    }

    m_readings.push_back({ t, v });
    trim(t - 4);
}

void RibbonModel::trim(double cutoff)
{
    if (m_readings.empty() || !(m_readings.front().time < cutoff))
        return;
    // Keep the newest reading before the cutoff as the anchor for interpolation.
    const auto firstKept
        = std::lower_bound(m_readings.begin(), m_readings.end(), cutoff,
                           [](const Point &point, double value) { return point.time < value; });
    // The step back is valid because the front reading is older than the cutoff, so firstKept
    // cannot be the beginning.
    m_readings.erase(m_readings.begin(), firstKept - 1);
}

double RibbonModel::energy(double time) const
{
    if (m_readings.empty() || time < m_readings.front().time)
        return 0;
    if (time == m_readings.front().time)
        return m_readings.front().value;
    if (time >= m_readings.back().time)
        return m_readings.back().value;
    // Throughout the search, lo is at or before the time and hi is after it.
    std::size_t lo = 0;
    std::size_t hi = m_readings.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (m_readings[mid].time <= time)
            lo = mid;
        else
            hi = mid;
    }
    const Point &a = m_readings[lo];
    const Point &b = m_readings[hi];
    if (b.time - a.time > 0)
        return a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time);
    return b.value;
}

bool RibbonModel::isScrolling(double time, double width, double speed) const
{
    return !m_readings.empty() && time - width / speed < m_readings.back().time;
}

double RibbonModel::energy(double x, double endingAt, double width, double speed) const
{
    // The right end shows endingAt and the left the oldest moment: at width 84 and speed 42, x 0
    // lies 2 seconds back.
    return energy(endingAt - (width - x) / speed);
}

std::vector<RibbonSample> RibbonModel::samples(double endingAt, double width, double speed,
                                               double step) const
{
    std::vector<RibbonSample> result;
    if (!(width > 0) || !(step > 0))
        return result;
    result.reserve(std::size_t(width / step) + 1);
    // The small slack keeps the sample at the right end when repeated steps overshoot it by
    // rounding.
    for (double x = 0; x <= width + 0.0001; x += step) {
        const double e = energy(x, endingAt, width, speed);
        result.push_back({ x, e, RibbonGeometry::halfThickness(e, x, width) });
    }
    return result;
}

namespace RibbonGeometry {

namespace {

double s(double u)
{
    if (u <= 0)
        return 0;
    u = std::min(u, 1.0);
    return u * u * (3 - 2 * u);
}

constexpr double twoPi = 2 * std::numbers::pi;

} // namespace

double smoothstep(double edge0, double edge1, double x)
{
    // Equal edges become a hard step, which avoids dividing by zero.
    if (edge1 == edge0)
        return x < edge0 ? 0 : 1;
    return s((x - edge0) / (edge1 - edge0));
}

double taper(double x, double width)
{
    return taperFloor + (1 - taperFloor) * s(x / taperLength) * s((width - x) / taperLength);
}

double halfThickness(double energy, double x, double width)
{
    return (hMin + (hMax - hMin) * energy) * taper(x, width);
}

double centerline(double x, double time, double midY)
{
    // Two waves of different lengths drift in opposite directions, straying at most 1.25 from
    // midY.
    return midY + 0.8 * std::sin(twoPi * x / 84 + 0.55 * time)
        + 0.45 * std::sin(twoPi * x / 39 - 0.31 * time);
}

double idleHalfThickness(double x, double time, double width, double amplitude, double period)
{
    return hMin * (1 + amplitude * std::sin(twoPi * (x / idleWavelength + time / period)))
        * taper(x, width);
}

double idleSwellSpeed(double period)
{
    return idleWavelength / period;
}

double drainMultiplier(double x, double progress, double width, double halfThickness)
{
    const double edge = progress * width;
    // The factor that shrinks this thickness to the tapered minimum of 0.2625; a thickness of
    // 2.625 gives 0.1. Drained points get this factor, and it climbs to 1 over the 24 units past
    // the edge.
    const double f = halfThickness > 0 ? hMin * taperFloor / halfThickness : 1;
    const double m = smoothstep(edge, edge + 24, x);
    return f + m * (1 - f);
}

double drainDotX(double progress, double width)
{
    return progress * width + 24;
}

std::optional<double> shimmerCenter(double elapsed, double width, double sweep, double gap)
{
    const double phase = std::fmod(elapsed, sweep + gap);
    if (!(phase < sweep))
        return std::nullopt;
    const double p = phase / sweep;
    const double eased = p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
    // The centre travels from one band width before the left end to one past the right, so the
    // shimmer enters and leaves out of view.
    return (width + 2 * shimmerBandWidth) * eased - shimmerBandWidth;
}

double workingBarEnergy(double x, std::optional<double> shimmerCentre)
{
    if (!shimmerCentre)
        return workingEnergy;
    return workingEnergy
        + shimmerLift * std::max(0.0, 1 - std::abs(x - *shimmerCentre) / (shimmerBandWidth / 2));
}

double hardCutX(double progress, double width)
{
    // Progress counts only up to 0.55, so 45% of the width survives: at width 100, progress 0.3
    // cuts at 70 and 1 at 45.
    const double f = progress <= 0 ? 1 : 1 - std::min(progress, hardCutProgress);
    return width * f;
}

double hardCutMultiplier(double x, double progress, double width)
{
    return x <= hardCutX(progress, width) ? 1 : 0;
}

} // namespace RibbonGeometry

} // namespace Quillora
