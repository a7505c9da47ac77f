/*
 * Drives the whole vocabulary sync against a scripted HTTP server, with real files in a temporary
 * folder and a clock moved by hand. An edit in the model starts a delay; when it runs out the
 * service sends the rows changed since the baseline, merges the answer into the model and, once
 * the merged words are on disk, saves the answer as the new baseline. The tests stop this path at
 * chosen points, by held replies or hooks in file writing, and check what is in memory, on disk
 * and in the next request.
 */
#include "HeldWrites.h"
#include "WordsTestSupport.h"

#include "Service/InMemoryTokenStore.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Base/Clock.h"
#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "Base/Json.h"
#include "Service/QuilloraSession.h"
#include "Words/VocabularyExchange.h"
#include "Words/VocabularySync.h"
#include "Words/WordsModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::ScriptedReply;

namespace {

const QString syncPath = u"/v1/me/vocabulary/sync"_s;

QStringList phrases(const QList<VocabularyEntry> &entries)
{
    QStringList result;
    for (const VocabularyEntry &entry : entries)
        result.append(entry.phrase);
    return result;
}

QStringList phrases(const QList<VocabularyWire::Hint> &hints)
{
    QStringList result;
    for (const VocabularyWire::Hint &hint : hints)
        result.append(hint.phrase);
    return result;
}

// A held reply stays at the server until release(), which keeps the sync open while the test acts.
ScriptedReply replyWith(const VocabularyWire &wire, bool held = false)
{
    ScriptedReply reply = ScriptedReply::json(200, Json::serializeCompact(wire.toJson()));
    reply.held = held;
    return reply;
}

VocabularyWire wireOf(const QList<VocabularyEntry> &entries)
{
    VocabularyWire wire;
    for (const VocabularyEntry &entry : entries)
        wire.hints.append(VocabularyCodec::wire(entry));
    return wire;
}

// Builds the service on top of the model and the session, with one temporary folder and one manual
// clock. A delay therefore runs out only when a test advances the clock; network work needs the
// event loop turned as well.
class VocabularySyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The access token lasts a day on the manual clock, and the tests move that clock by
        // seconds, so it does not expire on the way.
        store = std::make_shared<Tests::InMemoryTokenStore>(
            QuilloraTokens { u"a1"_s, u"r1"_s, clock->now().addDays(1) });
        session = std::make_unique<QuilloraSession>(server.baseURL(), store, u"Test Mac"_s,
                                                    &network, clock);
        model = std::make_unique<WordsModel>(directory(), clock);
        service = std::make_unique<VocabularySyncService>(
            model.get(), std::make_shared<QuilloraVocabularyExchange>(session.get()), directory(),
            clock);
    }
    void TearDown() override
    {
        // The hooks are global and one of them captures this fixture, so they are taken out before
        // anything it uses goes away.
        Files::Internal::setBeforeRenameHook({});
        Files::Internal::setKeepAsideHook({});
        // The service was given bare pointers to the model and the session and must go before
        // them.
        service.reset();
        model.reset();
        session.reset();
        Tests::processPendingEvents();
    }

    QString directory() const { return folder.path() + u"/Quillora"_s; }
    QString statePath() const { return directory() + u"/vocab-synced.json"_s; }

    // What the request number `index` to the sync path carried.
    VocabularyWire sent(int index) const
    {
        const QList<Tests::RecordedRequest> requests = server.requestsTo(syncPath);
        if (index >= requests.size())
            return {};
        return VocabularyWire::fromJson(
            Json::parseObject(requests.at(index).body)[u"changes"_s].toObject());
    }
    bool waitForRequests(int count)
    {
        return Tests::processEventsUntil([&] { return server.count(syncPath) >= count; });
    }
    bool waitUntilIdle()
    {
        return Tests::processEventsUntil([&] { return !service->isSyncing(); });
    }
    void syncNow() { Tests::runTask(service->syncNow()); }
    void failWritesOf(const QString &name)
    {
        // Throwing here stops the write before the rename, so the old file stays in place. Only
        // temporary files named after the given one are hit: failing words.json lets
        // vocab-synced.json through. The hook stays in force until it is cleared.
        Files::Internal::setBeforeRenameHook([this, name](const QString &temporary) {
            if (!QFileInfo(temporary).fileName().startsWith(u"."_s + name + u".tmp"_s))
                return;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++failedOnWindowThread;
            throw Files::FileError(u"The disk is full."_s);
        });
    }
    // The words file holds the rows of the model and nothing is on its way to it.
    WordList wordsOnDisk() const { return WordStore(directory(), clock).load(); }

    QTemporaryDir folder;
    FakeHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0, Tests::at(100));
    std::shared_ptr<Tests::InMemoryTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
    std::unique_ptr<WordsModel> model;
    std::unique_ptr<VocabularySyncService> service;
    // Failing writes the window's thread waited for.
    std::atomic<int> failedOnWindowThread = 0;
};

} // namespace

