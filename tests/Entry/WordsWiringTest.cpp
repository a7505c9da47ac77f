// The vocabulary joined into the application: an edit in the words model is synced with the
// signed-in account and the account's words reach the dictation; signing out empties the words,
// forgets the last-synced vocabulary, and a reply of the leaving account that arrives after it
// brings nothing back.

#include "WiringFixture.h"

#include "support/FakeHttpServer.h"

#include "Account/AccountStore.h"
#include "Base/Json.h"
#include "Service/QuilloraSession.h"
#include "Words/VocabularySync.h"
#include "Words/VocabularyWire.h"
#include "Words/WordList.h"
#include "Words/WordsModel.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QString syncPath = u"/v1/me/vocabulary/sync"_s;

// The account's whole vocabulary: one word added on another machine.
ScriptedReply accountVocabulary(const QDateTime &at, bool held = false)
{
    VocabularyEntry theirs;
    theirs.id = QUuid::createUuid();
    theirs.phrase = u"from the phone"_s;
    theirs.addedAt = theirs.updatedAt = at;
    VocabularyWire wire;
    wire.hints.append(VocabularyCodec::wire(theirs));
    ScriptedReply reply = ScriptedReply::json(200, Json::serializeCompact(wire.toJson()));
    reply.held = held;
    return reply;
}

QStringList phrases(const WordList &list)
{
    QStringList result;
    for (const VocabularyEntry &entry : list.vocabulary)
        result.append(entry.phrase);
    return result;
}

class WordsWiring : public WiringFixture {
protected:
    void buildSignedIn()
    {
        build([this](AppContext::Options &options) {
            options.serviceURL = server.baseURL();
            options.openBrowser = [](const QUrl &, auto answer) { answer(true); };
        });
        context->parts().session.adoptTokens(
            QuilloraTokens { u"a1"_s, u"r1"_s, clock->now().addDays(1) });
    }
    bool waitForSyncs(int count)
    {
        return processEventsUntil([&] { return server.count(syncPath) >= count; });
    }
    QString statePath() const { return folder.filePath(VocabularySyncStateStore::filename); }

    FakeHttpServer server;
};

} // namespace

TEST_F(WordsWiring, AnEditIsSyncedAndTheAccountsWordsReachTheDictation)
{
    buildSignedIn();
    server.enqueue("POST", syncPath, accountVocabulary(clock->now()));
    context->parts().wordsModel.addWord(u"kubectl"_s);
    // The edit is written in the background; its sync is asked for once it is on disk.
    context->parts().wordsModel.flushWrites();
    clock->advance(WordsModel::syncDelay);
    ASSERT_TRUE(waitForSyncs(1));
    ASSERT_TRUE(processEventsUntil([&] { return !context->parts().vocabularySync.isSyncing(); }));
    settle();

    EXPECT_TRUE(server.requestsTo(syncPath).first().body.contains("kubectl"));
    EXPECT_TRUE(QFileInfo::exists(statePath()));
    const QStringList prompt = context->parts().coordinator.promptVocabulary();
    EXPECT_TRUE(prompt.contains(u"kubectl"_s)) << prompt.join(u", "_s).toStdString();
    EXPECT_TRUE(prompt.contains(u"from the phone"_s)) << prompt.join(u", "_s).toStdString();
}

TEST_F(WordsWiring, SignOutEmptiesTheWordsAndALateReplyBringsNothingBack)
{
    buildSignedIn();
    server.enqueue("POST", syncPath, accountVocabulary(clock->now(), true));
    context->parts().wordsModel.addWord(u"kubectl"_s);
    // The edit is written in the background; its sync is asked for once it is on disk.
    context->parts().wordsModel.flushWrites();
    clock->advance(WordsModel::syncDelay);
    ASSERT_TRUE(waitForSyncs(1));

    runTask(context->parts().account.signOut());
    settle();
    EXPECT_TRUE(context->parts().wordsModel.list().vocabulary.isEmpty());
    EXPECT_TRUE(phrases(WordStore(folder.path()).load()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(statePath()));
    EXPECT_FALSE(context->parts().vocabularySync.isSyncing());

    // The leaving account's reply arrives now: it is neither merged nor kept as the baseline.
    server.release();
    for (int round = 0; round < 20; ++round)
        settle();
    EXPECT_TRUE(context->parts().wordsModel.list().vocabulary.isEmpty());
    EXPECT_TRUE(phrases(WordStore(folder.path()).load()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(statePath()));
}
