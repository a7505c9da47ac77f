// Every exchange that reads a whole reply body, or a streamed one line by line, takes no more than
// the ceiling of its kind of reply. A peer that floods it with a body that does not end (chunked,
// delimited by the close, or announced in its head) makes the exchange fail as a bad reply does,
// with a line naming the ceiling; the reading stops there: the client hangs up instead of taking in
// what keeps coming.

#include "Service/InMemoryTokenStore.h"
#include "support/EndlessBodyServer.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Base/Clock.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Polish/AnthropicPolisher.h"
#include "Polish/LivePolishCoordinator.h"
#include "Polish/OllamaPolisher.h"
#include "Polish/PolishContext.h"
#include "Polish/QuilloraPolisher.h"
#include "Service/HttpExchange.h"
#include "Service/QuilloraSession.h"
#include "StyleRoom/StylePreviewEngine.h"
#include "Transcription/QuilloraTranscriber.h"
#include "Updates/UpdateController.h"
#include "Words/VocabularyExchange.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps freed blocks aside for a while; this hands them back first.
extern "C" void __sanitizer_purge_allocator();
#endif

using namespace Quillora;
using namespace Qt::StringLiterals;
using Framing = Tests::EndlessBodyServer::Framing;

namespace {

// Only ends a wait that would never end: a stream of 16 MiB read line by line under the sanitizers
// on a busy machine takes a while.
constexpr std::chrono::minutes watchdog { 3 };

// A signed-in session (its access token good for an hour) against the flooding peer.
struct Rig {
    explicit Rig(const QUrl &base)
    {
        store->stored = QuilloraTokens { u"a1"_s, u"r1"_s, clock->now().addSecs(3600) };
        session = std::make_unique<QuilloraSession>(base, store, u"Test"_s, &network, clock);
    }
    ~Rig()
    {
        session.reset();
        // Replies are deleted later; let that happen while their manager still exists.
        Tests::processPendingEvents();
    }
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    QUrl base() const { return session->baseURL(); }

    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Tests::InMemoryTokenStore> store
        = std::make_shared<Tests::InMemoryTokenStore>();
    std::unique_ptr<QuilloraSession> session;
};

// The style room's previews, their local model asked of the rig's server and their cache in a
// folder of their own.
struct LocalPreviews {
    static Environment ollama()
    {
        Environment environment;
        environment.set(u"QUILLORA_POLISH"_s, u"ollama"_s);
        return environment;
    }

    explicit LocalPreviews(Rig &rig)
        : engine(StylePreviewEngine::Configuration { ollama(), &rig.network, rig.base(), rig.clock,
                                                     cache.path() })
    {
    }

