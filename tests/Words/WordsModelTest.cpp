#include "HeldWrites.h"
#include "WordsTestSupport.h"
#include "support/RunTask.h"

#include "Base/Clock.h"
#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "Base/Json.h"
#include "Words/WordsModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Makes every write of the named file fail between writing and renaming, as a full disk would.
class FailingWrites {
public:
    explicit FailingWrites(QStringList names)
    {
        Files::Internal::setBeforeRenameHook([names](const QString &temporary) {
            const QString file = QFileInfo(temporary).fileName();
            for (const QString &name : names) {
                if (file.startsWith(u"."_s + name + u".tmp"_s))
                    throw Files::FileError(u"The disk is full."_s);
            }
        });
    }
    ~FailingWrites() { Files::Internal::setBeforeRenameHook({}); }
};

class WordsModelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString directory() const { return folder.path() + u"/Quillora"_s; }
    QString path(const QString &name) const { return directory() + u"/"_s + name; }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    WordList wordsOnDisk() const { return WordStore(directory(), clock).load(); }
    QList<Snippet> snippetsOnDisk() const { return SnippetStore(directory(), clock).load(); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0, Tests::at(100));
};

} // namespace

TEST_F(WordsModelTest, EditsAreSavedAndAskForASync)
{
    WordsModel model(directory(), clock);
    QSignalSpy syncs(&model, &WordsModel::syncWanted);

    const QUuid first = model.addWord(u"Quillora"_s);
    clock->advance(1);
    const QUuid second = model.addWord(u"Quillora"_s);
    EXPECT_NE(first, second);
    ASSERT_EQ(model.list().vocabulary.size(), 2);
    EXPECT_EQ(model.list().vocabulary.front().id, second); // newest first
    EXPECT_EQ(model.list().vocabulary.front().addedAt, Tests::at(101));
    EXPECT_EQ(wordsOnDisk(), model.storedList());
    ASSERT_EQ(syncs.count(), 2);
    EXPECT_EQ(syncs.at(0).at(0).toDouble(), WordsModel::syncDelay);

    const QUuid pair = model.addCorrection(u"quill aura"_s, u"Quillora"_s);
    const QUuid snippet = model.addSnippet(u"sig"_s, u"Best, Ana"_s);
    EXPECT_FALSE(model.snippet(snippet)->matchesInsideSentence);
    clock->advance(1);
    model.setSnippetMatchesInsideSentence(snippet, true);
    model.setCorrection(pair, u"quil aura"_s, u"Quillora"_s);
    EXPECT_TRUE(model.snippet(snippet)->matchesInsideSentence);
    EXPECT_EQ(model.snippet(snippet)->updatedAt, Tests::at(102));
    EXPECT_EQ(model.correction(pair)->heard, u"quil aura"_s);
    EXPECT_EQ(snippetsOnDisk(), model.storedSnippets());
    EXPECT_EQ(wordsOnDisk(), model.storedList());
    EXPECT_EQ(syncs.count(), 6);

    // A new model reads what the old one wrote.
    WordsModel again(directory(), clock);
    EXPECT_EQ(again.storedList(), model.storedList());
    EXPECT_EQ(again.storedSnippets(), model.storedSnippets());
}

TEST_F(WordsModelTest, RemovalLeavesATombstoneThatOnlyTheStoredListShows)
{
    WordsModel model(directory(), clock);
    const QUuid id = model.addWord(u"Quillora"_s);
    clock->advance(5);
    model.removeWord(id);

    EXPECT_TRUE(model.list().vocabulary.isEmpty());
    EXPECT_EQ(model.word(id), std::nullopt);
    ASSERT_EQ(model.storedList().vocabulary.size(), 1);
    const VocabularyEntry stored = model.storedList().vocabulary.front();
    EXPECT_EQ(stored.deletedAt, Tests::at(105));
    EXPECT_EQ(stored.updatedAt, Tests::at(105));
    const QJsonObject row
        = Json::parseObject(read(u"words.json"_s))[u"vocabulary"_s].toArray().at(0).toObject();
    EXPECT_TRUE(row[u"deletedAt"_s].isDouble());

    // A set on the tombstone changes its text, never brings it back.
    model.setWord(id, u"Quillora app"_s);
    EXPECT_EQ(model.storedList().vocabulary.front().phrase, u"Quillora app"_s);
    EXPECT_TRUE(model.storedList().vocabulary.front().isDeleted());
    EXPECT_EQ(model.word(id), std::nullopt);
}

