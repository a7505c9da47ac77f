/*
 * Checks the history's pure text and grouping functions: day sections and their headers, the
 * provenance line, counts and prompts, search patterns, and the test for a raw transcript that
 * differs. No database is opened; rows are built in memory and results are compared with literal
 * strings. The date tests pass in both the current moment and a calendar, so their outcome depends
 * on neither the clock nor the machine's zone. Capture times are written as Berlin wall time but
 * handed over in UTC, which makes the code under test do the conversion back to local days.
 */
#include "History/HistoryCopy.h"
#include "History/HistoryQuery.h"
#include "History/HistorySections.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

LocalCalendar berlin()
{
    return LocalCalendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::English), Qt::Monday);
}

// The arguments are Berlin wall time, the result is UTC. The dates used here fall in winter time,
// one hour ahead, so 9 March 23:59 becomes 22:59 UTC.
QDateTime berlinTime(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone("Europe/Berlin")).toUTC();
}

// Each call draws a new id, so two rows with equal text and time still compare unequal. Expected
// lists must reuse the same objects.
Dictation row(const QString &text, const QDateTime &capturedAt)
{
    return Dictation {
        QUuid::createUuid(), text, text, capturedAt, u"Mail"_s, std::nullopt, false
    };
}

} // namespace

TEST(HistorySections, GroupsByLocalDayNewestFirst)
{
    const auto calendar = berlin();
    const QDateTime now = berlinTime(2026, 3, 10, 12, 0);
    const Dictation morning = row(u"a"_s, berlinTime(2026, 3, 9, 9, 0));
    const Dictation late = row(u"b"_s, berlinTime(2026, 3, 9, 23, 59));
    // 00:01 in Berlin is still the day before in UTC.
    const Dictation afterMidnight = row(u"c"_s, berlinTime(2026, 3, 10, 0, 1));
    // Two rows with the same instant must keep their input order, so sorting newest first has to
    // be stable.
    const Dictation tieFirst = row(u"d"_s, berlinTime(2026, 3, 9, 12, 0));
    const Dictation tieSecond = row(u"e"_s, berlinTime(2026, 3, 9, 12, 0));

    const auto sections = HistorySections::sections(
        { morning, tieFirst, afterMidnight, late, tieSecond }, now, calendar);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, u"Today"_s);
    EXPECT_EQ(sections[0].rows, (QList<Dictation> { afterMidnight }));
    EXPECT_EQ(sections[1].title, u"Yesterday"_s);
    // A section's day is the instant of local midnight, here 23:00 UTC on 8 March.
    EXPECT_EQ(sections[1].day, berlinTime(2026, 3, 9, 0, 0));
    EXPECT_EQ(sections[1].rows, (QList<Dictation> { late, tieFirst, tieSecond, morning }));
    EXPECT_TRUE(HistorySections::sections({}, now, calendar).isEmpty());
}