    QTemporaryDir cache;
    StylePreviewEngine engine;
};

// What an exchange came to: whether it succeeded, and the failure it reported when its caller
// sees one (some callers take any failure as "nothing").
struct Outcome {
    bool succeeded = false;
    std::optional<QString> failure;
};

template<typename T> Outcome outcomeOf(QCoro::Task<T> task)
{
    try {
        Tests::runTask(std::move(task), watchdog);
        return { true, std::nullopt };
    } catch (...) {
        return { false, describe(std::current_exception()) };
    }
}

template<typename T> Outcome outcomeOf(const Tests::StreamCollector<T> &collector)
{
    if (!Tests::processEventsUntil([&] { return collector.ended(); }, watchdog))
        return { false, u"never ended"_s };
    if (!collector.failed())
        return { true, std::nullopt };
    return { false, describe(collector.error()) };
}

struct Exchange {
    const char *name;
    qsizetype ceiling;
    int status; // the flooding peer's answer
    int requests; // how many replies the exchange reads before it gives up
    std::function<Outcome(Rig &)> run;
    bool lines = false; // the flood is short lines (a stream read line by line)
    // For a stream: one event that carries text, as the stream's own server writes it, its text
    // left as "%s".
    std::string delta = {};
    // The stream is read by a consumer that shows the whole text gathered so far whenever more
    // comes, so the work of each read grows with the text: the reading must keep up all the same.
    bool showsText = false;
    // What the peer answers in full, by path, before the exchange it floods.
    std::map<std::string, std::string> ordinary = {};
};

PolishContext polishContext()
{
    PolishContext context;
    context.profile = StyleProfile::clean();
    context.language = SpokenLanguage(u"en-US"_s);
    return context;
}

const std::vector<Exchange> &exchanges()
{
    static const std::vector<Exchange> table {
        { "sign-in", QuilloraSession::accountReplyCeiling, 200, 1,
          [](Rig &rig) { return outcomeOf(rig.session->signIn(u"sam@example.com"_s, u"pw"_s)); } },
        { "account summary at start", QuilloraSession::accountReplyCeiling, 200, 1,
          [](Rig &rig) {
              // Any failure reads as "no summary"; the stored session stays as it is.
              const auto summary = Tests::runTask(rig.session->readAccountAtLaunch(), watchdog);
              EXPECT_TRUE(rig.session->isSignedIn());
              return Outcome { summary.has_value(), std::nullopt };
          } },
        { "token refresh", QuilloraSession::accountReplyCeiling, 200, 1,
          [](Rig &rig) {
              const Outcome outcome = outcomeOf(rig.session->refreshAfterRejection());
              // A reply that could not be read is no refusal: the tokens stay.
              EXPECT_EQ(rig.store->stored->refreshToken, u"r1"_s);
              EXPECT_TRUE(rig.session->isSignedIn());
              return outcome;
          } },
        { "refusal of a profile change", QuilloraSession::accountReplyCeiling, 400, 1,
          [](Rig &rig) { return outcomeOf(rig.session->setDisplayName(u"Sam"_s)); } },
        { "vocabulary read", QuilloraSession::vocabularyReplyCeiling, 200, 1,
          [](Rig &rig) { return outcomeOf(rig.session->readVocabulary()); } },
        { "vocabulary sync", QuilloraVocabularyExchange::replyCeiling, 200, 1,
          [](Rig &rig) {
              QuilloraVocabularyExchange exchange(rig.session.get());
              return outcomeOf(exchange.sync(VocabularyWire {}, CancelToken()));
          } },
        { "dictation upload", QuilloraTranscriber::uploadReplyCeiling, 200, 1,
          [](Rig &rig) {
              QuilloraTranscriber transcriber(rig.session.get(), rig.base(), std::nullopt,
                                              &rig.network, nullptr, rig.clock);
              Tests::StreamCollector<TranscriptUpdate> updates(
                  Tests::runTask(transcriber.startSession()));
              Tests::runTask(transcriber.send(QByteArray(8000, 'p')));
              Tests::runTask(transcriber.endSession(), watchdog);
              return outcomeOf(updates);
          } },
        { "refused polish", QuilloraPolisher::refusalReplyCeiling, 500, 1,
          [](Rig &rig) {
              QuilloraPolisher polisher(rig.session.get(), rig.base(), &rig.network);
              PolishContext context;
              context.profile = StyleProfile::clean();
              context.language = SpokenLanguage(u"en-US"_s);
              Tests::StreamCollector<QString> text(polisher.polish(u"so i pushed"_s, context));
              return outcomeOf(text);
          } },
        { "streamed polish", QuilloraPolisher::streamReplyCeiling, 200, 1,
          [](Rig &rig) {
              QuilloraPolisher polisher(rig.session.get(), rig.base(), &rig.network);
              Tests::StreamCollector<QString> text(
                  polisher.polish(u"so i pushed"_s, polishContext()));
              return outcomeOf(text);
          },
          true, "event: delta\ndata: {\"text\":\"%s\"}\n\n" },
        { "streamed polish from Ollama", OllamaPolisher::streamReplyCeiling, 200, 1,
          [](Rig &rig) {
              OllamaPolisher polisher(u"qwen2.5:3b"_s, rig.base(), &rig.network, rig.clock);
              Tests::StreamCollector<QString> text(
                  polisher.polish(u"so i pushed"_s, polishContext()));
              return outcomeOf(text);
          },
          true, "{\"message\":{\"content\":\"%s\"},\"done\":false}\n" },
        { "streamed polish from Anthropic", AnthropicPolisher::streamReplyCeiling, 200, 1,
          [](Rig &rig) {
              AnthropicPolisher polisher(u"key"_s, AnthropicPolisher::defaultModel(), &rig.network,
                                         rig.base(), rig.clock);
              Tests::StreamCollector<QString> text(
                  polisher.polish(u"so i pushed"_s, polishContext()));
              return outcomeOf(text);
          },
          true,
          "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
          "\"delta\":{\"type\":\"text_delta\",\"text\":\"%s\"}}\n\n" },
        { "style preview probe", StylePreviewEngine::probeReplyCeiling, 200, 2,
          [](Rig &rig) {
              LocalPreviews previews(rig);
              StylePreviewEngine &engine = previews.engine;
              engine.prepare(u"so i pushed the fix"_s, SpokenLanguage(u"en"_s));
              if (!Tests::processEventsUntil(
                      [&] { return !engine.isProbing() && engine.outage().has_value(); }, watchdog))
                  return Outcome { false, u"never settled"_s };
              // The server answered, with nothing usable: it is up, the model is what is missing.
              EXPECT_EQ(engine.outage()->kind(), StyleOutage::Kind::modelNotPulled);
              return Outcome { false, std::nullopt };
          } },
        { "update feed", UpdateFeeds::bodyCap, 200, 1,
          [](Rig &rig) {
              UpdateConfiguration configuration;
              configuration.feed = Http::appendingPath(rig.base(), u"feed.json"_s);
              UpdateFeedClient client(rig.clock, configuration);
              const auto fetched = Tests::runTask(client.fetch(), watchdog);
              const auto *failure = std::get_if<UpdateCheckFailure>(&fetched);
              if (!failure)
                  return Outcome { true, std::nullopt };
              EXPECT_EQ(failure->kind, UpdateCheckFailure::Kind::tooLarge);
              return Outcome { false, std::nullopt };
          } },
        // The streams again, each read by the consumer that shows it.
        { "live polish of a dictation", QuilloraPolisher::streamReplyCeiling, 200, 1,
          [](Rig &rig) {
              QString shown;
              std::optional<QString> outage;
              LivePolishCoordinator coordinator(
                  std::make_shared<QuilloraPolisher>(rig.session.get(), rig.base(), &rig.network),
                  polishContext(),
                  // Taken up whole, as the pill's words and an open page take a preview.
                  [&](const PolishPreview &preview) {
                      shown = preview.polished + preview.pendingRaw;
                  },
                  [&](const QString &line) { outage = line; }, nullptr);
              coordinator.apply(TranscriptUpdate(u"so i pushed"_s, true));
              // The words as spoken stand in for a rewrite that could not be read.
              EXPECT_EQ(Tests::runTask(coordinator.finish(), watchdog), u"so i pushed"_s);
              EXPECT_EQ(shown, u"so i pushed"_s);
              return Outcome { !outage, outage };
          },
          true, "event: delta\ndata: {\"text\":\"%s\"}\n\n", true },
        { "style preview of a register",
          OllamaPolisher::streamReplyCeiling,
          200,
          1,
          [](Rig &rig) {
              LocalPreviews previews(rig);
              StylePreviewEngine &engine = previews.engine;
              const StylePreviewSlot slot { StyleRegister::formal, u"so i pushed the fix"_s,
                                            SpokenLanguage(u"en"_s) };
              // Laid out whole on every change, as the register's card lays out its text.
              QString shown;
              qsizetype longestShown = 0;
              QObject::connect(&engine, &StylePreviewEngine::cellsChanged, [&] {
                  if (const auto cell = engine.cell(slot)) {
                      shown = cell->reservation();
                      longestShown = std::max(longestShown, shown.size());
                  }
              });
              engine.retry(slot.style, slot.transcript, slot.language);
              const auto settled = [&] {
                  const auto cell = engine.cell(slot);
                  return cell && cell->kind() != StylePreviewCell::Kind::running;
              };
              if (!Tests::processEventsUntil(settled, watchdog))
                  return Outcome { false, u"never settled"_s };
              const StylePreviewCell cell = *engine.cell(slot);
              EXPECT_EQ(cell.kind(), StylePreviewCell::Kind::failed);
              // The card showed the beginning of a rewrite that ran on, never megabytes of it,
              // and then the words as spoken again.
              EXPECT_LT(longestShown, 64 * 1024);
              EXPECT_EQ(shown, slot.transcript);
              if (!cell.failure())
                  return Outcome { cell.kind() == StylePreviewCell::Kind::done, std::nullopt };
              return Outcome { false, cell.failure()->message };
          },
          true,
          "{\"message\":{\"content\":\"%s\"},\"done\":false}\n",
          true,
          { { "/api/version", "{\"version\":\"0.5.0\"}" },
            { "/api/tags", "{\"models\":[{\"name\":\"qwen2.5:3b\",\"digest\":\"d1\"}]}" } } },
    };
    return table;
}

const char *nameOf(Framing framing)
{
    switch (framing) {
    case Framing::chunked:
        return "chunked";
    case Framing::untilClose:
        return "until the close";
    case Framing::announced:
        return "announced";
    }
    return "";
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(BoundedReplies, AnEndlessBodyFailsEachExchangeAtItsCeiling)
{
    for (const Exchange &exchange : exchanges()) {
        for (const Framing framing :
             { Framing::chunked, Framing::untilClose, Framing::announced }) {
            SCOPED_TRACE(std::string(exchange.name) + ", " + nameOf(framing));
            QTemporaryDir folder;
            const QString logPath = folder.filePath(u"diag.log"_s);
            DiagnosticsLog log(DiagnosticsLog::Configuration { true, logPath, Clock::system() });
            // A little more than the ceiling, and then nothing, the body still not ended: a
            // reader without a ceiling would wait for the rest.
            const qint64 pieces = exchange.ceiling / Tests::EndlessBodyServer::pieceBytes + 2;
            Tests::EndlessBodyServer::Options options { framing, exchange.status, pieces,
                                                        4 * qint64(exchange.ceiling),
                                                        exchange.lines };
            options.ordinary = exchange.ordinary;
            Tests::EndlessBodyServer peer(options);
            Outcome outcome;
            {
                Rig rig(peer.url(u""_s));
                outcome = exchange.run(rig);
            }
            EXPECT_FALSE(outcome.succeeded);
            const QString ceiling = Http::describeSize(exchange.ceiling);
            if (outcome.failure) {
                EXPECT_TRUE(outcome.failure->contains(ceiling)) << outcome.failure->toStdString();
                // A length announced above the ceiling fails at once, on the reply's head.
                EXPECT_EQ(outcome.failure->contains(u"announced"_s), framing == Framing::announced)
                    << outcome.failure->toStdString();
            }
            const QByteArray lines = contentsOf(logPath);
            const QByteArray line = "larger than its ceiling of " + ceiling.toUtf8();
            EXPECT_EQ(lines.count(line), exchange.requests) << lines.toStdString();
            // Every reply was given up: the client hung up on a body that had not ended.
            ASSERT_TRUE(
                Tests::processEventsUntil([&] { return peer.ended() >= exchange.requests; }));
            EXPECT_EQ(peer.hungUp(), exchange.requests);
        }
    }
}

namespace {

// The process's resident memory now, once the allocator has handed back what it only keeps.
qint64 residentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#else
    ::malloc_trim(0);
#endif
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// How one endless body reaches the client.
struct Flood {
    const char *name;
    Framing framing;
    enum class Body { plain, comments, deltas } body = Body::plain;
    bool drip = false;
};

const std::vector<Flood> &floods()
{
    static const std::vector<Flood> table {
        { "chunked", Framing::chunked },
        { "until the close", Framing::untilClose },
        { "announced", Framing::announced },
        { "comment lines", Framing::chunked, Flood::Body::comments },
        { "deltas", Framing::chunked, Flood::Body::deltas },
        { "a drip", Framing::chunked, Flood::Body::plain, true },
        { "a drip of deltas", Framing::chunked, Flood::Body::deltas, true },
    };
    return table;
}

// What the client may take in past its ceiling before the peer sees it hang up: the network
// layer's read-ahead and what the two sockets hold.
constexpr qint64 intakeMargin = 32 * 1024 * 1024;
// How far the client's memory may grow over a whole flood.
constexpr qint64 memoryBound = 64 * 1024 * 1024;
// The peer stops by itself after this much, far past every ceiling and the margin: a client that
// takes in everything then has failed, without the machine's memory going with it.
constexpr qint64 safetyStop = 256 * 1024 * 1024;

// A peer that writes for as long as the connection lets it, whatever the client does: every
// exchange hangs up at its ceiling, so that the peer's writes fail with no more than the ceiling
// and the read-ahead sent, and the memory it took while the flood lasted is given back. The
// network manager lives on throughout, as the application's does.
void floodEach(bool showingText)
{
    for (const Exchange &exchange : exchanges()) {
        if (exchange.showsText != showingText)
            continue;
        for (const Flood &flood : floods()) {
            const bool stream = !exchange.delta.empty();
            const bool eventStream = exchange.delta.starts_with("event:");
            // A whole body is flooded with blanks; a stream with deltas too (its drip is one of
            // deltas), and an event stream with comment lines.
            const bool fits = stream ? !(flood.drip && flood.body == Flood::Body::plain)
                    && (flood.body != Flood::Body::comments || eventStream)
                                     : flood.body == Flood::Body::plain;
            if (!fits)
                continue;
            SCOPED_TRACE(std::string(exchange.name) + ", " + flood.name);
            Tests::EndlessBodyServer::Options options { flood.framing, exchange.status };
            options.announced = 4 * qint64(exchange.ceiling);
            options.bytes = safetyStop;
            options.drip = flood.drip;
            options.ordinary = exchange.ordinary;
            // Lines of a kilobyte or so: a stream's reader takes each line by itself, and a
            // ceiling of short lines would only make the test slow.
            const std::string blanks(1000, ' ');
            switch (flood.body) {
            case Flood::Body::plain:
                options.unit = blanks + (exchange.lines ? "\n" : " ");
                break;
            case Flood::Body::comments:
                options.unit = ": keep-alive" + blanks + "\n\n";
                break;
            case Flood::Body::deltas:
                options.unit = exchange.delta;
                options.unit.replace(options.unit.find("%s"), 2, std::string(1000, 'a'));
                break;
            }
            QTemporaryDir folder;
            DiagnosticsLog log(DiagnosticsLog::Configuration { true, folder.filePath(u"diag.log"_s),
                                                               Clock::system() });
            const qint64 start = residentBytes();
            Tests::EndlessBodyServer peer(options);
            Rig rig(peer.url(u""_s));
            const Outcome outcome = exchange.run(rig);
            EXPECT_FALSE(outcome.succeeded);
            if (outcome.failure) {
                EXPECT_TRUE(outcome.failure->contains(Http::describeSize(exchange.ceiling)))
                    << outcome.failure->toStdString();
            }
            // The peer learns of the hang-up by its writes failing, before it stops by itself.
            ASSERT_TRUE(Tests::processEventsUntil(
                [&] { return peer.ended() >= exchange.requests || peer.stoppedBySelf() > 0; },
                watchdog));
            EXPECT_EQ(peer.stoppedBySelf(), 0);
            EXPECT_EQ(peer.hungUp(), exchange.requests);
            EXPECT_LE(peer.sent(), exchange.requests * (exchange.ceiling + intakeMargin));
            // Nothing of the flood is still on its way in, nor kept.
            Tests::processPendingEvents();
            EXPECT_LE(residentBytes() - start, memoryBound);
        }
    }
}

} // namespace

TEST(BoundedReplies, AFloodThatNeverStopsIsCutOffAtTheCeiling)
{
    floodEach(false);
}

// The same against the consumers that show a stream's text as it grows (a dictation's preview, a
// register's card), run apart: each flood of deltas takes a while under the sanitizers. One that
// showed the whole text again for every small delta would take in the flood ever more slowly, and
// never reach its ceiling.
TEST(BoundedReplies, AFloodOfDeltasIsCutOffAtTheCeilingUnderTheReaderThatShowsIt)
{
    floodEach(true);
}
