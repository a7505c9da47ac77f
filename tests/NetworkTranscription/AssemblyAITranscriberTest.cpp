/*
 * Tests the streaming transcriber against a local WebSocket server that plays the service. Two
 * groups need no connection: decoding of messages and the shape of the opening request. The
 * fixture tests start a session, let the server send turns or close, and read the resulting
 * TranscriptUpdate stream through a collector. Ending a session sends a Terminate message, and the
 * stream then ends on the server's answer, on its closing, or when a watchdog on a manual clock
 * runs out.
 */
#include "support/FakeWebSocketServer.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Base/Json.h"
#include "Service/NetworkError.h"
#include "Transcription/AssemblyAITranscriber.h"

#include <gtest/gtest.h>

using namespace Quillora;
using Quillora::Tests::FakeWebSocketPeer;
using Quillora::Tests::FakeWebSocketServer;
using Quillora::Tests::PeerMessage;
using Quillora::Tests::StreamCollector;

namespace {

const QString terminate = QStringLiteral("{\"type\":\"Terminate\"}");
const QString begin = QStringLiteral(R"({"type":"Begin","id":"s1","expires_at":1})");
const QString termination = QStringLiteral(R"({"type":"Termination","audio_duration_seconds":1})");

// The transcript is pasted into the JSON without escaping, so it must not contain quotes,
// backslashes or control characters. Passing nullopt leaves out turn_is_formatted, which the
// decoder then reads as false.
QString turn(const char *transcript, bool endOfTurn, std::optional<bool> formatted)
{
    QString text = QStringLiteral(R"({"type":"Turn","transcript":")")
        + QString::fromUtf8(transcript) + QStringLiteral(R"(","end_of_turn":)")
        + (endOfTurn ? QStringLiteral("true") : QStringLiteral("false"));
    if (formatted)
        text += QStringLiteral(R"(,"turn_is_formatted":)")
            + (*formatted ? QStringLiteral("true") : QStringLiteral("false"));
    return text + QLatin1Char('}');
}

TEST(AssemblyAIMessages, DecodesOnlyTheThreeKnownTypes)
{
    using Kind = AssemblyAIMessage::Kind;
    EXPECT_EQ(AssemblyAIMessage::decode(begin),
              (AssemblyAIMessage { Kind::Begin, QStringLiteral("s1"), {}, false, false }));
    EXPECT_EQ(AssemblyAIMessage::decode(turn("hi", true, std::nullopt)),
              (AssemblyAIMessage { Kind::Turn, {}, QStringLiteral("hi"), true, false }));
    EXPECT_EQ(AssemblyAIMessage::decode(termination).kind, Kind::Termination);
    // The type is compared with its case, and a Turn needs a string transcript as well as
    // end_of_turn. A Turn that lacks one of them is reported as an unknown type, the same as a
    // name that is really unknown; with no type at all the name in the message is empty.
    const struct {
        const char *text;
        const char *description;
    } failures[] = {
        { R"({"type":"turn","transcript":"x","end_of_turn":true})", "unknown type turn" },
        { R"({"type":"Turn","transcript":"x"})", "unknown type Turn" },
        { R"({"type":"Turn","transcript":1,"end_of_turn":true})", "unknown type Turn" },
        { R"({"type":"SpeechStarted"})", "unknown type SpeechStarted" },
        { R"({"id":"x"})", "unknown type " },
    };
    for (const auto &row : failures) {
        SCOPED_TRACE(row.text);
        try {
            AssemblyAIMessage::decode(QString::fromUtf8(row.text));
            // Reached only if decode returns, which is a failure for these rows. Without it a row
            // that decodes would pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const Json::DecodeError &error) {
            EXPECT_EQ(error.description(), QString::fromUtf8(row.description));
        }
    }
}

TEST(AssemblyAIRequest, SendsTheKeyAsTheWholeAuthorization)
{
    const QNetworkRequest request = AssemblyAITranscriber::openingRequest(
        AssemblyAITranscriber::endpointURL(), QStringLiteral("k-123"));
    // The header holds the bare key, with no scheme word such as "Bearer" in front.
    EXPECT_EQ(request.rawHeader("Authorization"), "k-123");
    EXPECT_EQ(request.url().scheme(), u"wss");
    EXPECT_EQ(request.url().path(), u"/v3/ws");
    EXPECT_EQ(request.url().query(), u"sample_rate=16000&format_turns=true");
}

class AssemblyAITranscriberTest : public testing::Test {
protected:
    void SetUp() override
    {
        peer.onConnect = [](FakeWebSocketPeer &client) { client.sendText(begin); };
        // Reads answerTermination when a message arrives, not when the handler is set, so a test
        // can turn the answer off after SetUp has run.
        peer.onMessage = [this](FakeWebSocketPeer &client, const PeerMessage &message) {
            if (message.isText && message.text == terminate && answerTermination)
                client.sendText(termination);
        };
        // The five seconds are the watchdog's time after the end of a session and run on the
        // manual clock, so no test really waits for them. The opener builds the normal request but
        // points it at the local server, and counts how often it is called.
        transcriber = std::make_unique<AssemblyAITranscriber>(
            std::chrono::seconds(5),
            [this] {
                ++connects;
                return openWebSocket(AssemblyAITranscriber::openingRequest(
                    peer.url(QStringLiteral("/v3/ws?sample_rate=16000&format_turns=true")),
                    QStringLiteral("key")));
            },
            clock);
    }
    void TearDown() override
    {
        // The transcriber goes first, while the server and the clock still exist; the events this
        // leaves behind are then processed before the other members are destroyed.
        transcriber.reset();
        Tests::processPendingEvents();
    }