TEST_F(WordsModelTest, UnknownIdsSetNothingButRemovalStillSaves)
{
    WordsModel model(directory(), clock);
    model.addWord(u"Quillora"_s);
    QSignalSpy syncs(&model, &WordsModel::syncWanted);
    QFile::remove(path(u"words.json"_s));

    const QUuid nobody = QUuid::createUuid();
    model.setWord(nobody, u"x"_s);
    model.setCorrection(nobody, u"x"_s, u"y"_s);
    model.setSnippet(nobody, u"x"_s, u"y"_s);
    model.setSnippetMatchesInsideSentence(nobody, true);
    EXPECT_FALSE(QFileInfo::exists(path(u"words.json"_s)));
    EXPECT_EQ(syncs.count(), 0);

    model.removeWord(nobody);
    EXPECT_EQ(wordsOnDisk(), model.storedList());
    EXPECT_EQ(syncs.count(), 1);
}

TEST_F(WordsModelTest, AFailedSaveKeepsTheEditAndItsTextWithoutASync)
{
    WordsModel model(directory(), clock);
    QSignalSpy syncs(&model, &WordsModel::syncWanted);
    QUuid id;
    {
        FailingWrites full({ u"snippets.json"_s });
        id = model.addSnippet(u"sig"_s, u"Best, Ana"_s);
        model.addWord(u"Quillora"_s); // the other file still saves
    }
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(model.snippets().size(), 1);
    EXPECT_EQ(model.snippetWriteError(), u"The disk is full."_s);
    EXPECT_EQ(model.dictionaryWriteError(), std::nullopt);
    EXPECT_TRUE(snippetsOnDisk().isEmpty());
    EXPECT_EQ(syncs.count(), 1); // only the word's

    QSignalSpy cleared(&model, &WordsModel::snippetWriteErrorChanged);
    model.setSnippet(id, u"sig"_s, u"Cheers, Ana"_s);
    EXPECT_EQ(model.snippetWriteError(), std::nullopt);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(snippetsOnDisk(), model.storedSnippets());
    EXPECT_EQ(syncs.count(), 2);
}

TEST_F(WordsModelTest, AdoptRewritesBothFilesAndSaysWhetherTheyReachedTheDisk)
{
    WordsModel model(directory(), clock);
    model.addWord(u"Quillora"_s);
    model.addSnippet(u"sig"_s, u"Best, Ana"_s);
    QSignalSpy listChanged(&model, &WordsModel::storedListChanged);
    QSignalSpy snippetsChanged(&model, &WordsModel::storedSnippetsChanged);
    QSignalSpy syncs(&model, &WordsModel::syncWanted);
    QFile::remove(path(u"words.json"_s));
    QFile::remove(path(u"snippets.json"_s));

    EXPECT_TRUE(model.adopt(model.storedList(), model.storedSnippets()).result());
    EXPECT_EQ(listChanged.count(), 0); // equal values notify nobody
    EXPECT_EQ(snippetsChanged.count(), 0);
    EXPECT_EQ(wordsOnDisk(), model.storedList()); // but are written
    EXPECT_EQ(snippetsOnDisk(), model.storedSnippets());

    WordList merged = model.storedList();
    merged.vocabulary.append(Tests::word(u"from elsewhere"_s));
    {
        FailingWrites full({ u"words.json"_s });
        EXPECT_FALSE(model.adopt(merged, model.storedSnippets()).result());
    }
    EXPECT_EQ(model.storedList(), merged); // in memory all the same
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_EQ(model.dictionaryWriteError(), std::nullopt); // the rooms are not told
    EXPECT_EQ(syncs.count(), 0);
}

