/*
 * Checks the text and order a list of notes is shown with: date buckets and headings, pinned and
 * grouped rows, search results, previews, excerpts with highlights, and the messages around
 * deletion. Small helpers build notes and dates from literals, and the tests compare whole results
 * with values worked out by hand. Dates are judged against an explicit "now" and a fixed calendar,
 * so the outcome does not depend on the clock or the machine's settings. The interface language is
 * shared between tests, so a test that changes it must put it back.
 */
#include "Notes/ExcerptPicker.h"
#include "Interface/Strings.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteDeletion.h"
#include "Notes/NoteGrouping.h"

#include "Base/Uuid.h"

#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

// UTC fixes where a day begins, and British English fixes both the names and the day-before-month
// order of titles such as "3 December".
const NoteCalendar::Calendar calendar { QTimeZone::utc(),
                                        QLocale(QLocale::English, QLocale::UnitedKingdom) };

// Expects ISO text. Text that does not parse gives an invalid date rather than a failure here, so
// a typo shows up only in the expectations that use it.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The id is derived from the path, so a test can work it out again with stableID(path) instead of
// keeping the record. The title is the path, not the first line of the body.
NoteRecord note(const QString &path, const QDateTime &modified,
                const QString &body = QStringLiteral("Title\nline"))
{
    NoteRecord record;
    record.id = NoteStore::stableID(path);
    record.relativePath = path;
    record.title = path;
    record.body = body;
    record.modified = modified;
    return record;
}

// Offsets are half-open: range(6, 10) covers the four characters 6 to 9.
CharacterRange range(qint64 a, qint64 b)
{
    return CharacterRange { a, b };
}

} // namespace

