#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// How long the history keeps its rows.
enum class RetentionPolicy { keepForever, days30, days90, days365 };

namespace RetentionPolicies {
inline constexpr std::array<RetentionPolicy, 4> allCases { RetentionPolicy::keepForever,
                                                           RetentionPolicy::days30,
                                                           RetentionPolicy::days90,
                                                           RetentionPolicy::days365 };
} // namespace RetentionPolicies

QString toString(RetentionPolicy value);
// Exact, case-sensitive match of a raw value.
std::optional<RetentionPolicy> retentionPolicyFromString(const QString &raw);
std::optional<int> days(RetentionPolicy value);
QString title(RetentionPolicy value);
// The fixed age, in seconds, beyond which the sweep removes a row (days of 86,400 seconds, not
// calendar days); nullopt for keepForever.
std::optional<qint64> sweepAgeSeconds(RetentionPolicy value);

} // namespace Quillora
