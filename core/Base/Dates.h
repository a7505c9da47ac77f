#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace Quillora::Dates {

// Dates in local files are seconds since 2001-01-01 00:00:00 UTC, as a double.
inline constexpr qint64 referenceDateUnixSeconds = 978307200;
double toReferenceSeconds(const QDateTime &dateTime);
QDateTime fromReferenceSeconds(double seconds); // UTC, millisecond precision

// Strict ISO 8601 date-time: "YYYY-MM-DDThh:mm:ss", optional fraction (any number of digits),
// then "Z" or ±hh:mm. A date alone, a missing zone, a space for "T" or out-of-range fields give
// nullopt. The result is in UTC.
std::optional<QDateTime> parseIso8601(QStringView text);
// UTC with milliseconds: "2026-12-12T03:57:22.123Z". A date whose UTC form falls outside years 1
// to 9999 is clamped to that range, so what is written always parses back.
QString formatIso8601(const QDateTime &dateTime);

// The same form without a fractional part, for texts that carry whole seconds (log lines, note
// files): parsing refuses a fraction; formatting drops the milliseconds ("2026-12-12T03:57:22Z").
std::optional<QDateTime> parseIso8601WholeSeconds(QStringView text);
QString formatIso8601WholeSeconds(const QDateTime &dateTime);

} // namespace Quillora::Dates
