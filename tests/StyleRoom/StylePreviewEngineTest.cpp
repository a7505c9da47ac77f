/*
 * Runs the preview engine against a fake HTTP server and a manual clock. With a local provider,
 * prepare() probes the version and then the tag list, and after that requests verbatim, clean and
 * formal from the chat route one after another, with a cell per register showing how far it has
 * come. An outage, found by the probe or during generation, leaves cells offline with the specimen
 * as their text. Work moves on only while the event loop runs, so the tests wait for a condition
 * before they look at cells. The final test checks the cell type alone, without an engine.
 */
#include "StyleRoom/StylePreviewEngine.h"

#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QString specimen = u"so i pushed the fix but it dont work on staging"_s;
const SpokenLanguage english(u"en"_s);

QByteArray tags(const QByteArray &models)
{
    return R"({"models": [)" + models + "]}";
}

// The digest is needed here: the probe treats a matching entry without one as a model that is not
// pulled.
const QByteArray qwen = R"({"name": "qwen2.5:3b", "digest": "d1", "size": 1})";

// Builds a streamed reply with one JSON line for each piece of content and a closing line with
// done set to true. The pieces are pasted in unescaped, so they must not contain quotes or
// backslashes.
ScriptedReply chat(const QList<QByteArray> &contents)
{
    QList<QByteArray> lines;
    for (const QByteArray &content : contents)
        lines.append(R"({"message": {"content": ")" + content
                     + R"("}, "done": false})"
                       "\n");
    lines.append(R"({"done": true})"
                 "\n");
    return ScriptedReply::chunked(200, lines, "application/x-ndjson");
}

class StylePreviewEngineTest : public ::testing::Test {
protected:
    FakeHttpServer server;
    QNetworkAccessManager network;
    // Shared by the engines a test makes, which lets a second engine find what the first one
    // saved.
    QTemporaryDir cacheDir;
    // Time stands still until a test calls advance(), so the stall limit can be reached without
    // waiting for it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    // An empty provider leaves the variable unset, which the engine treats as the quillora
    // provider. Without a base URL the engine talks to the fixture's server.
    std::unique_ptr<StylePreviewEngine> makeEngine(const QString &provider = u"ollama"_s,
                                                   std::optional<QUrl> base = std::nullopt)
    {
        Environment environment;
        if (!provider.isEmpty())
            environment.set(u"QUILLORA_POLISH"_s, provider);
        return std::make_unique<StylePreviewEngine>(StylePreviewEngine::Configuration {
            environment, &network, base.value_or(server.baseURL()), clock, cacheDir.path() });
    }

    // Sets up only the two routes of the probe. The chat route is left to each test, since that is
    // where their scenarios differ.
    void serveModel(const QByteArray &models = qwen)
    {
        server.replace("GET", u"/api/version"_s,
                       ScriptedReply::json(200, R"({"version": "0.5.1"})"));
        server.replace("GET", u"/api/tags"_s, ScriptedReply::json(200, tags(models)));
    }

    // A cell is looked up by register, text and language together, so these must equal what was
    // passed to prepare().
    static StylePreviewSlot slot(StyleRegister style) { return { style, specimen, english }; }

    // An engine generating the formal preview on a chat stream the model keeps open and silent;
    // none when the stream never opens.
    std::unique_ptr<StylePreviewEngine> startFormalOnOpenStream()
    {
        serveModel();
        ScriptedReply open;
        open.open = true;
        server.replace("POST", u"/api/chat"_s, open);
        auto engine = makeEngine();
        engine->prepare(specimen, english, StyleRegister::formal);
        // This helper returns a value, so it cannot use ASSERT_ itself. It returns null instead,
        // and the caller asserts on that.
        if (!processEventsUntil([&] { return server.hasOpenStream(); }))
            return nullptr;
        return engine;
    }