TEST_F(VocabularySyncTest, OneSyncAfterAPauseInEditingSendsEveryRowTheFirstTime)
{
    VocabularyEntry theirs = Tests::word(u"from the phone"_s, 7);
    const VocabularyWire reply = wireOf({ theirs });
    server.enqueue("POST", syncPath, replyWith(reply));

    // addWord puts the new row first, so the order sent is beta, gone, alpha.
    model->addWord(u"alpha"_s);
    const QUuid gone = model->addWord(u"gone"_s);
    model->removeWord(gone);
    clock->advance(0.5);
    model->addWord(u"beta"_s);
    // The pause is measured from beta. Counted from alpha, 0.5 and 0.79 would already be past 0.8
    // and the request would have left.
    clock->advance(0.79);
    Tests::processPendingEvents();
    EXPECT_EQ(server.count(syncPath), 0);
    clock->advance(0.01);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(waitUntilIdle());

    const Tests::RecordedRequest request = server.requestsTo(syncPath).front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer a1"));
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    const VocabularyWire changes = sent(0);
    EXPECT_EQ(phrases(changes.hints), (QStringList { u"beta"_s, u"gone"_s, u"alpha"_s }));
    EXPECT_TRUE(changes.hints.at(1).deletedAt.has_value()); // the tombstone travels

    // The service's own row is appended after the local ones, which the reply did not hold but
    // which changed here since the (missing) last sync.
    EXPECT_EQ(phrases(model->storedList().vocabulary),
              (QStringList { u"beta"_s, u"gone"_s, u"alpha"_s, u"from the phone"_s }));
    // The baseline is the reply as it came, not the merged list, so the local rows it lacks still
    // count as unsent.
    EXPECT_EQ(VocabularySyncStateStore(directory()).load(), reply);
    EXPECT_EQ(WordStore(directory(), clock).load(), model->storedList());
}

TEST_F(VocabularySyncTest, AFailedExchangeChangesNothingAndTheSameRowsGoAgain)
{
    model->addWord(u"alpha"_s);
    const WordList before = model->storedList();
    const struct {
        const char *name;
        ScriptedReply reply;
    } failures[] = {
        { "refused", ScriptedReply::json(500, R"({"error":{"code":"x","message":"no"}})") },
        { "notAMessage", ScriptedReply::json(200, R"({"hints": 3})") },
        { "dropped",
          [] {
              ScriptedReply reply;
              reply.drop = true;
              return reply;
          }() },
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        server.replace("POST", syncPath, failure.reply);
        // Requests of earlier rounds stay in the count, so each round compares with the number
        // before it.
        const int sentBefore = server.count(syncPath);
        syncNow();
        // Qt itself may send a request again once when the connection drops before any answer.
        ASSERT_GT(server.count(syncPath), sentBefore);
        EXPECT_EQ(phrases(sent(server.count(syncPath) - 1).hints), QStringList { u"alpha"_s });
        EXPECT_EQ(model->storedList(), before);
        // Without a state file the baseline stays empty, which is why alpha goes again in the next
        // round.
        EXPECT_FALSE(QFileInfo::exists(statePath()));
        EXPECT_FALSE(service->isSyncing());
    }
}

