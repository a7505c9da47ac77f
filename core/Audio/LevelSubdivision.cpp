/*
 * Turns a buffer of samples into timed loudness readings, one root mean square per window.
 * readings() cuts the windows and passes each start time through nextTime(), which remembers the
 * last time given across calls. Buffers therefore have to be fed in order, with a reset before an
 * unrelated stream.
 */
#include "Audio/LevelSubdivision.h"

#include <algorithm>
#include <cmath>

namespace Quillora {

namespace {

double rootMeanSquare(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * static_cast<double>(s);
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace

double LevelSubdivision::nextTime(double time)
{
    // After a reading at 2.0, another at 2.0 or earlier becomes 2.0001.
    if (m_lastTime && time < *m_lastTime + minimumSpacing)
        time = *m_lastTime + minimumSpacing;
    m_lastTime = time;
    return time;
}

std::vector<LevelSubdivision::Reading> LevelSubdivision::readings(std::span<const float> samples,
                                                                  double bufferStart,
                                                                  double sampleRate, int subWindow)
{
    std::vector<Reading> result;
    if (samples.empty())
        return result;
    // Written as a negation so that NaN also lands here, before the division by the rate.
    if (!(sampleRate > 0)) {
        const double rms = rootMeanSquare(samples);
        result.push_back({ rms, nextTime(bufferStart) });
        return result;
    }
    if (subWindow <= 0)
        return result;
    const auto window = static_cast<std::size_t>(subWindow);
    // 2000 samples with a window of 800 give windows at 0, 800 and 1600, the last holding 400.
    for (std::size_t first = 0; first < samples.size(); first += window) {
        const std::size_t count = std::min(window, samples.size() - first);
        const double rms = rootMeanSquare(samples.subspan(first, count));
        const double time = bufferStart + static_cast<double>(first) / sampleRate;
        result.push_back({ rms, nextTime(time) });
    }
    return result;
}

} // namespace Quillora
