/*
 * Runs WordStore against real files in a temporary folder, with a clock the tests control. Reading
 * is forgiving in steps: a file of the wrong shape gives empty lists, a bad row is dropped alone,
 * and a missing key takes a default. Saving replaces the file, but first keeps a copy of content
 * that could not be decoded. Each call to store() builds a new object on the same path and clock,
 * so what one call saves and the next loads has to travel through the disk.
 */
#include "WordsTestSupport.h"
#include "Base/Clock.h"
#include "Base/Dates.h"
#include "Base/Json.h"
#include "Base/Uuid.h"
#include "Words/WordList.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Gives each test its own folder and clock, so no test sees files left by another. QTemporaryDir
// removes the folder when the fixture is destroyed.
class WordStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(folder.isValid());
        clock = std::make_shared<ManualClock>(1000.0, Tests::at(3600.25));
    }
    // Two levels below the temporary folder, neither of which exists at the start. A first save
    // therefore has to create both.
    QString directory() const { return folder.path() + u"/nested/Quillora"_s; }
    WordStore store() const { return WordStore(directory(), clock); }
    QString filePath() const { return store().filePath(); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock;
};

TEST_F(WordStoreTest, WholeFileFallsBackToEmptyLists)
{
    // One list of the wrong type empties the other as well: the last two cases each hold a good
    // row in one list, and it is still not returned. Null lists simply count as empty.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        { "emptyObject", "{}" },
        { "nullLists", R"({"vocabulary": null, "corrections": null})" },
        { "notJson", "{ nope" },
        { "topLevelArray", "[]" },
        { "vocabularyNotArray",
          R"({"vocabulary": {"phrase": "x"}, "corrections": [{"heard": "a", "written": "b"}]})" },
        { "correctionsNotArray", R"({"vocabulary": [{"phrase": "x"}], "corrections": "b"})" },
    };
    EXPECT_EQ(store().load(), WordList::empty()); // no file at all
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        Tests::writeFile(filePath(), bytes);
        EXPECT_EQ(store().load(), WordList::empty());
        EXPECT_EQ(Tests::readFile(filePath()), bytes); // loading never touches the file
    }
}

TEST_F(WordStoreTest, MissingKeysTakeTheirDefaults)
{
    // The first row has only a phrase and the second only a time, so every other field checked
    // below comes from a default.
    Tests::writeFile(
        filePath(),
        R"({"vocabulary": [{"phrase": "Quillora"}], "corrections": [{"addedAt": 10.5}]})");
    const WordList list = store().load();
    ASSERT_EQ(list.vocabulary.size(), 1);
    const VocabularyEntry &entry = list.vocabulary.front();
    EXPECT_EQ(entry.phrase, u"Quillora"_s);
    EXPECT_TRUE(entry.isEnabled);
    EXPECT_FALSE(entry.id.isNull());
    // The clock is a manual one, so the default time can be compared exactly instead of within a
    // tolerance.
    EXPECT_EQ(entry.addedAt, clock->now());
    EXPECT_EQ(entry.updatedAt, clock->now());
    EXPECT_EQ(entry.lastUsedAt, std::nullopt);
    EXPECT_EQ(entry.deletedAt, std::nullopt);

    ASSERT_EQ(list.corrections.size(), 1);
    const CorrectionPair &pair = list.corrections.front();
    // A correction without its texts is still loaded, with both empty; it is kept in the list but
    // reports itself as not usable.
    EXPECT_EQ(pair.heard, QString());
    EXPECT_EQ(pair.written, QString());
    EXPECT_EQ(pair.addedAt, Dates::fromReferenceSeconds(10.5));
    EXPECT_EQ(pair.updatedAt, pair.addedAt); // after addedAt's own value
    EXPECT_FALSE(pair.isUsable());

    // A row without an id gets a new one at every read, until it is saved.
    EXPECT_NE(store().load().vocabulary.front().id, entry.id);
}

TEST_F(WordStoreTest, BadRowsAreDroppedAloneInFileOrder)
{
    // Six of the nine rows must go. A value of the wrong type or out of range drops its row, even
    // where a missing key would take a default: "yes" for isEnabled, a malformed id, 1e300 as a
    // time. Null in the two optional times means absent, and unknown keys are ignored, so the last
    // row stays.
    Tests::writeFile(filePath(), R"({"vocabulary": [
        {"phrase": "first"},
        {"phrase": "second", "isEnabled": "yes"},
        {"phrase": "third", "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"phrase": "bad id", "id": "not-a-uuid"},
        {"phrase": 42},
        {"phrase": "bad time", "addedAt": "2025-01-01"},
        {"phrase": "no such time", "updatedAt": 1e300},
        "just a string",
        {"phrase": "last", "lastUsedAt": null, "deletedAt": null, "unknownKey": [1]}
    ]})");
    const WordList list = store().load();
    QStringList phrases;
    for (const VocabularyEntry &entry : list.vocabulary)
        phrases.append(entry.phrase);
    EXPECT_EQ(phrases, (QStringList { u"first"_s, u"third"_s, u"last"_s }));
    // Index 1 holds the third row of the file, because the dropped second row leaves no gap.
    EXPECT_EQ(uuidText(list.vocabulary[1].id), u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
}