TEST_F(WordsModelTest, SignOutEmptiesTheFilesOrRemovesThem)
{
    WordsModel model(directory(), clock);
    model.addWord(u"Quillora"_s);
    model.addSnippet(u"brb"_s, u"be right back"_s);

    {
        // Rewriting the words file fails; the file is removed instead, so a restart cannot bring
        // the signed-out account's words back.
        FailingWrites full({ u"words.json"_s });
        EXPECT_TRUE(model.clearForSignOut());
    }
    EXPECT_TRUE(model.list().vocabulary.isEmpty());
    EXPECT_TRUE(model.snippets().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"words.json"_s)));
    EXPECT_TRUE(QFileInfo::exists(path(u"snippets.json"_s)));
    EXPECT_TRUE(snippetsOnDisk().isEmpty());
    EXPECT_FALSE(model.holdsSignedOutRows());

    WordsModel restarted(directory(), clock);
    EXPECT_EQ(restarted.storedList(), WordList::empty());
    EXPECT_TRUE(restarted.storedSnippets().isEmpty());
}

// A file the model could not read may hold a list the user still wants: a sign-out whose write
// fails never removes it without the copy kept aside. When the copy cannot be made either, the
// file stays as it was and the clear is reported as not done.
TEST_F(WordsModelTest, ASignOutThatCannotWriteNeverRemovesAnUnreadableListWithoutItsCopy)
{
    ASSERT_TRUE(QDir().mkpath(directory()));
    const QByteArray unreadable = "{\"vocabulary\": [ written by a later version";
    for (const QString &name : { u"words.json"_s, u"snippets.json"_s }) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(unreadable);
    }
    WordsModel model(directory(), clock);
    EXPECT_EQ(model.storedList(), WordList::empty());

    {
        // The copy of the words file cannot be made (every name for it is taken, say) and no
        // write reaches the disk.
        Files::Internal::setKeepAsideHook([this](const QString &file) {
            if (QFileInfo(file).fileName() == u"words.json"_s)
                throw Files::FileError(u"Every name for the copy is taken."_s);
        });
        FailingWrites full({ u"words.json"_s, u"snippets.json"_s });
        EXPECT_FALSE(model.clearForSignOut());
        Files::Internal::setKeepAsideHook({});
    }
    EXPECT_TRUE(model.holdsSignedOutRows());
    // The words file stays as it was; the snippets file went aside before anything else.
    EXPECT_EQ(read(u"words.json"_s), unreadable);
    EXPECT_FALSE(QFileInfo::exists(path(u"words.json.unreadable"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"snippets.json"_s)));
    EXPECT_EQ(read(u"snippets.json.unreadable"_s), unreadable);

    // Once the disk takes writes again, the clear ends with the list kept aside.
    EXPECT_TRUE(model.retryClear());
    EXPECT_EQ(read(u"words.json.unreadable"_s), unreadable);
    EXPECT_EQ(wordsOnDisk(), WordList::empty());
}

TEST_F(WordsModelTest, AClearThatCannotReachTheDiskIsReportedUntilAWriteSucceeds)
{
    WordsModel model(directory(), clock);
    model.addWord(u"Quillora"_s);
    // A folder in the file's place that cannot be kept aside: the file can be neither written
    // nor removed.
    QFile::remove(path(u"words.json"_s));
    ASSERT_TRUE(QDir().mkpath(path(u"words.json/inside"_s)));
    Files::Internal::setKeepAsideHook([](const QString &) { throw Files::FileError(u"Busy."_s); });

    EXPECT_FALSE(model.clearForSignOut());
    EXPECT_TRUE(model.holdsSignedOutRows());
    EXPECT_FALSE(model.retryClear());

    Files::Internal::setKeepAsideHook({});
    QDir(path(u"words.json"_s)).removeRecursively();
    model.addWord(u"next account"_s); // a successful write of the file settles it
    EXPECT_FALSE(model.holdsSignedOutRows());
    EXPECT_TRUE(model.retryClear());
}