TEST(HistorySections, Headers)
{
    const auto calendar = berlin();
    const QDateTime now = berlinTime(2026, 3, 10, 12, 0); // a Tuesday
    struct Case {
        QDateTime day;
        QString expected;
    };
    // Weekday names reach back six days, to 4 March. Seven days back would repeat today's weekday,
    // so 3 March shows its date. Another year, or a day still to come, shows month and year.
    const std::vector<Case> cases {
        { berlinTime(2026, 3, 10, 0, 0), u"Today"_s },
        { berlinTime(2026, 3, 9, 0, 0), u"Yesterday"_s },
        { berlinTime(2026, 3, 8, 0, 0), u"Sunday"_s },
        { berlinTime(2026, 3, 4, 0, 0), u"Wednesday"_s },
        { berlinTime(2026, 3, 3, 0, 0), u"3 March"_s },
        { berlinTime(2026, 1, 1, 0, 0), u"1 January"_s },
        { berlinTime(2025, 12, 31, 0, 0), u"December 2025"_s },
        { berlinTime(2026, 3, 11, 0, 0), u"March 2026"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(HistorySections::header(c.day, now, calendar), c.expected);
    }
}

TEST(ProvenanceLine, PadsHoursAndMinutes)
{
    const auto calendar = berlin();
    // Seconds are cut off, not rounded: 07:05:59 stays 07:05.
    EXPECT_EQ(ProvenanceLine::time(berlinTime(2026, 3, 9, 7, 5, 59), calendar), u"07:05"_s);
    EXPECT_EQ(ProvenanceLine::time(berlinTime(2026, 3, 9, 0, 7), calendar), u"00:07"_s);
    EXPECT_EQ(ProvenanceLine::text(berlinTime(2026, 3, 9, 23, 40), u"Notes"_s, calendar),
              u"23:40 · Notes"_s);
}

TEST(HistoryCopy, NumbersAndPrompts)
{
    EXPECT_EQ(HistoryCopy::grouped(0), u"0"_s);
    EXPECT_EQ(HistoryCopy::grouped(999), u"999"_s);
    EXPECT_EQ(HistoryCopy::grouped(1000), u"1,000"_s);
    EXPECT_EQ(HistoryCopy::grouped(1234567), u"1,234,567"_s);
    EXPECT_EQ(HistoryCopy::grouped(-12), u"-12"_s);
    EXPECT_EQ(HistoryCopy::grouped(-1000), u"-1,000"_s);
    // The lowest qint64 has no positive counterpart in that type, so grouping cannot simply negate
    // the number first.
    EXPECT_EQ(HistoryCopy::grouped(std::numeric_limits<qint64>::min()),
              u"-9,223,372,036,854,775,808"_s);
    EXPECT_EQ(HistoryCopy::deleteDay(1, u"Today"_s), u"Delete 1 entry from Today"_s);
    EXPECT_EQ(HistoryCopy::deleteDay(0, u"Today"_s), u"Delete 0 entries from Today"_s);
    EXPECT_EQ(HistoryCopy::offWithEntries(1000),
              u"History is off. Nothing new is being recorded. The 1,000 entries already here "
              "are still searchable."_s);
    EXPECT_EQ(HistoryCopy::clearAllPrompt(1, berlinTime(2026, 1, 5, 10, 0), berlin()),
              u"Delete the 1 entry, from 5 January?"_s);
    // 00:30 in Berlin is still 2 March in UTC, so the prompt must take its date from the
    // calendar's zone.
    EXPECT_EQ(HistoryCopy::clearAllPrompt(1204, berlinTime(2026, 3, 3, 0, 30), berlin()),
              u"Delete all 1,204 entries, going back to 3 March?"_s);
    EXPECT_EQ(HistoryCopy::footer(RetentionPolicy::days90),
              u"Kept for 90 days · on this computer · the service keeps none of it"_s);
}

TEST(HistoryQuery, PatternsAreQuotedPhrases)
{
    struct Case {
        QString text;
        std::optional<QString> expected;
    };
    // A word with no inner separator also matches its hashtag form, unless it already starts with
    // #. One split by punctuation becomes a phrase without that alternative: don't gives "don t".
    // Parentheses appear only when several words are joined by AND. Blank input gives no pattern,
    // while punctuation alone gives an empty phrase. Quoting keeps NOT and * from acting as FTS5
    // query syntax.
    const std::vector<Case> cases {
        { u""_s, std::nullopt },
        { u"  \n "_s, std::nullopt },
        { u"Hello"_s, u"\"hello\" OR \"#hello\""_s },
        { u"#Project"_s, u"\"#project\""_s },
        { u"e-mail"_s, u"\"e mail\""_s },
        { u"C#"_s, u"\"c#\" OR \"#c#\""_s },
        { u"Hello World"_s, u"(\"hello\" OR \"#hello\") AND (\"world\" OR \"#world\")"_s },
        { u"don't panic"_s, u"(\"don t\") AND (\"panic\" OR \"#panic\")"_s },
        { u"NOT a*"_s, u"(\"not\" OR \"#not\") AND (\"a\" OR \"#a\")"_s },
        { u"!!! ??"_s, u"\"\""_s },
        // A letter that joins the next character (U+0D4E) makes one character with a quote or a
        // space after it: every scalar is still judged, so the quote is left out and the space
        // still ends the word.
        { u"\u0D4E\"x"_s, u"\"\u0D4E x\""_s },
        { u"\u0D4E\""_s, u"\"\u0D4E\" OR \"#\u0D4E\""_s },
        { u"a\u0D4E b"_s, u"(\"a\u0D4E\" OR \"#a\u0D4E\") AND (\"b\" OR \"#b\")"_s },
        // A mark stays with the letter before it.
        { u"Cafe\u0301"_s, u"\"cafe\u0301\" OR \"#cafe\u0301\""_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(HistoryQuery::pattern(c.text), c.expected);
    }
}

TEST(Dictation, RawDiffersIgnoresSurroundingWhiteSpace)
{
    Dictation d = row(u"Hello there."_s, QDateTime::currentDateTimeUtc());
    d.rawText = u"  Hello there.\n"_s;
    EXPECT_FALSE(d.rawDiffers());
    // Only white space at the ends is ignored; this text differs in case and in its missing full
    // stop.
    d.rawText = u"hello there"_s;
    EXPECT_TRUE(d.rawDiffers());
}
