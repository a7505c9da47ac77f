#pragma once

#include <optional>
#include <span>
#include <vector>

namespace Quillora {

// Splits one buffer of samples into level readings for the live level display. Reading times
// strictly increase within and across calls, even when buffer times repeat.
class LevelSubdivision final {
public:
    static constexpr int subWindowFrames = 800;
    static constexpr double minimumSpacing = 0.0001;

    struct Reading {
        double rms = 0;
        double time = 0;
        bool operator==(const Reading &) const = default;
    };

    // Consecutive windows of `subWindow` frames from frame 0 (the last one shorter), one reading
    // each, timed at the window's first frame. A sample rate of 0 or less gives one reading for
    // the whole buffer at its start; a window of 0 or less (with a rate above 0) gives none.
    std::vector<Reading> readings(std::span<const float> samples, double bufferStart,
                                  double sampleRate, int subWindow = subWindowFrames);

    // The time of the last reading given, if any since the last reset.
    std::optional<double> lastEmitted() const { return m_lastTime; }
    void reset() { m_lastTime.reset(); }

private:
    double nextTime(double time);

    std::optional<double> m_lastTime;
};

} // namespace Quillora