// Edits written on the worker land on disk as they were made, each write that reached the disk
// asks for a sync, and a failure arrives as the error text, kept until a later write works.
TEST_F(WordsModelTest, BackgroundWritesKeepTheirOrderAndReportTheirOutcome)
{
    WordsModel model(directory(), clock);
    model.setWritesInBackground(true);
    QSignalSpy syncs(&model, &WordsModel::syncWanted);
    const QUuid id = model.addWord(u"first"_s);
    for (int i = 0; i < 30; ++i)
        model.setWord(id, u"edit %1"_s.arg(i));
    const QUuid sig = model.addSnippet(u"sig"_s, u"Best, Ana"_s);
    EXPECT_TRUE(model.isWriting());
    model.flushWrites();
    EXPECT_FALSE(model.isWriting());
    EXPECT_EQ(wordsOnDisk(), model.storedList());
    EXPECT_EQ(snippetsOnDisk(), model.storedSnippets());
    // The edits of one step share a write of each file.
    EXPECT_EQ(syncs.count(), 2);

    {
        FailingWrites full({ u"words.json"_s });
        model.setWord(id, u"unsaved"_s);
        model.flushWrites();
    }
    EXPECT_EQ(model.dictionaryWriteError(), u"The disk is full."_s);
    EXPECT_EQ(model.word(id)->phrase, u"unsaved"_s);
    EXPECT_EQ(syncs.count(), 2);
    model.setWord(id, u"saved"_s);
    model.flushWrites();
    EXPECT_EQ(model.dictionaryWriteError(), std::nullopt);
    EXPECT_EQ(wordsOnDisk().vocabulary.first().phrase, u"saved"_s);
    EXPECT_EQ(syncs.count(), 3);

    // A sync's rows are written after every edit still on its way.
    model.setSnippet(sig, u"sig"_s, u"Cheers, Ana"_s);
    QList<Snippet> merged = model.storedSnippets();
    merged.first().expansion = u"From the service"_s;
    const QFuture<bool> adopted = model.adopt(model.storedList(), merged);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return adopted.isFinished(); }));
    EXPECT_TRUE(adopted.result());
    EXPECT_EQ(snippetsOnDisk().first().expansion, u"From the service"_s);
}

