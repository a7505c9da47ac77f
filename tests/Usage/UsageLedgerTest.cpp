/*
 * Checks word counting and the ledger that keeps dictations as one JSON file of day buckets.
 * Recording files a dictation under its local Berlin day and writes the result, loading reads the
 * buckets back sorted by day, and merging works out the new list without touching the disk. The
 * last tests feed the ledger files it did not write itself, to fix what it tolerates and what it
 * keeps aside.
 */
#include "Usage/UsageLedger.h"
#include "BerlinCalendar.h"

#include "Base/Dates.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::berlin;
using Tests::berlinTime;
using Tests::berlinZone;

// Members are initialised in the order they are declared: the path needs the temporary directory,
// and the ledger needs the path. The nested folders do not exist at first, so the first write has
// to create them.
class UsageLedgerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(u"nested/Quillora/usage.json"_s);
    UsageLedger ledger { path, berlin() };
};

} // namespace

TEST(WordCount, CountsPiecesWithLettersOrNumbers)
{
    struct Case {
        QString text;
        qint64 expected;
    };
    // A piece counts once if it holds at least one letter or number, whatever else is in it:
    // "e-mail" and "3.5" are one word each, and a lone emoji is none. Spaces, tabs and a plain
    // line feed separate pieces; a no-break space and a CRLF pair do not. Text without spaces is a
    // single piece, and "½" counts as a number.
    const std::vector<Case> cases {
        { u""_s, 0 },
        { u"   "_s, 0 },
        { u"Hello, world!"_s, 2 },
        { u"!!! -- 🎉 :)"_s, 0 },
        { u"e-mail"_s, 1 },
        { u"3.5"_s, 1 },
        { u"one line\nand another"_s, 4 },
        { u"joined\r\nbyCRLF"_s, 1 },
        { u"no\u00A0break"_s, 1 },
        { u"\t tab\tseparated  "_s, 2 },
        { u"中文字符没有空格"_s, 1 },
        { u"½"_s, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(WordCount::of(c.text), c.expected);
    }
}

TEST_F(UsageLedgerTest, RecordsPerLocalDay)
{
    EXPECT_TRUE(ledger.load().isEmpty());
    // The first three share 9 March: 10 + 5 + 3 = 18 words and 4.5 + 2 + 1 = 7.5 seconds. The
    // fourth comes two seconds after the third but past local midnight, so it opens a new bucket.
    ledger.record(10, 4.5, berlinTime(2026, 3, 9, 9, 0));
    ledger.record(5, 2.0, berlinTime(2026, 3, 9, 17, 0));
    ledger.record(3, 1.0, berlinTime(2026, 3, 9, 23, 59, 59));
    ledger.record(7, 1.5, berlinTime(2026, 3, 10, 0, 0, 1));
    const auto days = ledger.load();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0], (UsageDay { berlinTime(2026, 3, 9, 0, 0), 3, 18, 7.5 }));
    EXPECT_EQ(days[1], (UsageDay { berlinTime(2026, 3, 10, 0, 0), 1, 7, 1.5 }));
    // Stored as the UTC instant of local midnight, in seconds since 2001.
    const QByteArray bytes = Tests::readFile(path);
    EXPECT_FALSE(bytes.contains('\n'));
    // Midnight of 9 March in Berlin is 23:00 UTC on the 8th, which is stored as 794703600.
    EXPECT_TRUE(bytes.contains(
        QByteArray::number(qint64(Dates::toReferenceSeconds(berlinTime(2026, 3, 9, 0, 0))))));

    ledger.clear();
    EXPECT_FALSE(QFile::exists(path));
    // Clearing with no file left must be harmless.
    ledger.clear();
}