TEST_F(VocabularySyncTest, NothingHappensWhileSignedOut)
{
    session->forgetTokens();
    model->addWord(u"alpha"_s);
    clock->advance(WordsModel::syncDelay);
    syncNow();
    Tests::processPendingEvents();
    EXPECT_EQ(server.count(syncPath), 0);
    EXPECT_FALSE(service->isSyncing());
}

TEST_F(VocabularySyncTest, AnEditDuringASyncRunsOneMoreSyncRightAfterIt)
{
    server.enqueue("POST", syncPath, replyWith({}, true));
    server.enqueue("POST", syncPath, replyWith({}));
    // A direct call, not a delayed sync: a later edit does not abandon it but asks for a rerun.
    auto launch = Tests::start(service->syncNow());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));

    model->addWord(u"late"_s);
    clock->advance(WordsModel::syncDelay);
    // The delay ran out during the open sync, so the service notes the wish and sends nothing yet;
    // the second edit finds it noted already.
    EXPECT_TRUE(service->isRerunWanted());
    model->addWord(u"later"_s);
    clock->advance(WordsModel::syncDelay); // several requests during one sync: one rerun
    EXPECT_EQ(server.count(syncPath), 1);

    server.release();
    launch.result();
    // The merge read the lists again: the edits made meanwhile are still there.
    EXPECT_EQ(phrases(model->storedList().vocabulary), (QStringList { u"later"_s, u"late"_s }));
    // The wish is used up when the sync ends, but the rerun itself waits for rerunDelay on the
    // manual clock.
    EXPECT_FALSE(service->isRerunWanted());
    clock->advance(VocabularySyncService::rerunDelay);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(phrases(sent(1).hints), (QStringList { u"later"_s, u"late"_s }));
    EXPECT_EQ(server.count(syncPath), 2);
}

TEST_F(VocabularySyncTest, AnEditMadeWhileTheAnswerIsMergedIsKeptAndSentNext)
{
    server.enqueue("POST", syncPath, replyWith({}, true));
    server.enqueue("POST", syncPath, replyWith({}));
    model->addWord(u"first"_s);
    clock->advance(WordsModel::syncDelay);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));
    // The answer is merged off this thread; the user adds a word before it comes back.
    bool merged = false;
    // The handler runs on the signal that the merge has begun, so the word enters the model before
    // the result is put back and must not be overwritten by it.
    QObject::connect(service.get(), &VocabularySyncService::mergeStarted, service.get(), [&] {
        model->addWord(u"meanwhile"_s);
        merged = true;
    });
    server.release();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return merged && !service->isSyncing(); }));
    EXPECT_EQ(phrases(model->storedList().vocabulary),
              (QStringList { u"meanwhile"_s, u"first"_s }));
    clock->advance(WordsModel::syncDelay);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(waitUntilIdle());
    // The word "first" may go again too, since the empty reply did not hold it, so only the new
    // word is looked for.
    EXPECT_TRUE(phrases(sent(1).hints).contains(u"meanwhile"_s))
        << phrases(sent(1).hints).join(u',').toStdString();
    EXPECT_TRUE(phrases(model->storedList().vocabulary).contains(u"meanwhile"_s));
}