// With writes in the background a sync's rows are compared with the stored ones off the
// window's thread and put in place once that is done. An edit or a sign-out that comes
// meanwhile wins: the sync's rows are dropped (the next sync brings them again), the future
// says false and nothing of them reaches the disk. Otherwise they come in, naming the words
// they changed.
TEST_F(WordsModelTest, ASyncsRowsComparedInTheBackgroundNeverUndoWhatCameMeanwhile)
{
    struct Case {
        const char *name;
        std::function<void(WordsModel &, const QUuid &)> meanwhile;
        QStringList left;
    };
    const QList<Case> cases {
        { "an edit",
          [](WordsModel &model, const QUuid &id) { model.setWord(id, u"mine"_s); },
          { u"renamed"_s, u"mine"_s } },
        { "a new word",
          [](WordsModel &model, const QUuid &) { model.addWord(u"new"_s); },
          { u"new"_s, u"renamed"_s, u"kept"_s } },
        { "a sign-out", [](WordsModel &model, const QUuid &) { model.clearForSignOut(); }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(directory()).removeRecursively();
        WordsModel model(directory(), clock);
        const QUuid kept = model.addWord(u"kept"_s);
        model.addWord(u"renamed"_s);
        model.setWritesInBackground(true);
        int merges = 0;
        QObject::connect(&model, &WordsModel::storedListMerged, &model,
                         [&merges](const WordsModel::Merge &) { ++merges; });
        WordList theirs = model.storedList();
        theirs.vocabulary[0].phrase = u"renamed on the laptop"_s;
        theirs.vocabulary[1].phrase = u"kept, renamed on the laptop"_s;

        const QFuture<bool> adopted = model.adopt(theirs, model.storedSnippets());
        c.meanwhile(model, kept);
        ASSERT_TRUE(Tests::processEventsUntil([&] { return adopted.isFinished(); }));
        EXPECT_FALSE(adopted.result());
        EXPECT_EQ(merges, 0);
        QStringList left;
        for (const VocabularyEntry &entry : model.list().vocabulary)
            left.append(entry.phrase);
        EXPECT_EQ(left, c.left);
        model.flushWrites();
        EXPECT_EQ(wordsOnDisk(), model.storedList());
    }

    WordsModel model(directory(), clock);
    const QUuid id = model.addWord(u"renamed"_s);
    model.addWord(u"kept"_s);
    model.setWritesInBackground(true);
    std::optional<WordsModel::Merge> merge;
    QObject::connect(&model, &WordsModel::storedListMerged, &model,
                     [&merge](const WordsModel::Merge &told) { merge = told; });
    WordList theirs = model.storedList();
    theirs.vocabulary[1].phrase = u"renamed on the laptop"_s;
    const QFuture<bool> adopted = model.adopt(theirs, model.storedSnippets());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return adopted.isFinished(); }));
    EXPECT_TRUE(adopted.result());
    ASSERT_TRUE(merge.has_value());
    EXPECT_EQ(merge->words, QSet<QUuid> { id });
    EXPECT_FALSE(merge->corrections);
    EXPECT_EQ(model.word(id)->phrase, u"renamed on the laptop"_s);
    EXPECT_EQ(wordsOnDisk(), model.storedList());
}

// Edits made while a write is on its way wait for it and then go in one write: the file ends
// with all of them whether the event loop gets there or the model goes first (as at quit).
TEST_F(WordsModelTest, EditsDuringAWriteAreWrittenTogetherAfterItEvenAtQuit)
{
    for (const bool quitAtOnce : { false, true }) {
        SCOPED_TRACE(quitAtOnce ? "quit during the write" : "the event loop runs");
        QDir(directory()).removeRecursively();
        WordList expected;
        {
            Tests::HeldWrites held;
            WordsModel model(directory(), clock);
            model.setWritesInBackground(true);
            const QUuid first = model.addWord(u"first"_s);
            ASSERT_TRUE(held.waitForWrite());
            // The write of "first" is on its way; these wait behind it.
            model.setWord(first, u"first, edited"_s);
            const QUuid second = model.addWord(u"second"_s);
            model.addCorrection(u"quill aura"_s, u"Quillora"_s);
            model.removeWord(second);
            const QUuid third = model.addWord(u"third"_s);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(held.writes(), 1) << "no second write while the first is on its way";
            EXPECT_TRUE(model.isWriting());
            expected = model.storedList();
            ASSERT_EQ(model.word(third)->phrase, u"third"_s);
            if (quitAtOnce) {
                held.letAllGo();
            } else {
                held.letOneGo();
                ASSERT_TRUE(held.waitForWrite());
                held.letOneGo();
                model.flushWrites();
                EXPECT_FALSE(model.isWriting());
                EXPECT_EQ(held.writes(), 2);
                EXPECT_EQ(wordsOnDisk(), expected);
            }
            // Otherwise the model goes as the write is let go: the waiting edits are written
            // then.
        }
        EXPECT_EQ(wordsOnDisk(), expected);
        EXPECT_EQ(wordsOnDisk().vocabulary.size(), 3);
        EXPECT_EQ(wordsOnDisk().corrections.size(), 1);
        // Every write went through a temporary file renamed over the target; none is left.
        const QStringList left = QDir(directory()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList { u"words.json"_s });
    }
}