    FakeWebSocketPeer &connected()
    {
        EXPECT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer() != nullptr; }));
        return *peer.lastPeer();
    }

    FakeWebSocketServer peer;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<AssemblyAITranscriber> transcriber;
    bool answerTermination = true;
    int connects = 0;
};

TEST_F(AssemblyAITranscriberTest, TurnsBecomeUpdatesFinalOnlyWhenEndedAndFormatted)
{
    auto updates = StreamCollector<TranscriptUpdate>(Tests::runTask(transcriber->startSession()));
    auto &client = connected();
    EXPECT_EQ(client.authorization, "key");
    Tests::runTask(transcriber->send(QByteArray(320, 'a')));
    // Six messages give four updates. The lower-case "turn" and the text that is not JSON are
    // skipped and do not end the stream, while the empty transcript does count as an update.
    // "hello world" has ended but is not formatted, so it is not final; only "Hello, world." is
    // both.
    client.sendText(turn("hello", false, false));
    client.sendText(turn("", false, std::nullopt));
    client.sendText(QStringLiteral(R"({"type":"turn","transcript":"skipped","end_of_turn":true})"));
    client.sendText(QStringLiteral("not json"));
    client.sendText(turn("hello world", true, false));
    client.sendText(turn("Hello, world.", true, true));
    // Waits for all four before ending the session, so the end cannot overtake the turns.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.items().size() == 4; }));
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_FALSE(updates.failed());
    EXPECT_EQ(updates.items(),
              (std::vector<TranscriptUpdate> { { QStringLiteral("hello"), false },
                                               { QString(), false },
                                               { QStringLiteral("hello world"), false },
                                               { QStringLiteral("Hello, world."), true } }));
    EXPECT_EQ(client.binarySizes(), QList<int> { 320 });
    ASSERT_TRUE(Tests::processEventsUntil([&] { return client.closedByClient; }));
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(client.closeCode, 1000);
}

TEST_F(AssemblyAITranscriberTest, EndingTwiceSendsOneTerminateAndDropsLaterAudio)
{
    answerTermination = false;
    auto updates = StreamCollector<TranscriptUpdate>(Tests::runTask(transcriber->startSession()));
    auto &client = connected();
    Tests::runTask(transcriber->endSession());
    // The second end, the abandon and the late audio must all leave no trace on the wire, since
    // the session is already ending.
    Tests::runTask(transcriber->endSession());
    Tests::runTask(transcriber->abandonSession());
    Tests::runTask(transcriber->send(QByteArray(320, 'a')));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !client.texts().isEmpty(); }));
    // Gives surplus messages the chance to arrive; without this the check below could pass merely
    // because it looked too early.
    Tests::processPendingEvents();
    EXPECT_EQ(client.texts(), QList<QString> { terminate });
    EXPECT_TRUE(client.binarySizes().isEmpty());
    // No termination message: the watchdog ends the stream after five seconds.
    clock->advance(4.9);
    Tests::processPendingEvents();
    EXPECT_FALSE(updates.ended());
    // 4.9 + 0.2 = 5.1 seconds, just past the watchdog's five. Running out is a normal end, not an
    // error.
    clock->advance(0.2);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_FALSE(updates.failed());
}

TEST_F(AssemblyAITranscriberTest, ServerClosingAfterTerminateEndsNormallyOnlyOnceBegun)
{
    for (const bool begun : { true, false }) {
        SCOPED_TRACE(begun);
        // The framework has already called SetUp once. It is called again because each pass needs
        // a new transcriber and the default handlers, which the pass then changes.
        SetUp();
        // Without this handler the server never sends Begin, so the session is connected but has
        // not begun.
        if (!begun)
            peer.onConnect = nullptr;
        // The only text the client sends is Terminate, so the server closes instead of answering
        // it.
        peer.onMessage = [](FakeWebSocketPeer &client, const PeerMessage &message) {
            if (message.isText)
                client.close();
        };
        auto updates
            = StreamCollector<TranscriptUpdate>(Tests::runTask(transcriber->startSession()));
        auto &client = connected();
        if (begun) {
            ASSERT_TRUE(Tests::processEventsUntil([&] { return client.socket != nullptr; }));
        }
        // Lets Begin reach the client before the end is requested; the outcome depends on whether
        // it was received.
        Tests::processPendingEvents();
        Tests::runTask(transcriber->endSession());
        ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
        // The same closing by the server is a normal end after Begin and an error without it.
        EXPECT_EQ(updates.failed(), !begun);
        transcriber.reset();
        Tests::processPendingEvents();
    }
}

TEST_F(AssemblyAITranscriberTest, ReceiveFailureBeforeTheEndIsAnError)
{
    auto updates = StreamCollector<TranscriptUpdate>(Tests::runTask(transcriber->startSession()));
    // No end was requested, so losing the connection cannot count as a normal finish.
    connected().abort();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_NE(updates.errorAs<NetworkError>(), nullptr);
}

TEST_F(AssemblyAITranscriberTest, SecondStartWhileConnectedFails)
{
    auto updates = StreamCollector<TranscriptUpdate>(Tests::runTask(transcriber->startSession()));
    EXPECT_THROW(Tests::runTask(transcriber->startSession()), AssemblyAIError);
    // The second start is refused before a socket is opened: the opener has run only for the
    // first.
    EXPECT_EQ(connects, 1);
}

} // namespace