TEST_F(VocabularySyncTest, ALaterEditAbandonsTheDebouncedSyncStillWaitingForItsReply)
{
    server.enqueue("POST", syncPath, replyWith({}, true));
    server.enqueue("POST", syncPath, replyWith({}));
    model->addWord(u"first"_s);
    clock->advance(WordsModel::syncDelay);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));

    // The edit starts the delay anew and drops the sync in flight. Nothing is lost: no baseline
    // was saved, so "first" goes along with "second" in the next request.
    model->addWord(u"second"_s);
    ASSERT_TRUE(waitUntilIdle()); // abandoned: the failure path, without a rerun
    EXPECT_FALSE(service->isRerunWanted());
    // At 0.01 short of the full delay nothing may leave; the time runs from the second edit, not
    // from the abandoned sync.
    clock->advance(WordsModel::syncDelay - 0.01);
    Tests::processPendingEvents();
    EXPECT_EQ(server.count(syncPath), 1);
    clock->advance(0.01);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(phrases(sent(1).hints), (QStringList { u"second"_s, u"first"_s }));

    server.release(); // the abandoned reply, too late for anyone
    Tests::processPendingEvents();
    EXPECT_EQ(phrases(model->storedList().vocabulary), (QStringList { u"second"_s, u"first"_s }));
}

TEST_F(VocabularySyncTest, AReplyArrivingAfterSignOutIsDropped)
{
    model->addWord(u"first account"_s);
    const VocabularyEntry theirs = Tests::word(u"first account's phone"_s, 3);
    server.enqueue("POST", syncPath, replyWith(wireOf({ theirs }), true));
    server.enqueue("POST", syncPath, replyWith({}));
    auto inFlight = Tests::start(service->syncNow());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));

    // The exchange is still open here: the server holds a reply with a row of the first account.
    EXPECT_TRUE(service->resetForSignOut());
    EXPECT_FALSE(service->isSyncing()); // the next account is not held up by the old exchange
    server.release();
    // The old task still runs to its end and must not put its row into the emptied lists, the
    // words file or the baseline.
    inFlight.result();
    Tests::processPendingEvents();
    EXPECT_EQ(model->storedList(), WordList::empty());
    EXPECT_FALSE(QFileInfo::exists(statePath()));
    EXPECT_EQ(WordStore(directory(), clock).load(), WordList::empty());

    // The next account's first sync runs at once and sends nothing of the first account's.
    model->addWord(u"second account"_s);
    syncNow();
    ASSERT_EQ(server.count(syncPath), 2);
    EXPECT_EQ(phrases(sent(1).hints), QStringList { u"second account"_s });
    EXPECT_TRUE(QFileInfo::exists(statePath()));
}

TEST_F(VocabularySyncTest, AReplyWhoseRowsCannotBeSavedDoesNotBecomeTheBaseline)
{
    model->addWord(u"mine"_s);
    // The reply repeats the local row exactly, so a saved baseline would mark "mine" as sent and
    // the next request would be empty.
    const VocabularyWire reply = wireOf(model->storedList().vocabulary);
    server.enqueue("POST", syncPath, replyWith(reply));
    failWritesOf(u"words.json"_s);
    syncNow();
    Files::Internal::setBeforeRenameHook({});
    // The words are saved before the baseline, and a failure there stops the second step.
    EXPECT_FALSE(QFileInfo::exists(statePath()));

    // The baseline is still the old one (none), so the row goes again; now it sticks.
    syncNow();
    ASSERT_EQ(server.count(syncPath), 2);
    EXPECT_EQ(phrases(sent(1).hints), QStringList { u"mine"_s });
    EXPECT_EQ(VocabularySyncStateStore(directory()).load(), reply);
    syncNow();
    EXPECT_TRUE(sent(2).hints.isEmpty()); // measured against the reply that reached the disk
}

