/*
 * Checks conversions between dates and text, expansion of format strings and lookup of environment
 * variables. Most tests are tables: each row holds an input and the exact result, and a trace
 * names the failing row. The date tests also feed written text back to the parser, because what
 * the formatter writes must be readable again. The functions are called with plain values and keep
 * no state between tests; the last test alone changes the process environment, and undoes it.
 */
#include "Base/Dates.h"
#include "Base/Environment.h"
#include "Base/Format.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quillora;

namespace {

// Fixes the zone to UTC so that expected values do not depend on the machine's time zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

TEST(Dates, ReferenceSecondsCountFrom2001)
{
    EXPECT_EQ(Dates::toReferenceSeconds(utc(2001, 1, 1, 0, 0, 0)), 0.0);
    // Instants before 2001 count backwards: half a second before midnight is -0.5, with the
    // fraction kept.
    EXPECT_EQ(Dates::toReferenceSeconds(utc(2000, 12, 31, 23, 59, 59, 500)), -0.5);
    // 978307200000 is 2001-01-01 UTC in Unix milliseconds. The expected value is built with one
    // division by 1000.0, because the comparison of doubles is exact.
    EXPECT_EQ(
        Dates::toReferenceSeconds(utc(2026, 12, 12, 3, 57, 22, 123)),
        static_cast<double>(utc(2026, 12, 12, 3, 57, 22, 123).toMSecsSinceEpoch() - 978307200000LL)
            / 1000.0);

    // 787204642 seconds are 9111 days (787190400) plus 14242 seconds, which is 03:57:22 on 12
    // December 2025.
    const QDateTime back = Dates::fromReferenceSeconds(787204642.123);
    EXPECT_EQ(back, utc(2025, 12, 12, 3, 57, 22, 123));
    EXPECT_EQ(back.timeSpec(), Qt::UTC);
    // A value a hair below a millisecond boundary rounds to it rather than truncating.
    EXPECT_EQ(Dates::fromReferenceSeconds(0.0009999999), utc(2001, 1, 1, 0, 0, 0, 1));

    // Damaged files can hold anything; these must not produce a bogus date.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300 }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Dates::fromReferenceSeconds(bad).isValid());
    }
}

