/*
 * Checks the rules around a snippet before it is put to use, and the file that keeps snippets. A
 * trigger is reduced to lower-case words without punctuation, and these words, not the typed text,
 * decide whether a row is usable, whether two rows conflict and whether a trigger is too common.
 * The store tests run in a fresh temporary folder under a manual clock: they write raw bytes or
 * save rows, then load through a newly made store, so what they see came from the file.
 */
#include "WordsTestSupport.h"
#include "Base/Clock.h"
#include "Base/Json.h"
#include "Words/Snippet.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Tests::snippet;

namespace {

TEST(Snippet, TriggerWordsAndUsability)
{
    // A trigger without words can match nothing, so "!!!" is unusable whatever its expansion. Only
    // a wholly empty expansion counts as missing.
    EXPECT_EQ(snippet(u"Thanks, team!"_s, u"x"_s).triggerWords(),
              (QStringList { u"thanks"_s, u"team"_s }));
    EXPECT_TRUE(snippet(u"!!!"_s, u"x"_s).triggerWords().isEmpty());
    EXPECT_FALSE(snippet(u"!!!"_s, u"x"_s).isUsable());
    EXPECT_FALSE(snippet(u"sig"_s, u""_s).isUsable());
    EXPECT_TRUE(snippet(u"sig"_s, u" "_s).isUsable()); // the expansion is not trimmed
}

TEST(CommonWords, HoldsBothRunsOfTheList)
{
    for (const QString &w : { u"a"_s, u"yours"_s, u"address"_s, u"website"_s, u"thanks"_s })
        EXPECT_TRUE(CommonWords::list().contains(w)) << w.toStdString();
    EXPECT_FALSE(CommonWords::list().contains(u"quillora"_s));
}

// A word is matched against the trigger words of a snippet: one that is written twice, in
// capitals or with stray spaces or punctuation could never be (or is pointless).
TEST(CommonWords, EveryEntryIsOneDistinctTriggerWord)
{
    QSet<QString> seen;
    for (const QString &word : CommonWords::entries()) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_FALSE(seen.contains(word)) << "written twice";
        seen.insert(word);
        EXPECT_EQ(word, word.toLower());
        EXPECT_EQ(word, word.trimmed());
        EXPECT_EQ(snippet(word, u"x"_s).triggerWords(), QStringList { word });
    }
    // A set hides repeats, which is why the loop looks for them in entries() before the two are
    // compared here.
    EXPECT_EQ(seen, CommonWords::list());
}

TEST(SnippetRisk, AssessInRuleOrder)
{
    Snippet email = snippet(u"email."_s, u"me@example.com"_s);
    Snippet disabledSig = snippet(u"sig"_s, u"Best"_s);
    disabledSig.isEnabled = false;
    const QList<Snippet> snippets { email, disabledSig };
    struct Case {
        const char *name;
        QString trigger;
        std::optional<QUuid> editing;
        SnippetRisk expected;
    };
    // The first rule that applies decides: no words, then duplicate, then common word. "Email"
    // repeats the row "email." and is also common, so it is a duplicate; while that row itself is
    // edited its id is skipped and the common-word rule is reached. The word "my" gets "my
    // snippet", not "my my".
    const std::vector<Case> cases = {
        { "blank", u"  "_s, std::nullopt, SnippetRisk::empty() },
        { "punctuationOnly", u"!!!"_s, std::nullopt, SnippetRisk::empty() },
        { "commonWordSuggestion", u"Thanks!"_s, std::nullopt,
          SnippetRisk::commonWord(u"my thanks"_s) },
        { "commonWordMy", u"my"_s, std::nullopt, SnippetRisk::commonWord(u"my snippet"_s) },
        { "twoWordsSafe", u"my email"_s, std::nullopt, SnippetRisk::safe() },
        { "duplicateBeforeCommonWord", u"Email"_s, std::nullopt, SnippetRisk::duplicate() },
        { "ownRowIsNoDuplicate", u"Email"_s, email.id, SnippetRisk::commonWord(u"my email"_s) },
        { "disabledStillDuplicate", u"Sig"_s, std::nullopt, SnippetRisk::duplicate() },
        { "rareWordSafe", u"Quillora"_s, std::nullopt, SnippetRisk::safe() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SnippetRisk risk = SnippetRisk::assess(c.trigger, snippets, c.editing);
        EXPECT_EQ(risk, c.expected);
        EXPECT_EQ(risk.isDangerous(), c.expected.kind() != SnippetRisk::Kind::safe);
    }
}

TEST(SnippetRisk, ConflictsIgnoreDeletedAndEmptyExpansionsButNotDisabled)
{
    Snippet first = snippet(u"a b"_s, u"one"_s);
    Snippet second = snippet(u"A B!"_s, u"two"_s);
    second.isEnabled = false;
    Snippet third = snippet(u"a b"_s, u"three"_s);
    third.deletedAt = Tests::at(5);
    Snippet noExpansion = snippet(u"a b"_s, u""_s);
    Snippet other = snippet(u"c"_s, u"x"_s);
    Snippet otherAgain = snippet(u"c"_s, u"y"_s);
    const QList<Snippet> snippets { first, other, second, third, noExpansion, otherAgain };

    // The words "a b" belong to first, and second is shut out behind it even while disabled. The
    // deleted row and the one without an expansion do not count, so third and noExpansion are in
    // neither result.
    EXPECT_EQ(SnippetRisk::unreachableDuplicateIDs(snippets),
              (QSet<QUuid> { second.id, otherAgain.id }));
    const QList<QList<Snippet>> groups = SnippetRisk::conflictGroups(snippets);
    // Groups stand in the order of their first members, and a group needs at least two rows.
    EXPECT_EQ(groups, (QList<QList<Snippet>> { { first, second }, { other, otherAgain } }));
    EXPECT_TRUE(SnippetRisk::conflictGroups({ first, other }).isEmpty());
    // A third saying of the same words joins its group in the list's order, however far down.
    Snippet firstAgain = snippet(u"a, b"_s, u"four"_s);
    EXPECT_EQ(SnippetRisk::conflictGroups({ first, other, second, otherAgain, firstAgain }),
              (QList<QList<Snippet>> { { first, second, firstAgain }, { other, otherAgain } }));
}

// store() makes a new object on the same folder at each call, so a load after a save reads the
// file rather than anything the saving object kept. The manual clock stands still, which makes
// default times predictable.
class SnippetStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        clock = std::make_shared<ManualClock>(1000.0, Tests::at(500.5));
    }
    SnippetStore store() const { return SnippetStore(folder.path() + u"/Quillora"_s, clock); }
    QString filePath() const { return store().filePath(); }
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock;
};