TEST(NoteCalendar, BucketsAndTitles)
{
    // One minute past midnight, so that days must be counted by calendar date: 23:59 on the 9th is
    // only two minutes earlier and still counts as yesterday.
    const QDateTime wednesday = at("2025-12-10T00:01:00Z");
    struct Case {
        const char *date;
        NoteCalendar::Bucket bucket;
        const char *row;
        const char *group;
    };
    // The edges matter here. 3 December is exactly seven days back and is already outside the past
    // week, while the 11th lies in the future and falls to older even though its year is the
    // current one. Only older dates have a group header that differs from the row title, as the
    // header drops the day.
    const QList<Case> cases = {
        { "2025-12-10T00:00:30Z", NoteCalendar::Bucket::today, "Today", "Today" },
        { "2025-12-09T23:59:00Z", NoteCalendar::Bucket::yesterday, "Yesterday", "Yesterday" },
        { "2025-12-08T12:00:00Z", NoteCalendar::Bucket::pastWeek, "Monday", "Monday" },
        { "2025-12-03T12:00:00Z", NoteCalendar::Bucket::thisYear, "3 December", "3 December" },
        { "2024-12-09T12:00:00Z", NoteCalendar::Bucket::older, "9 December 2024", "December 2024" },
        { "2025-12-11T12:00:00Z", NoteCalendar::Bucket::older, "11 December 2025",
          "December 2025" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(NoteCalendar::bucket(at(c.date), wednesday, calendar), c.bucket);
        EXPECT_EQ(NoteCalendar::rowTitle(at(c.date), wednesday, calendar),
                  QString::fromUtf8(c.row));
        EXPECT_EQ(NoteCalendar::groupHeader(at(c.date), wednesday, calendar),
                  QString::fromUtf8(c.group));
    }
    // Across the new year the day count is tested before the year.
    const QDateTime january = at("2026-01-03T10:00:00Z");
    // 28 December to 3 January is six days, so the note stays in the past week although the year
    // differs.
    EXPECT_EQ(NoteCalendar::bucket(at("2025-12-28T10:00:00Z"), january, calendar),
              NoteCalendar::Bucket::pastWeek);
    // Fourteen days back and in another year, so the header is the month with its year.
    EXPECT_EQ(NoteCalendar::groupHeader(at("2025-12-20T10:00:00Z"), january, calendar),
              QStringLiteral("December 2025"));
    // A month outside 1 to 12 gives an empty name.
    EXPECT_EQ(NoteCalendar::monthName(13, calendar), QString());
}

TEST(NoteGrouping, GroupsPinsAndResults)
{
    const QDateTime now = at("2025-12-10T12:00:00Z");
    // The oldest note comes first on purpose: the groups must come out newest first whatever the
    // input order. The pinned note is also from today and newer than both others, so it would show
    // up in Today if pinning did not take it out of its date group.
    const QList<NoteRecord> notes = {
        note(QStringLiteral("old.md"), at("2024-05-01T09:00:00Z")),
        note(QStringLiteral("today a.md"), at("2025-12-10T08:05:00Z")),
        note(QStringLiteral("pinned.md"), at("2025-12-10T09:00:00Z")),
        note(QStringLiteral("today b.md"), at("2025-12-10T08:05:00Z")),
    };
    NotePins pins;
    pins.toggle(NoteStore::stableID(QStringLiteral("pinned.md")));
    const QList<NoteGroup> groups = NoteGrouping::groups(notes, pins, now, calendar);
    // Stops the test here on a wrong count, since the lines below index into the groups.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).header, QStringLiteral("Pinned"));
    EXPECT_EQ(groups.at(0).rows.size(), 1);
    EXPECT_EQ(groups.at(1).header, QStringLiteral("Today"));
    EXPECT_EQ(groups.at(1).rows.at(0).path, QStringLiteral("today a.md")); // equal times keep order
    EXPECT_EQ(groups.at(1).rows.at(0).time, QStringLiteral("08:05"));
    EXPECT_EQ(groups.at(1).rows.at(0).preview, QStringLiteral("line"));
    EXPECT_EQ(groups.at(2).header, QStringLiteral("May 2024"));
    EXPECT_TRUE(NoteGrouping::groups({}, NotePins(), now, calendar).isEmpty());

    QList<SearchHit> hits;
    // This hit carries nothing but a path, so its row can only be filled from the loaded note at
    // that path. The highlight expected below lies in that note's body.
    hits.append(SearchHit { {}, QStringLiteral("old.md"), 0, {}, {} });
    // A hit in a note older than the loaded ones is a result too, told by the index.
    const QUuid older = NoteStore::stableID(QStringLiteral("older.md"));
    hits.append(SearchHit { older, QStringLiteral("older.md"), 0, QStringLiteral("Older"),
                            QStringLiteral("Older\nthe first line") });
    const NoteGroup results = NoteGrouping::results(hits, notes, QStringLiteral("LINE"));
    EXPECT_EQ(results.id, QStringLiteral("results"));
    EXPECT_EQ(results.header, QStringLiteral("2 results"));
    EXPECT_EQ(results.rows.at(0).time, std::nullopt);
    // The query is in capitals and the preview is "line", so matching ignores case and the range
    // covers all four characters.
    EXPECT_EQ(results.rows.at(0).highlights, QList<CharacterRange> { range(0, 4) });
    EXPECT_EQ(results.rows.at(1).id, older);
    EXPECT_EQ(results.rows.at(1).title, QStringLiteral("Older"));
    EXPECT_TRUE(results.rows.at(1).preview.contains(QStringLiteral("line")));
    // No hits still give a group with a header, whereas grouping no notes gives no group at all.
    EXPECT_EQ(NoteGrouping::results({}, notes, QStringLiteral("x")).header,
              QStringLiteral("0 results"));

    const QUuid a = NoteStore::stableID(QStringLiteral("today a.md"));
    const QUuid b = NoteStore::stableID(QStringLiteral("today b.md"));
    const QUuid old = NoteStore::stableID(QStringLiteral("old.md"));
    // Rows run pinned, today a, today b, old. Removing a row selects the one after it, so a gives
    // b. The last row has none after it, so old gives b as well, across the group border. An id
    // found in no row gives the first row, and removing the only row leaves no selection.
    EXPECT_EQ(NoteGrouping::selection(a, groups), b);
    EXPECT_EQ(NoteGrouping::selection(old, groups), b);
    EXPECT_EQ(NoteDeletion::selection(QUuid::createUuid(), groups),
              NoteStore::stableID(QStringLiteral("pinned.md")));
    EXPECT_EQ(
        NoteGrouping::selection(
            old, { NoteGroup { QStringLiteral("x"), QStringLiteral("x"), { groups.at(2).rows } } }),
        std::nullopt);
}

TEST(NotePins, StoredFormIsCanonicalAndSorted)
{
    // Text that is no UUID is dropped, the two spellings of the b id become one, and the rest is
    // written in capitals in sorted order.
    NotePins pins({ QStringLiteral("not a uuid"),
                    QStringLiteral("bbbbbbbb-0000-4000-8000-000000000000"),
                    QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000"),
                    QStringLiteral("BBBBBBBB-0000-4000-8000-000000000000") });
    EXPECT_EQ(pins.stored(),
              (QStringList { QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000"),
                             QStringLiteral("BBBBBBBB-0000-4000-8000-000000000000") }));
    // The id is already held in another letter case, so toggling takes it out and one id is left.
    pins.toggle(*parseUuid(QStringLiteral("aaaaaaaa-0000-4000-8000-000000000000")));
    EXPECT_EQ(pins.ids().size(), 1);
}

TEST(ExcerptPicker, Previews)
{
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("# Groceries\n\nMilk and eggs"), 64),
              QStringLiteral("Milk and eggs"));
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("Groceries\nMilk and eggs"), 64),
              QStringLiteral("Milk and eggs"));
    // The title line is skipped, and so is a heading after it, until a line of plain text is
    // found.
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("Notes\n## Monday\nCall the bank"), 64),
              QStringLiteral("Call the bank"));
    // The only line is the title, so nothing is left to preview.
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("one line"), 64), QString());
    const QString exact(64, QLatin1Char('x'));
    // Exactly 64 characters stay whole. With a 65th the first 64 are kept and the ellipsis is
    // added on top of the limit.
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("t\n") + exact, 64), exact);
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("t\n") + exact + QLatin1Char('y'), 64),
              exact + QStringLiteral("…"));
    // A note written with CR LF line ends has lines like any other.
    EXPECT_EQ(ExcerptPicker::preview(QStringLiteral("Groceries\r\nMilk and eggs\r\n"), 64),
              QStringLiteral("Milk and eggs"));
    // A heading is one to six hashes followed by a space, with leading blanks allowed. A missing
    // space, a seventh hash or a tab in place of the space makes it ordinary text.
    EXPECT_TRUE(ExcerptPicker::isHeading(QStringLiteral("  ###### x")));
    EXPECT_FALSE(ExcerptPicker::isHeading(QStringLiteral("#tag")));
    EXPECT_FALSE(ExcerptPicker::isHeading(QStringLiteral("####### x")));
    EXPECT_FALSE(ExcerptPicker::isHeading(QStringLiteral("#\tx")));
}