TEST(Dates, ParsesStrictIso8601)
{
    struct Case {
        const char *text;
        // nullopt marks text that the parser must refuse.
        std::optional<QDateTime> expected;
    };
    const QDateTime base = utc(2026, 12, 12, 3, 57, 22);
    // Fractions may have any of the lengths shown: .1 means 100 ms, and digits past the third are
    // cut, so .123999999 stays 123. Offsets are taken off to reach UTC: 05:57:22+02:00 is
    // 03:57:22, and 23:27:22-04:30 becomes 03:57:22 on the next day. February 29 is accepted in
    // 2000 but refused in 1900 and 2023. The remaining rows lack a part, use another separator or
    // letter case, go out of range or carry a trailing space.
    const Case cases[] = {
        { "2026-12-12T03:57:22Z", base },
        { "2026-12-12T03:57:22.123Z", base.addMSecs(123) },
        { "2026-12-12T03:57:22.1Z", base.addMSecs(100) },
        { "2026-12-12T03:57:22.123999999Z", base.addMSecs(123) },
        { "2026-12-12T05:57:22+02:00", base },
        { "2026-12-11T23:27:22-04:30", base },
        { "2026-12-12T03:57:22.5+00:00", base.addMSecs(500) },
        { "2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0) },
        { "2000-02-29T23:59:59Z", utc(2000, 2, 29, 23, 59, 59) },
        { "2026-12-12", std::nullopt },
        { "2026-12-12T03:57:22", std::nullopt },
        { "2026-12-12T03:57Z", std::nullopt },
        { "2026-12-12 03:57:22Z", std::nullopt },
        { "2026-12-12t03:57:22z", std::nullopt },
        { "2026-12-12T24:00:00Z", std::nullopt },
        { "2026-13-01T00:00:00Z", std::nullopt },
        { "2026-00-01T00:00:00Z", std::nullopt },
        { "2026-02-30T00:00:00Z", std::nullopt },
        { "2023-02-29T00:00:00Z", std::nullopt },
        { "1900-02-29T00:00:00Z", std::nullopt },
        { "2026-12-12T03:60:00Z", std::nullopt },
        { "2026-12-12T03:57:60Z", std::nullopt },
        { "2026-12-12T03:57:22.Z", std::nullopt },
        { "2026-12-12T03:57:22+0200", std::nullopt },
        { "2026-12-12T03:57:22+02", std::nullopt },
        { "2026-12-12T03:57:22+24:00", std::nullopt },
        { "2026-12-12T03:57:22Z ", std::nullopt },
        { "2026-12-12T3:57:22Z", std::nullopt },
        { "26-12-12T03:57:22Z", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Dates::parseIso8601(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, so the dereference of c.expected below cannot hit an empty
        // optional.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected);
            // Comparing two QDateTime values compares instants, so the zone needs its own check:
            // rows written with an offset must come back as UTC too.
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
        }
    }
}

TEST(Dates, FormatsUtcWithMillisecondsAndRoundTrips)
{
    EXPECT_EQ(Dates::formatIso8601(utc(2026, 12, 12, 3, 57, 22, 123)),
              QStringLiteral("2026-12-12T03:57:22.123Z"));
    EXPECT_EQ(Dates::formatIso8601(utc(2026, 1, 2, 3, 4, 5)),
              QStringLiteral("2026-01-02T03:04:05.000Z"));
    // 05:57:22.007 at an offset of 7200 seconds is 03:57:22.007 in UTC. The 7 ms also show that
    // the fraction is padded to three digits.
    const QDateTime offset(QDate(2026, 12, 12), QTime(5, 57, 22, 7), QTimeZone(7200));
    EXPECT_EQ(Dates::formatIso8601(offset), QStringLiteral("2026-12-12T03:57:22.007Z"));
    // An invalid date gives an empty string, not a made-up timestamp.
    EXPECT_EQ(Dates::formatIso8601(QDateTime()), QString());

    for (const char *text : { "2026-12-12T03:57:22.123Z", "1999-12-31T23:59:59.999Z" }) {
        SCOPED_TRACE(text);
        const auto parsed = Dates::parseIso8601(QString::fromLatin1(text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(Dates::formatIso8601(*parsed), QString::fromLatin1(text));
    }
}

TEST(Dates, DatesNearTheEndsOfTheYearRangeAreWrittenSoTheyReadBack)
{
    // Dates at years 1 and 9999 with an offset fall into years 0 or 10000 in UTC; the written
    // form has four year digits, so they are clamped to the first or last writable instant.
    struct Case {
        const char *name;
        QDateTime date;
        // The expected text with milliseconds; writtenWhole is the same instant without them.
        const char *written;
        const char *writtenWhole;
    };
    // Half past midnight on 1 January of year 1 at +01:00 is 23:30 on the day before in UTC, so it
    // is raised to the first instant. 23:00 on the last day of 9999 at -05:00 is 04:00 on 1
    // January 10000, so it is lowered to the last. The two unchanged rows sit exactly on the
    // limits and must pass through.
    const Case cases[] = {
        { "year 1 with a positive offset", QDateTime(QDate(1, 1, 1), QTime(0, 30), QTimeZone(3600)),
          "0001-01-01T00:00:00.000Z", "0001-01-01T00:00:00Z" },
        { "year 9999 with a negative offset",
          QDateTime(QDate(9999, 12, 31), QTime(23, 0), QTimeZone(-5 * 3600)),
          "9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59Z" },
        { "far beyond", QDateTime(QDate(20000, 6, 1), QTime(12, 0), QTimeZone::utc()),
          "9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59Z" },
        { "first instant, unchanged", utc(1, 1, 1, 0, 0, 0), "0001-01-01T00:00:00.000Z",
          "0001-01-01T00:00:00Z" },
        { "last instant, unchanged", utc(9999, 12, 31, 23, 59, 59, 999), "9999-12-31T23:59:59.999Z",
          "9999-12-31T23:59:59Z" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString written = Dates::formatIso8601(c.date);
        EXPECT_EQ(written, QString::fromLatin1(c.written));
        // Clamping is useful only if the parser accepts the outcome, so each written form goes
        // back through the matching parser.
        EXPECT_TRUE(Dates::parseIso8601(written).has_value());
        const QString whole = Dates::formatIso8601WholeSeconds(c.date);
        EXPECT_EQ(whole, QString::fromLatin1(c.writtenWhole));
        EXPECT_TRUE(Dates::parseIso8601WholeSeconds(whole).has_value());
    }
    // A parsed date that lands outside the range in UTC is written clamped too.
    const auto early = Dates::parseIso8601(u"0001-01-01T00:10:00+01:00");
    ASSERT_TRUE(early.has_value());
    EXPECT_TRUE(Dates::parseIso8601(Dates::formatIso8601(*early)).has_value());
}

TEST(Dates, WholeSecondFormRefusesFractions)
{
    // The whole-second parser still takes both Z and a numeric offset; it is the fraction and the
    // bare date that it turns down.
    EXPECT_EQ(Dates::parseIso8601WholeSeconds(u"2024-03-05T14:07:09Z"), utc(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(Dates::parseIso8601WholeSeconds(u"2024-03-05T16:07:09+02:00"),
              utc(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(Dates::parseIso8601WholeSeconds(u"2024-03-05T14:07:09.250Z"), std::nullopt);
    EXPECT_EQ(Dates::parseIso8601WholeSeconds(u"2024-03-05"), std::nullopt);

    // Milliseconds are dropped, never rounded up into the next second.
    EXPECT_EQ(Dates::formatIso8601WholeSeconds(utc(2025, 1, 31, 8, 15, 2, 999)),
              QStringLiteral("2025-01-31T08:15:02Z"));
    EXPECT_EQ(Dates::formatIso8601WholeSeconds(QDateTime()), QString());
}

TEST(Format, ExpandsTheSystemsDirectives)
{
    struct Case {
        const char *name;
        const char *format;
        // An argument can be text, a 64-bit integer or a double, and its kind need not match the
        // directive that uses it.
        QList<FormatArg> args;
        QString expected;
    };
    // Integers are handled as 64 bits whatever the length modifier, so %u of -1 gives
    // 18446744073709551615. A mismatched argument is converted: %d of 2.9 cuts to 2, %d of the
    // text "12" gives 12, and %@ of 2.0 keeps its decimal. Decimals are rounded, so 1234.56 with
    // %.1f becomes 1234.6. A directive with no argument expands to nothing. An unknown one such as
    // %x stays in the text and uses up no argument, so the %@ after it still gets "a".
    const Case cases[] = {
        { "objects in order",
          "%@ and %@",
          { QStringLiteral("a"), QStringLiteral("b") },
          QStringLiteral("a and b") },
        { "integer", "%d words", { std::int64_t(3) }, QStringLiteral("3 words") },
        { "no grouping", "%d", { std::int64_t(1234567) }, QStringLiteral("1234567") },
        { "long long minimum",
          "%lld",
          { std::numeric_limits<std::int64_t>::min() },
          QStringLiteral("-9223372036854775808") },
        { "length modifiers",
          "%i/%ld/%lu/%llu",
          { std::int64_t(1), std::int64_t(-2), std::int64_t(3), std::int64_t(4) },
          QStringLiteral("1/-2/3/4") },
        { "unsigned of negative",
          "%u",
          { std::int64_t(-1) },
          QStringLiteral("18446744073709551615") },
        { "default precision", "%f", { 1.5 }, QStringLiteral("1.500000") },
        { "precision", "%.2f s", { 3.14159 }, QStringLiteral("3.14 s") },
        { "point, not comma", "%.1f", { 1234.56 }, QStringLiteral("1234.6") },
        { "zero precision", "%.0f", { 2.75 }, QStringLiteral("3") },
        { "percent", "100%%", {}, QStringLiteral("100%") },
        { "positional swap",
          "%2$@ %1$@",
          { QStringLiteral("a"), QStringLiteral("b") },
          QStringLiteral("b a") },
        { "positional repeat",
          "%1$@-%1$@ %2$d",
          { QStringLiteral("x"), std::int64_t(9) },
          QStringLiteral("x-x 9") },
        { "positional long", "%1$lld", { std::int64_t(5) }, QStringLiteral("5") },
        { "missing argument", "%@ and %@", { QStringLiteral("a") }, QStringLiteral("a and ") },
        { "missing positional", "[%3$@]", { QStringLiteral("a") }, QStringLiteral("[]") },
        { "integer as object", "%@", { std::int64_t(42) }, QStringLiteral("42") },
        { "decimal as object", "%@", { 2.0 }, QStringLiteral("2.0") },
        { "text as integer", "%d", { QStringLiteral("12") }, QStringLiteral("12") },
        { "decimal as integer", "%d", { 2.9 }, QStringLiteral("2") },
        { "integer as decimal", "%.1f", { std::int64_t(2) }, QStringLiteral("2.0") },
        { "argument text is not expanded",
          "%@ %d",
          { QStringLiteral("%d"), std::int64_t(5) },
          QStringLiteral("%d 5") },
        { "unknown directive kept", "%x %@", { QStringLiteral("a") }, QStringLiteral("%x a") },
        { "trailing percent", "50%", {}, QStringLiteral("50%") },
        { "unicode around", "— %@ …", { QStringLiteral("é") }, QStringLiteral("— é …") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded as UTF-8 because one row has a dash and an ellipsis around its directive. The
        // comparison is exact, so inserted text that was scanned again would show up: "%d" passed
        // as an argument must come out as "%d".
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.args), c.expected);
    }
}

TEST(Environment, TableViewAndProcessSnapshot)
{
    Environment env({ { QStringLiteral("A"), QStringLiteral(" spaced ") } });
    // The spaces around the value are kept; lookup does not trim.
    EXPECT_EQ(env.value(QStringLiteral("A")), QStringLiteral(" spaced "));
    EXPECT_EQ(env.value(QStringLiteral("B")), std::nullopt);
    env.set(QStringLiteral("B"), QString());
    EXPECT_EQ(env.value(QStringLiteral("B")), QString()); // set but empty is not unset
    env.remove(QStringLiteral("A"));
    EXPECT_EQ(env.value(QStringLiteral("A")), std::nullopt);

    // The variable is removed right after the snapshot is taken. The snapshot must still hold
    // "value=1", which shows that it copied the environment, while a new call to system() must
    // read the current state and find nothing.
    qputenv("QUILLORA_BASE_TEST_VARIABLE", "value=1");
    const Environment snapshot = Environment::system();
    qunsetenv("QUILLORA_BASE_TEST_VARIABLE");
    EXPECT_EQ(snapshot.value(QStringLiteral("QUILLORA_BASE_TEST_VARIABLE")),
              QStringLiteral("value=1"));
    EXPECT_EQ(Environment::system().value(QStringLiteral("QUILLORA_BASE_TEST_VARIABLE")),
              std::nullopt);
}