TEST_F(SnippetStoreTest, LenientRowsWithDefaults)
{
    // A missing key gets its default, but a wrong value drops its row: the number 5, an id that is
    // no UUID and a time given as text all go, and one row of four is left.
    Tests::writeFile(
        filePath(),
        R"([{"trigger":"sig"}, 5, {"id":"not-a-uuid","trigger":"x"}, {"trigger":"y","addedAt":"today"}])");
    const QList<Snippet> loaded = store().load();
    ASSERT_EQ(loaded.size(), 1);
    const Snippet &s = loaded.front();
    EXPECT_EQ(s.trigger, u"sig"_s);
    EXPECT_EQ(s.expansion, QString());
    EXPECT_FALSE(s.id.isNull());
    EXPECT_FALSE(s.matchesInsideSentence);
    EXPECT_TRUE(s.isEnabled);
    EXPECT_EQ(s.addedAt, clock->now());
    EXPECT_EQ(s.updatedAt, clock->now());
    EXPECT_FALSE(s.isDeleted());
}

TEST_F(SnippetStoreTest, NotAnArrayOrMissingLoadsNothing)
{
    EXPECT_TRUE(store().load().isEmpty());
    for (const QByteArray &bytes :
         { QByteArray("{}"), QByteArray("null"), QByteArray(""), QByteArray("[1,") }) {
        SCOPED_TRACE(bytes.toStdString());
        Tests::writeFile(filePath(), bytes);
        EXPECT_TRUE(store().load().isEmpty());
    }
}

TEST_F(SnippetStoreTest, SaveThenLoadRoundTripsTombstonesAndKeys)
{
    Snippet live = snippet(u"my address"_s, u"1 Main St\nSpringfield"_s, false);
    // The times carry milliseconds, so a format that rounded to whole seconds would fail the
    // comparison below.
    live.addedAt = Tests::at(1.234);
    Snippet dead = snippet(u"sig"_s, u"Best"_s);
    dead.isEnabled = false;
    dead.deletedAt = Tests::at(9.999);
    dead.updatedAt = Tests::at(9.999);
    store().save({ live, dead });
    EXPECT_EQ(store().load(), (QList<Snippet> { live, dead }));

    const QJsonArray json = Json::parseArray(Tests::readFile(filePath()));
    // A live row has no deletedAt key at all, not a null one; a tombstone holds a number.
    EXPECT_FALSE(json.at(0).toObject().contains(u"deletedAt"_s));
    EXPECT_TRUE(json.at(1).toObject()[u"deletedAt"_s].isDouble());
    EXPECT_EQ(json.at(0).toObject().keys(),
              (QStringList { u"addedAt"_s, u"expansion"_s, u"id"_s, u"isEnabled"_s,
                             u"matchesInsideSentence"_s, u"trigger"_s, u"updatedAt"_s }));
}

TEST_F(SnippetStoreTest, EmptyFileIsNoIncidentButAnUndecodableOneIsKeptAside)
{
    struct Case {
        const char *name;
        QByteArray content;
        bool keptAside;
    };
    const Case cases[] = {
        { "empty", QByteArray(), false },
        { "not an array", QByteArray(R"({"trigger":"x"})"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(store().filePath() + u".unreadable"_s);
        Tests::writeFile(filePath(), c.content);
        EXPECT_TRUE(store().load().isEmpty());
        store().save({ snippet(u"a"_s, u"b"_s) });
        QFile aside(store().filePath() + u".unreadable"_s);
        // Looked for after the save, which replaced the original: an undecodable file must still
        // be there byte for byte, while an empty one leaves no copy.
        EXPECT_EQ(aside.exists(), c.keptAside);
        if (c.keptAside) {
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), c.content);
        }
        EXPECT_EQ(store().load().size(), 1);
    }
}

TEST_F(SnippetStoreTest, SaveFailsWhenFolderCannotBeMade)
{
    // A plain file at the folder's path keeps the folder from being made, so save has nowhere to
    // write and must throw.
    QFile blocker(store().directory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(store().save({ snippet(u"a"_s, u"b"_s) }), Error);
}

} // namespace
