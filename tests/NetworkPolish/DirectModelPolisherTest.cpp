/*
 * Runs the two direct model polishers, Ollama and Anthropic, against a local fake HTTP server and
 * checks the requests they send and how their streams end. Typically a test scripts a reply,
 * starts a polish and turns the event loop until the collector has ended, then reads the collected
 * pieces and the error. Both polishers follow one contract: text arrives in pieces, a stream
 * without its final marker counts as truncated, and an error reported by the provider ends it with
 * that provider's own error type.
 */
#include "PolishTestSupport.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Base/Json.h"
#include "Polish/AnthropicPolisher.h"
#include "Polish/OllamaPolisher.h"
#include "Polish/PolishError.h"
#include "Polish/PromptAssembly.h"
#include "Service/HttpExchange.h"
#include "Service/NetworkError.h"

#include <gtest/gtest.h>

using namespace Quillora;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::ScriptedReply;
using Quillora::Tests::StreamCollector;

namespace {

QString joined(const StreamCollector<QString> &collector)
{
    QString text;
    for (const auto &piece : collector.items())
        text += piece;
    return text;
}

class DirectPolisherTest : public testing::Test {
protected:
    // gtest calls this before the fixture is destroyed, so leftover events are handled while the
    // server and network manager still exist.
    void TearDown() override { Tests::processPendingEvents(); }

    // Polishes a fixed text and turns the event loop until the stream ends, so it can't serve a
    // test that must act mid-stream. The default stopAfter is the largest size_t, in effect no
    // limit.
    StreamCollector<QString> run(PolishService &polisher, std::size_t stopAfter = std::size_t(-1))
    {
        StreamCollector<QString> result(
            polisher.polish(QStringLiteral("um hi"), Tests::englishContext()), stopAfter);
        // EXPECT rather than ASSERT, because gtest's fatal macros return without a value and this
        // function has to return the collector.
        EXPECT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
        return result;
    }