TEST_F(UsageLedgerTest, MergingIsPure)
{
    const QDateTime at = berlinTime(2026, 3, 9, 12, 0);
    const QList<UsageDay> unordered { { berlinTime(2026, 3, 10, 0, 0), 1, 1, 1 },
                                      { berlinTime(2026, 3, 8, 0, 0), 1, 1, 1 } };
    // Without a positive word count the list comes back as it was, not even sorted.
    EXPECT_EQ(ledger.merging(unordered, 0, 1, at), unordered);
    EXPECT_EQ(ledger.merging(unordered, -3, 1, at), unordered);
    EXPECT_EQ(ledger.merging({}, 4, 2, at),
              (QList<UsageDay> { { berlinTime(2026, 3, 9, 0, 0), 1, 4, 2 } }));
    // Two buckets of one day: the first receives the dictation, both stay.
    const QList<UsageDay> twice { { berlinTime(2026, 3, 9, 0, 0), 1, 1, 1 },
                                  { berlinTime(2026, 3, 9, 0, 0), 2, 2, 2 } };
    // Only the first bucket grows: 1 + 1 dictations, 1 + 4 words, 1 + 1 seconds.
    EXPECT_EQ(ledger.merging(twice, 4, 1, at),
              (QList<UsageDay> { { berlinTime(2026, 3, 9, 0, 0), 2, 5, 2 },
                                 { berlinTime(2026, 3, 9, 0, 0), 2, 2, 2 } }));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(UsageLedgerTest, OutOfOrderFileLoadsSorted)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The later day stands first, the keys come in a different order and one key is unknown; none
    // of this may cost a bucket.
    Tests::writeFile(path,
                     R"([{"words":2,"day":100000,"dictations":1,"spokenSeconds":1},)"
                     R"({"day":50000,"dictations":1,"words":3,"spokenSeconds":2.5,"extra":true}])");
    const auto days = ledger.load();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].words, 3);
    EXPECT_EQ(days[1].words, 2);
}

// A file that cannot be decoded is never overwritten: it is kept aside before the next write, and
// a bad bucket costs only itself.
TEST_F(UsageLedgerTest, UnreadableFileIsKeptAsideAndBadBucketsCostOnlyThemselves)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The day is 50000 seconds into 2001, 13:53:20 UTC on 1 January, so this bucket just meets the
    // year check at the end of the loop.
    const QByteArray good = R"({"day":50000,"dictations":4,"words":40,"spokenSeconds":20})";
    struct Case {
        const char *name;
        QByteArray bytes;
        qsizetype loaded;
    };
    const std::vector<Case> cases {
        { "not JSON", "[{\"day\":", 0 },
        { "not an array", "{\"day\": 1}", 0 },
        { "a bucket without spokenSeconds",
          "[" + good + R"(,{"day":60000,"dictations":1,"words":2}])", 1 },
        { "a bucket with a null",
          "[" + good
              + R"(,{"day":60000,"dictations":null,"words":2,)"
                R"("spokenSeconds":1}])",
          1 },
        { "a fractional count",
          "[" + good
              + R"(,{"day":60000,"dictations":1.5,"words":2,)"
                R"("spokenSeconds":1}])",
          1 },
        // Beyond the dates the system holds: never written back as a day of 1970.
        { "a day far in the future",
          "[" + good + R"(,{"day":2e14,"dictations":1,"words":2,"spokenSeconds":1}])", 1 },
        { "a day far in the past",
          "[" + good + R"(,{"day":-1.5e14,"dictations":1,"words":2,"spokenSeconds":1}])", 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy kept by the previous case, so the comparison below can only match bytes
        // set aside in this one.
        QFile::remove(path + u".unreadable"_s);
        Tests::writeFile(path, c.bytes);
        EXPECT_EQ(ledger.load().size(), c.loaded);
        ledger.record(5, 1, berlinTime(2026, 3, 9, 12, 0));
        // The whole original is kept byte for byte, even when only one bucket in it was bad.
        EXPECT_EQ(Tests::readFile(path + u".unreadable"_s), c.bytes);
        const auto after = ledger.load();
        // The buckets that could be read survive the write and the new day joins them. Being from
        // 2026 it sorts after the one from 2001, so it is the last.
        EXPECT_EQ(after.size(), c.loaded + 1);
        EXPECT_EQ(after.constLast().words, 5);
        for (const UsageDay &day : after)
            EXPECT_GE(day.day.date().year(), 2001) << "no bucket turned into an early date";
    }
}
