/*
 * Maps each retention policy to a raw name, a display title, a day count and an age in seconds,
 * through switches that hold no state. Parsing runs the raw-name table backwards, so a new policy
 * needs a case in each switch and an entry in allCases.
 */
#include "History/RetentionPolicy.h"

using namespace Qt::StringLiterals;

namespace Quillora {

QString toString(RetentionPolicy value)
{
    switch (value) {
    case RetentionPolicy::keepForever:
        return u"keepForever"_s;
    case RetentionPolicy::days30:
        return u"days30"_s;
    case RetentionPolicy::days90:
        return u"days90"_s;
    case RetentionPolicy::days365:
        return u"days365"_s;
    }
    return {};
}

std::optional<RetentionPolicy> retentionPolicyFromString(const QString &raw)
{
    // Searching with toString keeps the raw names in one place; text that matches none of them,
    // the empty string included, gives nullopt.
    for (RetentionPolicy value : RetentionPolicies::allCases) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

std::optional<int> days(RetentionPolicy value)
{
    switch (value) {
    case RetentionPolicy::keepForever:
        return std::nullopt;
    case RetentionPolicy::days30:
        return 30;
    case RetentionPolicy::days90:
        return 90;
    case RetentionPolicy::days365:
        return 365;
    }
    return std::nullopt;
}

QString title(RetentionPolicy value)
{
    switch (value) {
    case RetentionPolicy::keepForever:
        return u"Keep forever"_s;
    case RetentionPolicy::days30:
        return u"Keep for 30 days"_s;
    case RetentionPolicy::days90:
        return u"Keep for 90 days"_s;
    case RetentionPolicy::days365:
        return u"Keep for a year"_s;
    }
    return {};
}

// Each age is the result of days() times 86,400, for example 30 × 86,400 = 2,592,000, so the two
// tables must change together.
std::optional<qint64> sweepAgeSeconds(RetentionPolicy value)
{
    switch (value) {
    case RetentionPolicy::keepForever:
        return std::nullopt;
    case RetentionPolicy::days30:
        return 2'592'000;
    case RetentionPolicy::days90:
        return 7'776'000;
    case RetentionPolicy::days365:
        return 31'536'000;
    }
    return std::nullopt;
}

} // namespace Quillora