    FakeHttpServer server;
    QNetworkAccessManager network;
};

// --- local model -------------------------------------------------------------------------------

TEST_F(DirectPolisherTest, OllamaStreamsContentUntilDone)
{
    // In the noise row blank lines, non-JSON, empty content and an empty error are passed over,
    // and the done line counts even without a newline after it. In the second row text on the done
    // line is still delivered, but the line after it is not.
    const struct {
        const char *name;
        QByteArray body;
        std::vector<QString> deltas;
        bool truncated;
        // When set, the stream has to fail with this text. In the "error wins" row the failing
        // line also holds content "b", which must be dropped, leaving only "a".
        std::optional<QString> providerError;
    } cases[] = {
        { "three lines",
          "{\"message\":{\"content\":\"Hel\"}}\n{\"message\":{\"content\":\"lo.\"}}\n{\"done\":"
          "true}\n",
          { QStringLiteral("Hel"), QStringLiteral("lo.") },
          false,
          std::nullopt },
        { "content with done",
          "{\"message\":{\"content\":\" "
          "world\"},\"done\":true}\n{\"message\":{\"content\":\"never\"}}\n",
          { QStringLiteral(" world") },
          false,
          std::nullopt },
        { "noise is skipped",
          "\n   \nnot "
          "json\n{\"message\":{\"content\":\"\"}}\n{\"error\":\"\"}\n{\"message\":{\"content\":"
          "\"é\"}}\n{\"done\":true}",
          { QStringLiteral("é") },
          false,
          std::nullopt },
        { "error wins",
          "{\"message\":{\"content\":\"a\"}}\n{\"error\":\"model "
          "crashed\",\"message\":{\"content\":\"b\"}}\n",
          { QStringLiteral("a") },
          false,
          QStringLiteral("model crashed") },
        { "no done line",
          "{\"message\":{\"content\":\"cut\"}}\n",
          { QStringLiteral("cut") },
          true,
          std::nullopt },
        { "empty body", "", {}, true, std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Takes the place of the previous row's reply. Sending the body in pieces means the
        // polisher can't count on a chunk holding whole lines.
        server.replace(
            "POST", QStringLiteral("/api/chat"),
            ScriptedReply::chunked(200, Tests::piecesOf(row.body, 5), "application/x-ndjson"));
        OllamaPolisher polisher(QStringLiteral("m"), server.baseURL(), &network);
        auto result = run(polisher);
        EXPECT_EQ(result.items(), row.deltas);
        if (row.providerError) {
            const auto *error = result.errorAs<OllamaError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->text(), *row.providerError);
        } else if (row.truncated) {
            EXPECT_NE(result.errorAs<PolishTruncated>(), nullptr);
        } else {
            EXPECT_FALSE(result.failed());
        }
    }
}

TEST_F(DirectPolisherTest, OllamaRequestCarriesPromptAndFixedOptions)
{
    server.replace("POST", QStringLiteral("/api/chat"),
                   ScriptedReply::json(200, "{\"done\":true}\n"));
    OllamaPolisher polisher(QStringLiteral("qwen"), server.baseURL(), &network);
    auto result = run(polisher);
    EXPECT_FALSE(result.failed());
    const auto request = server.requestsTo(QStringLiteral("/api/chat")).first();
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/x-ndjson");
    const QJsonObject body = Json::parseObject(request.body);
    EXPECT_EQ(body.value(u"model").toString(), u"qwen");
    EXPECT_EQ(body.value(u"stream"), QJsonValue(true));
    EXPECT_EQ(body.value(u"keep_alive").toString(), u"30m");
    // The fallback of -1 makes a missing temperature fail, where the usual fallback of 0 would
    // pass unnoticed.
    EXPECT_EQ(body.value(u"options").toObject().value(u"temperature").toDouble(-1), 0.0);
    EXPECT_EQ(body.value(u"options").toObject().value(u"num_ctx").toInt(), 8192);
    const QJsonArray messages = body.value(u"messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value(u"role").toString(), u"system");
    // The expected prompts are assembled from the same context and text that run() passes in, so
    // this checks the wiring, not the wording.
    EXPECT_EQ(messages[0].toObject().value(u"content").toString(),
              PromptAssembler::systemPrompt(Tests::englishContext()));
    EXPECT_EQ(messages[1].toObject().value(u"content").toString(),
              PromptAssembler::userMessage(QStringLiteral("um hi")));
    EXPECT_EQ(OllamaPolisher::defaultBaseURL().port(), 11434);
}

TEST_F(DirectPolisherTest, OnlyStatus200Streams)
{
    // 201 is in the list because even another success code must be refused. The Ollama body holds
    // a valid content line, so an empty item list shows that it was not streamed.
    for (const int status : { 404, 201, 401 }) {
        SCOPED_TRACE(status);
        server.replace("POST", QStringLiteral("/api/chat"),
                       ScriptedReply::json(status, "{\"message\":{\"content\":\"x\"}}\n"));
        server.replace("POST", QStringLiteral("/v1/messages"),
                       ScriptedReply::json(status, "data: {}\n"));
        OllamaPolisher ollama(QStringLiteral("m"), server.baseURL(), &network);
        AnthropicPolisher anthropic(QStringLiteral("k"), QStringLiteral("m"), &network,
                                    server.url(QStringLiteral("/v1/messages")));
        for (PolishService *polisher :
             std::initializer_list<PolishService *> { &ollama, &anthropic }) {
            auto result = run(*polisher);
            EXPECT_TRUE(result.items().empty());
            const auto *error = result.errorAs<PolishError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(*error, PolishError::httpStatus(status));
        }
    }
}

TEST_F(DirectPolisherTest, NoServerListeningIsATransportError)
{
    QUrl nowhere;
    {
        FakeHttpServer closed; // its port is free again once it is gone
        nowhere = closed.baseURL();
    }
    OllamaPolisher ollama(QStringLiteral("m"), nowhere, &network);
    AnthropicPolisher anthropic(QStringLiteral("k"), QStringLiteral("m"), &network,
                                Http::appendingPath(nowhere, QStringLiteral("v1/messages")));
    for (PolishService *polisher : std::initializer_list<PolishService *> { &ollama, &anthropic }) {
        auto result = run(*polisher);
        EXPECT_TRUE(result.items().empty());
        // Without a connection there is no status to report, so the failure is a NetworkError and
        // not the PolishError used for HTTP replies.
        EXPECT_NE(result.errorAs<NetworkError>(), nullptr);
    }
}

TEST_F(DirectPolisherTest, StoppingTheStreamCancelsTheRequest)
{
    ScriptedReply open;
    // The reply stays unfinished, so the end awaited below comes from the collector's limit and
    // not from the server.
    open.open = true;
    server.replace("POST", QStringLiteral("/api/chat"), open);
    OllamaPolisher polisher(QStringLiteral("m"), server.baseURL(), &network);
    // The limit of 1 stops after the first piece. run() would wait for an end before anything was
    // written, so the collector is made here.
    StreamCollector<QString> result(polisher.polish(QStringLiteral("x"), Tests::englishContext()),
                                    1);
    // The request has to reach the server before there is a stream to write to.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.hasOpenStream(); }));
    server.streamWrite("{\"message\":{\"content\":\"one\"}}\n");
    ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
    // The collector ends on the client side, and the server may notice the closed connection only
    // after more events, hence a second wait.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.streamClosedByClient(); }));
    EXPECT_EQ(result.items(), std::vector<QString> { QStringLiteral("one") });
}

// --- Anthropic ---------------------------------------------------------------------------------

TEST(AnthropicEvents, PicksTextDeltasOnly)
{
    const struct {
        const char16_t *line;
        // An empty delta gives an empty string, which still counts as text, while nullopt means
        // the line carries none. The space after "data:" is optional, but a delta without the
        // outer type is refused even when it holds text.
        std::optional<QString> text;
    } cases[] = {
        { uR"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})",
          QStringLiteral("Hi") },
        { uR"(data:{"type":"content_block_delta","delta":{"type":"text_delta","text":"Hi"}})",
          QStringLiteral("Hi") },
        { uR"(data: {"type":"content_block_delta","delta":{"type":"text_delta","text":""}})",
          QString() },
        { uR"(data: {"type":"content_block_delta","delta":{"type":"text_delta","text":" a\nb "}})",
          QStringLiteral(" a\nb ") },
        { uR"(data: {"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"{"}})",
          std::nullopt },
        { uR"(data: {"type":"content_block_delta","delta":{"type":"text_delta"}})", std::nullopt },
        { u"event: content_block_delta", std::nullopt },
        { u"", std::nullopt },
        { u": comment", std::nullopt },
        { u"data: not json", std::nullopt },
        { uR"(data: {"delta":{"type":"text_delta","text":"x"}})", std::nullopt },
        { uR"(data: {"type":"message_stop"})", std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.line).toStdString());
        EXPECT_EQ(SSEParser::text(QString::fromUtf16(row.line)), row.text);
    }
}

