#pragma once

#include "Audio/LevelSubdivision.h"

#include <QtCore/QList>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Quillora {

struct RibbonSample {
    double x = 0;
    double energy = 0;
    double halfThickness = 0;
    bool operator==(const RibbonSample &other) const = default;
};

// Turns level readings into a normalised energy history of about four seconds, calibrated
// against the session's noise floor, and tells when the input is digital silence (deaf) or
// quiet. Main thread only.
class RibbonModel final {
public:
    static constexpr double digitalSilenceRMS = 0.0001;
    static constexpr double deafThreshold = 2.5;
    static constexpr double quietEnergy = 0.06;
    static constexpr double quietThreshold = 0.4;

    void beginSession(double time);
    // A reading whose level or time is not finite is ignored: it must not poison the
    // smoothed energy nor the deafness and quiet runs.
    void push(double rms, double time);

    double energy(double time) const;
    double energy(double x, double endingAt, double width, double speed) const;
    // Whether a history `width` wide scrolling at `speed` still changes at `time`: some of it
    // shows the time before the last reading. Past that every point holds the last reading.
    bool isScrolling(double time, double width, double speed) const;
    std::vector<RibbonSample> samples(double endingAt, double width, double speed,
                                      double step) const;

    double inputGain = 1.0;
    double noiseFloorDB() const { return m_floorDB; }
    bool isDeaf() const { return m_isDeaf; }
    bool isQuiet() const { return m_isQuiet; }
    bool isCalibrated() const { return m_isCalibrated; }
    std::optional<double> sessionStart() const { return m_sessionStart; }

private:
    struct Point {
        double time;
        double value; // energy in the history, dB in the calibration samples
    };

    void finishCalibration();
    void condition(double db, double time);
    void trim(double cutoff);

    std::vector<Point> m_readings;
    std::optional<double> m_sessionStart;
    std::vector<Point> m_calibrationSamples;
    bool m_isCalibrated = false;
    double m_floorDB = -50.0;
    double m_smoothed = 0;
    double m_peak = 0;
    double m_peakHoldUntil = 0;
    std::optional<double> m_lastPushTime;
    std::optional<double> m_digitalSilenceSince;
    std::optional<double> m_quietSince;
    bool m_isDeaf = false;
    bool m_isQuiet = false;
};

// Drawing constants and pure shape functions of the ribbon and the bar meter.
namespace RibbonGeometry {

inline constexpr double hMin = 0.75;
inline constexpr double hMax = 5.0;
inline constexpr double taperLength = 12;
inline constexpr double taperFloor = 0.35;
inline constexpr double scrollSpeed = 42;
inline constexpr double idleWavelength = 76;
inline constexpr double hardCutDuration = 0.22;
inline constexpr double hardCutProgress = 0.55;
inline constexpr double hardCutSurvivingFraction = 1 - hardCutProgress;
inline constexpr double shimmerBandWidth = 44;
inline constexpr double workingEnergy = 0.1;
inline constexpr double shimmerLift = 0.34;

double smoothstep(double edge0, double edge1, double x);
double taper(double x, double width);
double halfThickness(double energy, double x, double width);
double centerline(double x, double time, double midY);
double idleHalfThickness(double x, double time, double width, double amplitude, double period);
double idleSwellSpeed(double period);
double drainMultiplier(double x, double progress, double width, double halfThickness);
double drainDotX(double progress, double width);
std::optional<double> shimmerCenter(double elapsed, double width, double sweep, double gap);
double workingBarEnergy(double x, std::optional<double> shimmerCentre);
double hardCutMultiplier(double x, double progress, double width);
double hardCutX(double progress, double width);

} // namespace RibbonGeometry

} // namespace Quillora
