#pragma once

#include "Base/LocalCalendar.h"
#include "History/Dictation.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

namespace Quillora {

// One day of the history list.
struct HistorySection {
    QString title;
    QDateTime day; // the start of the day in the grouping calendar
    QList<Dictation> rows; // newest first

    bool operator==(const HistorySection &other) const = default;
};

namespace HistorySections {
// Newest day first, each day's rows newest first; rows of equal times keep their input order.
QList<HistorySection> sections(const QList<Dictation> &rows, const QDateTime &now,
                               const LocalCalendar &calendar);
// Adds rows no newer than the last of `sections` at their end: to the last day when they share
// it, else as older days. Returns where the new rows begin: (section, row).
std::pair<int, int> append(QList<HistorySection> &sections, const QList<Dictation> &rows,
                           const QDateTime &now, const LocalCalendar &calendar);
// "Today", "Yesterday", the weekday for 2 to 6 days back, "3 March" earlier this year, else
// "March 2024" (also for a day after today).
QString header(const QDateTime &day, const QDateTime &now, const LocalCalendar &calendar);
} // namespace HistorySections

// Geometry of one history row, shared by the room's views.
namespace HistoryRowMetrics {
inline constexpr double height = 52;
inline constexpr int lines = 2;
inline constexpr double timeColumnX = 0;
inline constexpr double appColumnX = 44;
inline constexpr double textColumnX = 132;
inline constexpr double expandDuration = 0.22;
} // namespace HistoryRowMetrics

namespace ProvenanceLine {
inline const QString separator = QStringLiteral("\u00B7");
// "09:05".
QString time(const QDateTime &date, const LocalCalendar &calendar);
// "09:05 · Mail".
QString text(const QDateTime &date, const QString &appName, const LocalCalendar &calendar);
} // namespace ProvenanceLine

} // namespace Quillora