// A pasted log of megabytes on one line is previewed from its start, cut where a short line of
// the same characters is: a character of many marks is never cut through, trailing blanks after
// a line that fits are trimmed, and a line of clusters too long to find in its start is still
// cut after its first characters.
TEST(ExcerptPicker, PreviewsALongLineAsItsStart)
{
    const QString log = QStringLiteral("ERROR worker 7 the request was recieved and answered; ");
    QString megabytes;
    while (megabytes.size() < (4 << 20))
        megabytes += log;
    // One visible character of two code units: 64 of them are 128 units and must still count as
    // fitting the limit.
    const QString e = QStringLiteral("e\u0301");
    // e with 300 acute accents: one character of 301 code units.
    const QString heavy = QStringLiteral("e") + QString(300, QChar(0x0301));
    // The limit counts characters, not code units: 63 x and one heavy character make 64 characters
    // but 364 units, and the cut must come after the last mark.
    const struct {
        QString line;
        QString shown;
    } cases[] = {
        { megabytes, megabytes.left(64) + QStringLiteral("…") },
        { QStringLiteral("  \t") + megabytes, megabytes.left(64) + QStringLiteral("…") },
        { e.repeated(64) + QStringLiteral("   "), e.repeated(64) },
        { e.repeated(64) + QStringLiteral("x"), e.repeated(64) + QStringLiteral("…") },
        { QString(63, QLatin1Char('x')) + heavy + QStringLiteral("tail"),
          QString(63, QLatin1Char('x')) + heavy + QStringLiteral("…") },
        { heavy.repeated(66), heavy.repeated(64) + QStringLiteral("…") },
        { heavy.repeated(64) + QStringLiteral(" \t"), heavy.repeated(64) },
    };
    // The line sits between a title and a further line, so the preview must also stop at the line
    // break. A failure names only the start of the line, which may be megabytes long.
    for (const auto &c : cases)
        EXPECT_EQ(ExcerptPicker::preview(
                      QStringLiteral("Log\n\n") + c.line + QStringLiteral("\nnext"), 64),
                  c.shown)
            << c.line.left(80).toStdString();
}