TEST_F(WordStoreTest, SaveThenLoadGivesEqualListsWithMillisecondTimes)
{
    // Fractions such as 99.123 and 7.001 have no exact double, so the equality after loading holds
    // only if times come back rounded to the millisecond.
    VocabularyEntry live = Tests::word(u"Quillora"_s, 1.5, 99.123);
    VocabularyEntry tombstone = Tests::word(u"gone"_s, 2);
    tombstone.deletedAt = Tests::at(7.001);
    tombstone.updatedAt = Tests::at(7.001);
    CorrectionPair pair = Tests::pair(u"kwill ora"_s, u"Quillora"_s);
    pair.isEnabled = false;
    const WordList list { { live, tombstone }, { pair } };

    // Nothing has made the folder yet, so this save must create it.
    store().save(list);
    EXPECT_EQ(store().load(), list);

    const QJsonObject json = Json::parseObject(Tests::readFile(filePath()));
    const QJsonObject liveJson = json[u"vocabulary"_s].toArray().at(0).toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the full list
    // also proves that a live row carries no deletedAt key.
    EXPECT_EQ(liveJson.keys(),
              (QStringList { u"addedAt"_s, u"id"_s, u"isEnabled"_s, u"lastUsedAt"_s, u"phrase"_s,
                             u"updatedAt"_s }));
    const QJsonObject deadJson = json[u"vocabulary"_s].toArray().at(1).toObject();
    EXPECT_TRUE(deadJson.contains(u"deletedAt"_s));
    EXPECT_FALSE(deadJson.contains(u"lastUsedAt"_s)); // never written as null
    const QJsonObject pairJson = json[u"corrections"_s].toArray().at(0).toObject();
    EXPECT_EQ(pairJson.keys(),
              (QStringList { u"addedAt"_s, u"heard"_s, u"id"_s, u"isEnabled"_s, u"updatedAt"_s,
                             u"written"_s }));
    EXPECT_EQ(pairJson[u"id"_s].toString(), pairJson[u"id"_s].toString().toUpper());
    EXPECT_TRUE(Tests::readFile(filePath()).startsWith("{\n")); // pretty-printed
    // Compared in the raw bytes, since a parsed object sorts its keys and would hide the order in
    // the file.
    EXPECT_LT(Tests::readFile(filePath()).indexOf("\"corrections\""),
              Tests::readFile(filePath()).indexOf("\"vocabulary\""));
}

TEST_F(WordStoreTest, EmptyListsAreWrittenAsEmptyArrays)
{
    store().save(WordList::empty());
    const QJsonObject json = Json::parseObject(Tests::readFile(filePath()));
    // isArray is false for a missing key and for null, so this check rules out both.
    EXPECT_TRUE(json[u"vocabulary"_s].isArray());
    EXPECT_TRUE(json[u"corrections"_s].isArray());
}

TEST_F(WordStoreTest, SaveIntoFolderThatCannotBeMadeFailsAndLeavesOldFile)
{
    // A file where the store's folder's parent should be.
    QFile blocker(folder.path() + u"/nested"_s);
    // With a plain file named "nested" in the way, the folder nested/Quillora cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    // Closing flushes the buffered bytes, so the text is on disk before the save is tried.
    blocker.close();
    EXPECT_THROW(store().save(WordList { { Tests::word(u"x"_s) }, {} }), Error);
    QFile check(folder.path() + u"/nested"_s);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("keep me"));
}

TEST_F(WordStoreTest, EmptyFileIsNoIncidentAndIsSimplyReplaced)
{
    // Zero bytes are not valid JSON either, but there is nothing in them to keep, so the save
    // makes no ".unreadable" copy.
    Tests::writeFile(filePath(), QByteArray());
    EXPECT_EQ(store().load(), WordList::empty());
    store().save(WordList { { Tests::word(u"fresh"_s) }, {} });
    EXPECT_FALSE(QFileInfo::exists(store().filePath() + u".unreadable"_s));
    EXPECT_EQ(store().load().vocabulary.size(), 1);
}

TEST_F(WordStoreTest, EveryIncidentKeepsItsOwnCopy)
{
    // No load comes before the save, so save itself has to look at what is on disk. The first
    // damaged file takes the plain ".unreadable" name; the second finds it taken and gets
    // ".unreadable.2". The number cannot come from a counter inside the store object, as each save
    // uses a new one.
    Tests::writeFile(filePath(), "{ first");
    store().save(WordList::empty());
    Tests::writeFile(filePath(), "{ second");
    store().save(WordList::empty());
    QFile first(store().filePath() + u".unreadable"_s);
    QFile second(store().filePath() + u".unreadable.2"_s);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("{ first"));
    EXPECT_EQ(second.readAll(), QByteArray("{ second"));
}

TEST_F(WordStoreTest, UndecodableFileIsKeptAsideBeforeTheNextSave)
{
    // The old bytes must survive under the other name while the new list takes the normal path,
    // where it loads as one entry.
    Tests::writeFile(filePath(), "{ damaged");
    store().save(WordList { { Tests::word(u"fresh"_s) }, {} });
    QFile aside(store().filePath() + u".unreadable"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ damaged"));
    EXPECT_EQ(store().load().vocabulary.size(), 1);
}

} // namespace