    // True once the probe is over and none of the three generated registers lacks a cell or is
    // still running. Failed and offline cells count as settled too, so callers check the kind or
    // the text afterwards. off is left out because it gets no cell.
    static bool settled(const StylePreviewEngine &engine)
    {
        if (engine.isProbing())
            return false;
        for (StyleRegister style :
             { StyleRegister::verbatim, StyleRegister::clean, StyleRegister::formal }) {
            const auto cell = engine.cell(slot(style));
            if (!cell || cell->kind() == StylePreviewCell::Kind::running)
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(StylePreviewEngineTest, ANonLocalProviderSendsNothing)
{
    for (const QString &provider : { u""_s, u"anthropic"_s }) {
        auto engine = makeEngine(provider);
        bool probed = false;
        // Connected before prepare(), because a probe that started and ended quickly would leave
        // no trace in isProbing() afterwards.
        QObject::connect(engine.get(), &StylePreviewEngine::isProbingChanged,
                         [&] { probed = true; });
        engine->prepare(specimen, english);
        ASSERT_TRUE(processEventsUntil([&] { return engine->outage().has_value(); }));
        const auto expected
            = provider.isEmpty() ? PolishProvider::quillora : PolishProvider::anthropic;
        EXPECT_EQ(engine->outage(), StyleOutage::notLocal(expected));
        for (StyleRegister style :
             { StyleRegister::verbatim, StyleRegister::clean, StyleRegister::formal })
            EXPECT_EQ(engine->cell(slot(style)),
                      StylePreviewCell::offline(specimen, StyleOutage::notLocal(expected)));
        // off has no preview, so it gets no cell even when the other registers go offline.
        EXPECT_FALSE(engine->cell(slot(StyleRegister::off)));
        EXPECT_FALSE(probed);
    }
    // Checked after the loop, so it covers both the unset provider and anthropic.
    EXPECT_TRUE(server.requests().isEmpty());
}

// What the probe finds decides the outage; a server that answered is never reported as down.
TEST_F(StylePreviewEngineTest, ProbeOutcomes)
{
    ScriptedReply dropped;
    dropped.drop = true;
    struct Case {
        const char *name;
        ScriptedReply version;
        ScriptedReply tagList;
        std::optional<StyleOutage> outage;
        // Only compared as zero or more than zero. Zero means that the probe gave up at the
        // version request and did not ask for the tags.
        int tagRequests;
    };
    const auto notPulled = StyleOutage::modelNotPulled(u"qwen2.5:3b"_s);
    // Names have to match in full, so qwen2.5:3b-instruct does not stand in for qwen2.5:3b. A
    // missing digest costs only its own entry: it does no harm on llama but makes qwen2.5:3b count
    // as not pulled. An empty 204 is still an answer, so the probe goes on to the tags. A tag list
    // that cannot be read is reported as a missing model, because the server did respond.
    const std::vector<Case> cases {
        { "no answer", dropped, ScriptedReply::json(200, tags(qwen)),
          StyleOutage::serverNotRunning(), 0 },
        { "tags dropped", ScriptedReply::json(200, R"({"version": "1"})"), dropped,
          StyleOutage::serverNotRunning(), 1 },
        { "other models only", ScriptedReply::json(200, R"({"version": "1"})"),
          ScriptedReply::json(200, tags(R"({"name": "qwen2.5:3b-instruct", "digest": "x"})")),
          notPulled, 1 },
        { "another entry without a digest", ScriptedReply::json(200, R"({"version": "1"})"),
          ScriptedReply::json(200, tags(R"({"name": "llama"}, )" + qwen)), std::nullopt, 1 },
        { "the matched entry without a digest", ScriptedReply::json(200, R"({"version": "1"})"),
          ScriptedReply::json(200, tags(R"({"name": "qwen2.5:3b"})")), notPulled, 1 },
        { "version answered 204", ScriptedReply::json(204, ""),
          ScriptedReply::json(200, tags(qwen)), std::nullopt, 1 },
        { "tag list unreadable", ScriptedReply::json(200, R"({"version": "1"})"),
          ScriptedReply::json(200, "<html>"), notPulled, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case keeps the request counts apart.
        FakeHttpServer local;
        local.replace("GET", u"/api/version"_s, c.version);
        local.replace("GET", u"/api/tags"_s, c.tagList);
        // Needed by the cases without an outage, where generation starts as soon as the probe
        // succeeds.
        local.replace("POST", u"/api/chat"_s, chat({ "So I pushed the fix." }));
        auto engine = makeEngine(u"ollama"_s, local.baseURL());
        engine->prepare(specimen, english);
        // isProbing() on its own could be false before the probe has begun. Waiting for an outage
        // or an identity as well makes sure that the probe has reached a result.
        ASSERT_TRUE(processEventsUntil(
            [&] { return !engine->isProbing() && (engine->outage() || engine->identity()); }));
        EXPECT_EQ(engine->outage(), c.outage);
        // Qt may resend an idempotent request once when the connection drops.
        EXPECT_EQ(local.count(u"/api/tags"_s) > 0, c.tagRequests > 0);
        if (c.outage && c.outage->kind() == StyleOutage::Kind::modelNotPulled) {
            EXPECT_TRUE(c.outage->message().contains(u"`qwen2.5:3b`"_s));
        }
    }
}

TEST_F(StylePreviewEngineTest, GeneratesInRegisterOrderVetsAndCaches)
{
    serveModel();
    // Queued replies are handed out in order, one for each register: verbatim, clean, formal. The
    // two pieces of the first join into the sentence that is expected for verbatim below.
    server.enqueue("POST", u"/api/chat"_s,
                   chat({ "So I pushed ", "the fix but it dont work on staging." }));
    server.enqueue("POST", u"/api/chat"_s, chat({ "Sure! Here is the rewritten text:" }));
    server.enqueue("POST", u"/api/chat"_s,
                   chat({ "So I pushed the fix, but it does not work on staging." }));
    {
        // The inner scope destroys this engine before the next one is made, so the second can get
        // the previews only from the cache folder.
        auto engine = makeEngine();
        engine->prepare(specimen, english);
        ASSERT_TRUE(processEventsUntil([&] { return settled(*engine); }));
        EXPECT_EQ(engine->outage(), std::nullopt);
        const auto verbatim = *engine->cell(slot(StyleRegister::verbatim));
        ASSERT_EQ(verbatim.kind(), StylePreviewCell::Kind::done);
        EXPECT_EQ(verbatim.result()->rejection, std::nullopt);
        EXPECT_EQ(verbatim.text(), u"So I pushed the fix but it dont work on staging."_s);
        EXPECT_FALSE(verbatim.isRaw());
        // The reply for clean is a preamble and no rewrite, so it is refused. The cell still ends
        // as done, but it shows the specimen and counts as raw.
        const auto clean = *engine->cell(slot(StyleRegister::clean));
        ASSERT_EQ(clean.kind(), StylePreviewCell::Kind::done);
        EXPECT_TRUE(clean.isRaw());
        EXPECT_EQ(clean.text(), specimen);
        EXPECT_TRUE(clean.result()->wasRefused());
        // The profiles reach the server in register order.
        const auto chats = server.requestsTo(u"/api/chat"_s);
        ASSERT_EQ(chats.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const StyleProfile &profile = i == 0 ? StyleProfile::verbatim()
                : i == 1                         ? StyleProfile::clean()
                                                 : StyleProfile::formal();
            // The request must contain the first twelve characters of its profile's tone
            // instructions; the index is printed to show which request failed.
            EXPECT_TRUE(chats[i].body.contains(profile.toneInstructions.left(12).toUtf8())) << i;
        }
        // Preparing the same specimen again asks for nothing new.
        engine->prepare(specimen, english);
        // Gives a request wrongly started by the second prepare() the chance to go out before the
        // count is checked.
        processPendingEvents();
        EXPECT_EQ(server.count(u"/api/chat"_s), 3);
    }
    // A new engine finds every preview, refused ones included, in the cache file.
    auto again = makeEngine();
    again->prepare(specimen, english);
    ASSERT_TRUE(processEventsUntil([&] { return settled(*again); }));
    // Still the 3 requests of the first engine. If the refused result for clean were not cached,
    // this would be higher.
    EXPECT_EQ(server.count(u"/api/chat"_s), 3);
    EXPECT_TRUE(again->cell(slot(StyleRegister::clean))->isRaw());
}

// The watchdog measures silence on the monotonic clock: steady deltas run on, a stall is cut.
TEST_F(StylePreviewEngineTest, StalledGenerationTakesTooLong)
{
    auto engine = startFormalOnOpenStream();
    ASSERT_TRUE(engine);
    const auto formal = slot(StyleRegister::formal);
    // Each round adds 3.0 seconds and then one delta of five characters, so the partial text grows
    // to 5, 10 and 15. The 9 seconds in total are well past the limit, so this passes only if each
    // delta restarts the measurement. Waiting for the partial text makes sure that the delta has
    // arrived before the clock moves again.
    for (int i = 0; i < 3; ++i) {
        clock->advance(3.0);
        server.streamWrite(R"({"message": {"content": "word "}})"
                           "\n");
        ASSERT_TRUE(processEventsUntil(
            [&] { return engine->cell(formal)->partial().size() == (i + 1) * 5; }));
    }
    // A wall-clock jump does not count as silence.
    clock->setNow(clock->now().addDays(2));
    // 4.0 seconds of silence are still tolerated. The further 0.5 below brings it to 4.5, which is
    // over the limit and ends the generation as tookTooLong.
    clock->advance(4.0);
    processPendingEvents();
    EXPECT_EQ(engine->cell(formal)->kind(), StylePreviewCell::Kind::running);
    clock->advance(0.5);
    ASSERT_TRUE(processEventsUntil(
        [&] { return engine->cell(formal)->kind() == StylePreviewCell::Kind::failed; }));
    EXPECT_EQ(engine->cell(formal)->failure(),
              (StylePreviewFailure { StylePreviewFailure::Kind::tookTooLong, {} }));
}

// An engine that goes away mid-generation ends the generation with it: the model's stream is
// closed, its watchdog stops waiting on the clock, and nothing queued behind it starts.
TEST_F(StylePreviewEngineTest, GoingAwayEndsTheGenerationInFlight)
{
    auto engine = startFormalOnOpenStream();
    ASSERT_TRUE(engine);
    int changes = 0;
    // Counts signals sent while the engine is being destroyed, when a listener could otherwise be
    // called with a half-destroyed sender.
    QObject::connect(engine.get(), &StylePreviewEngine::cellsChanged, [&] { ++changes; });
    // Taken once the stream is open, so it already includes the probe and the chat request.
    // Anything beyond it would come from work queued behind the formal preview.
    const qsizetype requestsBefore = server.requests().size();

    engine.reset();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(processEventsUntil([&] { return server.streamClosedByClient(); }));
    // The clock is shared and outlives the engine. Passing twice the stall limit would wake a
    // watchdog that was still waiting on it.
    clock->advance(StylePreviewEngine::stallLimit * 2);
    processPendingEvents();
    EXPECT_EQ(server.requests().size(), requestsBefore);
}

TEST_F(StylePreviewEngineTest, A404DuringGenerationMeansTheModelIsMissing)
{
    serveModel();
    server.replace("POST", u"/api/chat"_s, ScriptedReply::json(404, R"({"error": "not found"})"));
    auto engine = makeEngine();
    engine->prepare(specimen, english);
    ASSERT_TRUE(processEventsUntil([&] { return settled(*engine); }));
    // verbatim goes first and receives the 404 itself, so its cell fails with the provider's
    // message. clean and formal go offline without being requested, which is why the chat route is
    // reached only once.
    EXPECT_EQ(engine->cell(slot(StyleRegister::verbatim))->failure(),
              (StylePreviewFailure { StylePreviewFailure::Kind::provider,
                                     u"The model hasn't been pulled yet."_s }));
    const auto outage = StyleOutage::modelNotPulled(u"qwen2.5:3b"_s);
    EXPECT_EQ(engine->outage(), outage);
    EXPECT_EQ(engine->cell(slot(StyleRegister::clean)),
              StylePreviewCell::offline(specimen, outage));
    EXPECT_EQ(engine->cell(slot(StyleRegister::formal)),
              StylePreviewCell::offline(specimen, outage));
    EXPECT_EQ(server.count(u"/api/chat"_s), 1);

    // Once the model is there, a retry probes again and the offline cells are generated too.
    server.replace("POST", u"/api/chat"_s, chat({ "So I pushed the fix." }));
    engine->retry(StyleRegister::verbatim, specimen, english);
    // Offline cells count as settled, so settled() alone could hold before anything new was
    // generated. formal is last in the order, and waiting for it to be done covers the other two.
    ASSERT_TRUE(processEventsUntil([&] {
        return settled(*engine)
            && engine->cell(slot(StyleRegister::formal))->kind() == StylePreviewCell::Kind::done;
    }));
    EXPECT_EQ(engine->outage(), std::nullopt);
    EXPECT_EQ(engine->cell(slot(StyleRegister::verbatim))->kind(), StylePreviewCell::Kind::done);
}

TEST(StylePreviewCell, TextReservationAndRawness)
{
    // Without partial text a running cell falls back to the specimen and counts as raw; once there
    // is partial text, that is shown instead.
    const auto running = StylePreviewCell::running(u"abc"_s, {});
    EXPECT_EQ(running.text(), u"abc"_s);
    EXPECT_TRUE(running.isRaw());
    const auto longer = StylePreviewCell::running(u"abc"_s, u"abcdef"_s);
    EXPECT_EQ(longer.text(), u"abcdef"_s);
    EXPECT_EQ(longer.reservation(), u"abcdef"_s);
    EXPECT_FALSE(longer.isRaw());
    // The reservation takes the longer text, abcdef over abc above. At equal length, as with abc
    // and xyz, the specimen stays.
    EXPECT_EQ(StylePreviewCell::running(u"abc"_s, u"xyz"_s).reservation(), u"abc"_s);
    // Both cells hold just the text x, but a deterministic one counts as finished text, while a
    // waiting one is still raw.
    EXPECT_FALSE(StylePreviewCell::deterministic(u"x"_s).isRaw());
    EXPECT_TRUE(StylePreviewCell::waiting(u"x"_s).isRaw());
    EXPECT_EQ(
        StyleOutage::serverNotRunning().message(),
        u"Quillora polishes on your computer. These cards show your words as spoken — start the "
        "local engine to watch each style rewrite them."_s);
}
