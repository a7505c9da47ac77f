#pragma once

#include "Base/LocalCalendar.h"
#include "Usage/UsageLedger.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <optional>

namespace Quillora {

// Totals over the buckets that hold at least one word.
struct UsageSummary {
    qint64 daysUsed = 0;
    qint64 totalWords = 0;
    qint64 totalDictations = 0;
    double spokenSeconds = 0;
    qint64 busiestDayWords = 0;
    std::optional<QDateTime> firstDay;

    static UsageSummary of(const QList<UsageDay> &days);
    static UsageSummary empty() { return {}; }

    // Over more than a minute of speech, else 0; halves round away from zero.
    qint64 wordsPerMinute() const;
    // Seconds saved against typing at `typingWordsPerMinute`; never negative.
    double timeSaved(double typingWordsPerMinute) const;

    bool operator==(const UsageSummary &other) const = default;
};

// One square of the heat map.
struct UsageCell {
    QDateTime day;
    qint64 words = 0;
    int step = 0; // 0 without words, 1 to 4 by share of the busiest day

    bool operator==(const UsageCell &other) const = default;
};

namespace UsageGrid {
inline constexpr int minimumWeeks = 12;
inline constexpr int maximumWeeks = 26;

int weeksToShow(const std::optional<QDateTime> &firstDay, const QDateTime &today,
                const LocalCalendar &calendar);
// `weeks` columns of up to seven days, oldest first; row 0 is the calendar's first weekday and
// the last column holds today.
QList<QList<UsageCell>> weeks(const QList<UsageDay> &days, int weeks, const QDateTime &today,
                              const LocalCalendar &calendar, std::optional<qint64> busiest);
} // namespace UsageGrid

} // namespace Quillora