TEST_F(VocabularySyncTest, AFailedClearAtSignOutIsReportedAndHoldsEverySyncBack)
{
    model->addWord(u"first account"_s);
    // A folder in the file's place that cannot be kept aside: the file can be neither written
    // nor removed.
    QFile::remove(directory() + u"/words.json"_s);
    ASSERT_TRUE(QDir().mkpath(directory() + u"/words.json/inside"_s));
    Files::Internal::setKeepAsideHook([](const QString &) { throw Files::FileError(u"Busy."_s); });
    server.enqueue("POST", syncPath, replyWith({}));

    EXPECT_FALSE(service->resetForSignOut());
    EXPECT_TRUE(service->isHeldBySignOut());
    syncNow();
    clock->advance(1);
    Tests::processPendingEvents();
    EXPECT_EQ(server.count(syncPath), 0);

    Files::Internal::setKeepAsideHook({});
    // With the obstacle gone the file can be cleared and written again; the hold ends and only the
    // new account's row is sent.
    QDir(directory() + u"/words.json"_s).removeRecursively();
    model->addWord(u"second account"_s);
    syncNow();
    EXPECT_FALSE(service->isHeldBySignOut());
    ASSERT_EQ(server.count(syncPath), 1);
    EXPECT_EQ(phrases(sent(0).hints), QStringList { u"second account"_s });
}

TEST_F(VocabularySyncTest, StateFileIsReadStrictlyAndWrittenCompact)
{
    VocabularySyncStateStore state(directory());
    const VocabularyWire wire = wireOf({ Tests::word(u"alpha"_s), Tests::word(u"beta"_s) });
    state.save(wire);
    EXPECT_EQ(state.load(), wire);
    QFile file(statePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_FALSE(bytes.contains('\n'));

    // One bad row of two empties the whole baseline instead of leaving alpha alone in it. Against
    // an empty baseline every row counts as changed, so the cost is sending rows again, not
    // skipping one.
    QJsonObject damaged = wire.toJson();
    QJsonArray hints = damaged[u"hints"_s].toArray();
    QJsonObject bad = hints.at(1).toObject();
    bad.remove(u"phrase"_s);
    hints.replace(1, bad);
    damaged[u"hints"_s] = hints;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Json::serializeCompact(damaged));
    file.close();
    EXPECT_EQ(state.load(), VocabularyWire());

    EXPECT_TRUE(state.clear());
    EXPECT_FALSE(QFileInfo::exists(statePath()));
    EXPECT_TRUE(state.clear()); // nothing to remove is no failure
}

// As in the application, the model writes on its worker: the sync's rows and then its baseline
// are written there, after the edits on their way, and the window's thread waits for neither.

TEST_F(VocabularySyncTest, ASignOutWhileTheAnswerIsWrittenLeavesNothingOfTheAccountOnDisk)
{
    model->setWritesInBackground(true);
    model->addWord(u"first account"_s);
    // The edit's own write must be over before the hold begins, or waitForWrite would catch it
    // instead of the merged rows.
    model->flushWrites();
    const VocabularyEntry theirs = Tests::word(u"first account's phone"_s, 3);
    server.enqueue("POST", syncPath, replyWith(wireOf({ theirs })));
    // HeldWrites can be neither copied nor moved, so it is built inside the optional, which lets
    // the test end the hold before its last checks.
    std::optional<Tests::HeldWrites> held(std::in_place);
    auto syncing = Tests::start(service->syncNow());
    // The merged rows are on their way to the disk and the baseline waits behind them.
    ASSERT_TRUE(held->waitForWrite());
    EXPECT_EQ(held->writesOnWindowThread(), 0);
    EXPECT_TRUE(service->isSyncing());
    EXPECT_EQ(phrases(model->storedList().vocabulary),
              (QStringList { u"first account"_s, u"first account's phone"_s }));

    // The user signs out before they land; the write goes on only once the sign-out has begun.
    const QMetaObject::Connection signingOut = QObject::connect(
        model.get(), &WordsModel::storedListChanged, model.get(), [&held] { held->letAllGo(); });
    EXPECT_TRUE(service->resetForSignOut());
    QObject::disconnect(signingOut);
    EXPECT_FALSE(model->isWriting()) << "the sign-out waited for the rows on their way";
    syncing.result();
    model->flushWrites();
    held.reset();
    EXPECT_EQ(model->storedList(), WordList::empty());
    EXPECT_EQ(wordsOnDisk(), WordList::empty());
    EXPECT_FALSE(QFileInfo::exists(statePath()));
    // A new model reads only the files, as after a restart, so rows left on disk would show here.
    EXPECT_EQ(WordsModel(directory(), clock).storedList(), WordList::empty());
}

