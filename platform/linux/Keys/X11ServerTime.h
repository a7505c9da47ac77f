#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace Quillora::X11 {

// Turns the X server's key timestamps (milliseconds, wrapping every 49.7 days) into uptimes on
// another clock. Each key is stamped with the server time it was pressed at; where that lies on
// the other clock is learnt from when keys are read: the reading with the least delay gives the
// offset, so a key is never placed after it was read, and two keys stay as far apart as the
// server saw them, however late either was read.
class ServerTime {
public:
    // The uptime of a key the server stamped `serverMs`, read at `readAt`.
    double map(std::uint32_t serverMs, double readAt)
    {
        std::int64_t unwrapped = serverMs;
        if (m_last) {
            // The difference from the previous stamp, across a wrap of the 32-bit counter.
            const auto step = static_cast<std::int32_t>(serverMs - m_lastRaw);
            unwrapped = *m_last + step;
        }
        m_last = unwrapped;
        m_lastRaw = serverMs;
        const double seconds = static_cast<double>(unwrapped) / 1000.0;
        if (readAt - seconds < m_offset)
            m_offset = readAt - seconds;
        return seconds + m_offset;
    }

private:
    std::optional<std::int64_t> m_last;
    std::uint32_t m_lastRaw = 0;
    double m_offset = std::numeric_limits<double>::infinity();
};

} // namespace Quillora::X11