TEST(ExcerptPicker, ExcerptsAndHighlights)
{
    EXPECT_EQ(ExcerptPicker::excerpt(QStringLiteral("MILK"),
                                     QStringLiteral("# Shopping\n- buy Milk"), 64),
              (Excerpt { QStringLiteral("- buy Milk"), { range(6, 10) } }));

    QString line(200, QLatin1Char('a'));
    // Replaces three characters by three, so the line stays 200 long wherever the match is put.
    const auto windowAround = [&](int position) {
        QString text = line;
        text.replace(position, 3, QStringLiteral("zzz"));
        return ExcerptPicker::excerpt(QStringLiteral("zzz"), QStringLiteral("t\n") + text, 64).text;
    };
    const QString middle = windowAround(150);
    // 64 characters and an ellipsis on each side.
    EXPECT_EQ(middle.size(), 66);
    EXPECT_TRUE(middle.startsWith(QStringLiteral("…")) && middle.endsWith(QStringLiteral("…")));
    // The window starts 21 characters before the match, a third of 64 rounded down, and the
    // leading ellipsis adds one. For a match at 150 it runs from 129 to 193, inside the line at
    // both ends. A match at 190 or at 10 brings the window up against one end, where no ellipsis
    // is due.
    EXPECT_EQ(middle.indexOf(QStringLiteral("zzz")), 1 + 21);
    EXPECT_TRUE(windowAround(190).startsWith(QStringLiteral("…")));
    EXPECT_FALSE(windowAround(190).endsWith(QStringLiteral("…")));
    EXPECT_TRUE(windowAround(10).endsWith(QStringLiteral("…")));
    EXPECT_FALSE(windowAround(10).startsWith(QStringLiteral("…")));

    QString indented = QString(30, QLatin1Char(' ')) + line;
    indented.replace(30 + 100, 3, QStringLiteral("zzz"));
    const Excerpt clipped = ExcerptPicker::excerpt(QStringLiteral("zzz"), indented, 64);
    // Highlights count in the text as shown, ellipsis included and indentation dropped: 1 + 21 =
    // 22, although the match is at 130 in the source.
    EXPECT_EQ(clipped.highlights.first(), range(22, 25));

    // A match in a heading does not count, and a query of punctuation has nothing to match. Both
    // fall back to the first line that is not a heading, without highlights.
    EXPECT_EQ(ExcerptPicker::excerpt(QStringLiteral("title"), QStringLiteral("# Title\nplain"), 64),
              (Excerpt { QStringLiteral("plain"), {} }));
    EXPECT_EQ(ExcerptPicker::excerpt(QStringLiteral("!!"), QStringLiteral("First\nsecond"), 64),
              (Excerpt { QStringLiteral("First"), {} }));
    // Overlapping matches of different terms are kept as separate ranges, not merged.
    EXPECT_EQ(ExcerptPicker::highlights({ QStringLiteral("mil"), QStringLiteral("milk") },
                                        QStringLiteral("milk")),
              (QList<CharacterRange> { range(0, 3), range(0, 4) }));
    EXPECT_EQ(ExcerptPicker::highlights({ QStringLiteral("a") }, QStringLiteral("banana")),
              (QList<CharacterRange> { range(1, 2), range(3, 4), range(5, 6) }));
}

TEST(NoteDeletion, Texts)
{
    EXPECT_EQ(NoteDeletion::undoMessage(QStringLiteral("   ")),
              QStringLiteral("“Untitled” moved to Trash."));
    EXPECT_EQ(
        NoteDeletion::failureMessage(QStringLiteral("Plan"), QStringLiteral("Permission denied")),
        QStringLiteral("Couldn't move “Plan” to the Trash — Permission denied."));
    // A reason that already ends with a full stop gets no second one, and a blank reason is
    // replaced by a general one.
    EXPECT_EQ(NoteDeletion::failureMessage(QStringLiteral("Plan"), QStringLiteral("Busy.")),
              QStringLiteral("Couldn't move “Plan” to the Trash — Busy."));
    EXPECT_EQ(NoteDeletion::failureMessage(QStringLiteral("Plan"), QStringLiteral(" \n")),
              QStringLiteral("Couldn't move “Plan” to the Trash — the file could not be moved."));
    EXPECT_EQ(NoteDeletion::restoredMessage(QStringLiteral(" Plan ")),
              QStringLiteral("“Plan” is back."));
    // A single note is deleted without a question, so there is no text to show.
    EXPECT_EQ(NoteDeletion::confirmation(1), std::nullopt);
    EXPECT_EQ(NoteDeletion::confirmation(3), QStringLiteral("Delete 3 notes?"));
    EXPECT_EQ(NoteDeletion::undoMessage(QStringLiteral(" ")),
              QStringLiteral("“Untitled” moved to Trash."));
    {
        // The question and the stand-in title follow the interface language.
        Strings::use(InterfaceLocale::German);
        // Restores English however the block is left. Otherwise later tests in the same process
        // would compare English texts with German ones.
        const auto english = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
        EXPECT_EQ(NoteDeletion::confirmation(3), QStringLiteral("3 Notizen löschen?"));
        EXPECT_EQ(NoteDeletion::untitled(), QStringLiteral("Ohne Titel"));
    }
    // Notices are equal when both the kind and the text it carries agree. Kinds that carry nothing
    // still differ from each other.
    EXPECT_EQ(NoticeKind(NoticeBarKind::SaveFailed { QStringLiteral("Notes") }),
              NoticeKind(NoticeBarKind::SaveFailed { QStringLiteral("Notes") }));
    EXPECT_NE(NoticeKind(NoticeBarKind::ChangedOnDisk {}),
              NoticeKind(NoticeBarKind::DeletedWithEdits {}));
}