TEST_F(VocabularySyncTest, AnAnswerWhoseWritesFailInTheBackgroundLeavesTheOldBaseline)
{
    model->setWritesInBackground(true);
    model->addWord(u"first"_s);
    model->flushWrites();
    server.enqueue("POST", syncPath, replyWith(wireOf(model->storedList().vocabulary)));
    // A first sync without failures gives the loop a baseline that is not empty, so keeping the
    // old one differs from having none.
    syncNow();
    // In the first round the rows fail and the baseline behind them must not be written; in the
    // second the rows land and the baseline itself fails. Either way the old baseline stays.
    for (const QString &failing : { u"words.json"_s, u"vocab-synced.json"_s }) {
        SCOPED_TRACE(failing.toStdString());
        const VocabularyWire baseline = VocabularySyncStateStore(directory()).load();
        ASSERT_FALSE(baseline.hints.isEmpty());
        model->addWord(u"after "_s + failing);
        // Flushed before the failure is set, so the edit itself reaches the disk and only the
        // sync's write fails.
        model->flushWrites();
        const VocabularyWire reply = wireOf(model->storedList().vocabulary);
        server.replace("POST", syncPath, replyWith(reply));
        const int sentBefore = server.count(syncPath);
        failWritesOf(failing);
        syncNow(); // over once the writes are
        Files::Internal::setBeforeRenameHook({});
        EXPECT_EQ(failedOnWindowThread.load(), 0);
        EXPECT_EQ(VocabularySyncStateStore(directory()).load(), baseline);

        // Measured against the old baseline, the new row goes again; now it sticks.
        syncNow();
        ASSERT_EQ(server.count(syncPath), sentBefore + 2);
        EXPECT_EQ(phrases(sent(sentBefore + 1).hints), QStringList { u"after "_s + failing });
        EXPECT_EQ(VocabularySyncStateStore(directory()).load(), reply);
        EXPECT_EQ(wordsOnDisk(), model->storedList());
    }
}

TEST_F(VocabularySyncTest, AWordAddedWhileTheAnswerIsWrittenLandsAndIsSentNext)
{
    model->setWritesInBackground(true);
    model->addWord(u"first"_s);
    model->flushWrites();
    // The account holds the word sent and one from elsewhere.
    const VocabularyEntry theirs = Tests::word(u"from the phone"_s, 3);
    // The reply holds both rows, so the new baseline covers them and the next request carries
    // "meanwhile" alone.
    server.enqueue("POST", syncPath,
                   replyWith(wireOf(model->storedList().vocabulary + QList { theirs })));
    server.enqueue("POST", syncPath, replyWith({}));
    Tests::HeldWrites held;
    auto syncing = Tests::start(service->syncNow());
    ASSERT_TRUE(held.waitForWrite());
    EXPECT_EQ(held.writesOnWindowThread(), 0);

    // The window is free while the merged rows are written: the user's word is in the lists
    // at once, and its own write waits behind theirs.
    model->addWord(u"meanwhile"_s);
    EXPECT_EQ(phrases(model->list().vocabulary),
              (QStringList { u"meanwhile"_s, u"first"_s, u"from the phone"_s }));
    // Lets the merged rows and the user's write behind them through; flushWrites below waits for
    // the latter.
    held.letAllGo();
    syncing.result();
    model->flushWrites();
    EXPECT_EQ(wordsOnDisk(), model->storedList());
    EXPECT_EQ(model->dictionaryWriteError(), std::nullopt);

    // The delay started by the user's edit is still open, because the manual clock has not moved
    // since.
    clock->advance(WordsModel::syncDelay);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(phrases(sent(1).hints), QStringList { u"meanwhile"_s });
}
