#include "Usage/UsageModel.h"
#include "BerlinCalendar.h"

#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::berlin;
using Tests::berlinTime;
using Tests::berlinZone;

class UsageModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(u"Quillora/usage.json"_s);
};

} // namespace

// A file an earlier run wrote reads as it always did, and what the model writes back is the same
// compact array of buckets, which a later run reads as the same days.
TEST_F(UsageModelTest, AnExistingFileReadsTheSameAndCountsGoOnInIt)
{
    Tests::writeFile(path,
                     R"([{"day":795225600,"dictations":3,"words":18,"spokenSeconds":7.5},)"
                     R"({"day":795312000,"dictations":1,"words":7,"spokenSeconds":1.5}])");
    UsageModel usage(path, berlin());
    EXPECT_EQ(usage.path(), path);
    EXPECT_EQ(usage.days(), UsageLedger(path, berlin()).load());
    ASSERT_EQ(usage.days().size(), 2);
    EXPECT_EQ(usage.days()[0].words, 18);

    usage.record(4, 2.0, QDateTime::fromSecsSinceEpoch(795312000 + 978307200 + 3600));
    ASSERT_EQ(usage.days().size(), 2);
    EXPECT_EQ(usage.days()[1], (UsageDay { usage.days()[1].day, 2, 11, 3.5 }));
    EXPECT_EQ(Tests::readFile(path), UsageCodec::encode(usage.days()));
    EXPECT_EQ(UsageModel(path, berlin()).days(), usage.days());
}

// Every counted dictation and every erasure is said once, after the days changed; a dictation
// without a word, and erasing what is already erased, change nothing and say nothing.
TEST_F(UsageModelTest, SaysSoWhenTheCountsChange)
{
    UsageModel usage(path, berlin());
    EXPECT_TRUE(usage.days().isEmpty());
    QList<qsizetype> seen;
    QObject::connect(&usage, &UsageModel::changed, [&] { seen.append(usage.days().size()); });

    usage.record(0, 3.0, berlinTime(2026, 3, 9, 10, 0));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(QFile::exists(path)) << "nothing counted, nothing written";

    usage.record(5, 1.0, berlinTime(2026, 3, 9, 10, 0));
    usage.record(2, 1.0, berlinTime(2026, 3, 9, 23, 30));
    usage.record(3, 1.0, berlinTime(2026, 3, 10, 0, 30));
    EXPECT_EQ(seen, (QList<qsizetype> { 1, 1, 2 }));
    EXPECT_EQ(usage.days()[0], (UsageDay { berlinTime(2026, 3, 9, 0, 0), 2, 7, 2.0 }));

    EXPECT_TRUE(usage.clear());
    EXPECT_EQ(seen, (QList<qsizetype> { 1, 1, 2, 0 }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(usage.clear());
    EXPECT_EQ(seen.size(), 4);
}

// A file that cannot be read shows no days; the next count keeps it aside and starts afresh, and
// the model holds what the file now holds.
TEST_F(UsageModelTest, AnUnreadableFileIsKeptAsideAtTheNextCount)
{
    Tests::writeFile(path, "[{\"day\":");
    UsageModel usage(path, berlin());
    EXPECT_TRUE(usage.days().isEmpty());
    QSignalSpy changed(&usage, &UsageModel::changed);
    usage.record(6, 2.0, berlinTime(2026, 3, 9, 12, 0));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(Tests::readFile(path + u".unreadable"_s), QByteArray("[{\"day\":"));
    ASSERT_EQ(usage.days().size(), 1);
    EXPECT_EQ(usage.days()[0].words, 6);
    EXPECT_EQ(UsageModel(path, berlin()).days(), usage.days());
}

// Where the file cannot be written the dictation is not counted: the days stay what the file
// holds and nothing is said.
TEST_F(UsageModelTest, ACountThatCannotBeWrittenChangesNothing)
{
    // A file where the folder should be.
    Tests::writeFile(dir.filePath(u"blocked"_s), "x");
    UsageModel usage(dir.filePath(u"blocked/usage.json"_s), berlin());
    QSignalSpy changed(&usage, &UsageModel::changed);
    usage.record(6, 2.0, berlinTime(2026, 3, 9, 12, 0));
    EXPECT_TRUE(usage.days().isEmpty());
    EXPECT_EQ(changed.size(), 0);
}