TEST_F(DirectPolisherTest, AnthropicStreamEndsWellOnlyWithMessageStop)
{
    // Holds one text delta among events without text. Its ü and ß take two bytes each in UTF-8, so
    // a piece may end inside a character.
    const QByteArray start
        = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{}}\n\n"
          "event: content_block_delta\ndata: "
          "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"Grüße\"}"
          "}\n\n"
          "event: ping\ndata: {\"type\":\"ping\"}\n\n";
    const QByteArray stop = "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    const QByteArray error = "event: error\ndata: "
                             "{\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\","
                             "\"message\":\"Overloaded\"}}\n\n";
    // The error row has a message_stop after the error, which must not turn the failure into a
    // normal end. The cut-off row lacks only the final event.
    const struct {
        const char *name;
        QByteArray body;
        int outcome; // 0 normal, 1 truncated, 2 stream error
    } cases[] = { { "complete", start + stop, 0 },
                  { "cut off", start, 1 },
                  { "error event", start + error + stop, 2 } };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        server.replace(
            "POST", QStringLiteral("/v1/messages"),
            ScriptedReply::chunked(200, Tests::piecesOf(row.body, 3), "text/event-stream"));
        AnthropicPolisher polisher(QStringLiteral("sk-test"), AnthropicPolisher::defaultModel(),
                                   &network, server.url(QStringLiteral("/v1/messages")));
        auto result = run(polisher);
        // Text received before a truncation or an error is still delivered, so this holds for all
        // three rows.
        EXPECT_EQ(joined(result), u"Grüße");
        if (row.outcome == 0) {
            EXPECT_FALSE(result.failed());
        } else if (row.outcome == 1) {
            EXPECT_NE(result.errorAs<PolishTruncated>(), nullptr);
        } else {
            const auto *failure = result.errorAs<AnthropicStreamError>();
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->type(), u"overloaded_error");
        }
    }
    // One request is enough to check, since the rows build the same polisher and polish the same
    // text.
    const auto request = server.requestsTo(QStringLiteral("/v1/messages")).first();
    EXPECT_EQ(request.header("x-api-key"), "sk-test");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.headers.contains("accept"));
    const QJsonObject body = Json::parseObject(request.body);
    // Pins the value behind defaultModel(), so changing the default means changing this too.
    EXPECT_EQ(body.value(u"model").toString(), u"claude-haiku-4-5");
    EXPECT_EQ(body.value(u"max_tokens").toInt(), 1024);
    EXPECT_EQ(body.value(u"stream"), QJsonValue(true));
    // The system prompt travels as a block in an array, which lets it carry the cache_control
    // mark. A missing block would read as an empty object and fail the checks below.
    const QJsonObject system = body.value(u"system").toArray().at(0).toObject();
    EXPECT_EQ(system.value(u"type").toString(), u"text");
    EXPECT_EQ(system.value(u"cache_control").toObject().value(u"type").toString(), u"ephemeral");
    EXPECT_EQ(system.value(u"text").toString(),
              PromptAssembler::systemPrompt(Tests::englishContext()));
    const QJsonObject message = body.value(u"messages").toArray().at(0).toObject();
    EXPECT_EQ(message.value(u"role").toString(), u"user");
    EXPECT_EQ(message.value(u"content").toString(),
              PromptAssembler::userMessage(QStringLiteral("um hi")));
}

} // namespace
