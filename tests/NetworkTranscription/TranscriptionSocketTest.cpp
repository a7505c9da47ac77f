/*
 * Exercises WebTranscriptionSocket from the address it opens to the way its stream of frames ends.
 * Two plain tests cover building the URL and decoding messages; the others run a socket against a
 * local web socket server, mostly through the fixture's session. There start() gives the stream,
 * send() and finish() may be called before the connection is up, and cancel() lets the connection
 * go. Most cases then tell apart how the stream ended, normally or with an error, and what the
 * peer saw of it. Time comes from a manual clock, so expiry and deadlines need no real waiting.
 */
#include "support/FakeHttpServer.h"
#include "Service/InMemoryTokenStore.h"
#include "support/FakeWebSocketServer.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Service/NetworkError.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"
#include "Transcription/TranscriptionSocket.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace Quillora;
using Frame = TranscriptionSocketFrame;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::FakeWebSocketServer;
using Quillora::Tests::ScriptedReply;
using Quillora::Tests::StreamCollector;

namespace {

// The scheme turns from https to wss and from http to ws, and the endpoint is added to the base
// path without a doubled slash. A language replaces the query of the base, so keep=1 is gone in
// the last row, while without a language that query stays.
TEST(TranscriptionSocketAddress, FollowsTheBaseURL)
{
    const struct {
        const char *base;
        // Both nullopt and an empty string mean that no language is sent.
        std::optional<QString> language;
        const char *expected;
    } cases[] = {
        { "https://api.example.test/", QStringLiteral("en"),
          "wss://api.example.test/v1/transcribe/stream?language=en" },
        { "https://api.example.test/api/", std::nullopt,
          "wss://api.example.test/api/v1/transcribe/stream" },
        { "http://127.0.0.1:8080", QString(), "ws://127.0.0.1:8080/v1/transcribe/stream" },
        { "http://127.0.0.1:8080/x?keep=1", QString(),
          "ws://127.0.0.1:8080/x/v1/transcribe/stream?keep=1" },
        { "http://127.0.0.1:8080/x?keep=1", QStringLiteral("de"),
          "ws://127.0.0.1:8080/x/v1/transcribe/stream?language=de" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.base);
        const auto url
            = WebTranscriptionSocket::socketURL(QUrl(QString::fromUtf8(row.base)), row.language);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(), QString::fromUtf8(row.expected));
    }
}

// Pins which messages become frames and which are passed over. The type must match exactly, so
// "Final" is unknown, and a partial or final needs a text that is a string. An error needs neither
// code nor message: missing ones get the defaults shown. Transcript text is trimmed but an error
// message is kept as it came, and a key with a leading blank is not taken for the message.
TEST(TranscriptionSocketFrames, DecodesTheServiceMessages)
{
    const struct {
        const char *message;
        // Empty where decode() must give no frame, which covers broken JSON and unknown types
        // alike, without an exception.
        std::optional<Frame> frame;
    } cases[] = {
        { R"({"type":"ready"})", Frame::ready() },
        { R"({"type":"partial","text":"  hi \n"})", Frame::partial(QStringLiteral("hi")) },
        { R"({"type":"final","text":"Done."})", Frame::final_(QStringLiteral("Done.")) },
        { R"({"type":"final"})", std::nullopt },
        { R"({"type":"partial","text":3})", std::nullopt },
        { R"({"type":"error"})",
          Frame::failed(QStringLiteral("internal"), QStringLiteral("The dictation failed.")) },
        { R"({"type":"error","code":"quota"," message":"x","message":" Over. "})",
          Frame::failed(QStringLiteral("quota"), QStringLiteral(" Over. ")) },
        { R"({"type":"Final","text":"x"})", std::nullopt },
        { R"({"type":"pong"})", std::nullopt },
        { R"(["ready"])", std::nullopt },
        { R"(not json)", std::nullopt },
        { R"({"text":"no type"})", std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(WebTranscriptionSocket::decode(QString::fromUtf8(row.message)), row.frame);
    }
}

// Gives each test a signed-in session and a socket server to connect to. Tests that need another
// address, session or connector build their own socket in place of makeSocket().
class TranscriptionSocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<Tests::InMemoryTokenStore>();
        // An hour of validity on the manual clock keeps the session from refreshing first, so the
        // socket opens with "Bearer a1" at once.
        store->stored = QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                         clock->now().addSecs(3600) };
        QUrl base = peer.baseURL();
        // The session gets an http address, which the socket turns back into ws when it builds its
        // own URL.
        base.setScheme(QStringLiteral("http"));
        session = std::make_unique<QuilloraSession>(base, store, QStringLiteral("Test"), &network,
                                                    clock);
    }
    void TearDown() override
    {
        // The socket goes first and the event loop runs after it, so its leftover work ends while
        // the session and the server are still there.
        socket.reset();
        Tests::processPendingEvents();
    }

    std::shared_ptr<WebTranscriptionSocket> makeSocket(std::optional<QString> language
                                                       = QStringLiteral("en"))
    {
        socket
            = std::make_shared<WebTranscriptionSocket>(session.get(), session->baseURL(), language);
        return socket;
    }

    FakeWebSocketServer peer;
    // Declared before the session, and so destroyed after it, because the session keeps a pointer
    // to it.
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Tests::InMemoryTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
    std::shared_ptr<WebTranscriptionSocket> socket;
};

TEST_F(TranscriptionSocketTest, QueuedAudioAndEndArriveInOrderThenFramesFlow)
{
    // Sends one frame more than should be read: the stream must end at the final, so the last
    // partial may not show up among the items.
    peer.onMessage = [](Tests::FakeWebSocketPeer &client, const Tests::PeerMessage &message) {
        if (message.isText && message.text == u"{\"type\":\"end\"}") {
            client.sendText(QStringLiteral(R"({"type":"partial","text":"  hi  "})"));
            client.sendText(QStringLiteral(R"({"type":"final","text":"hi there"})"));
            client.sendText(QStringLiteral(R"({"type":"partial","text":"never read"})"));
        }
    };
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    // Everything below is queued: the connection is not up yet.
    Tests::runTask(socket->send(QByteArray(100, 'a')));
    Tests::runTask(socket->send(QByteArray(200, 'b')));
    Tests::runTask(socket->finish());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    EXPECT_FALSE(frames.failed());
    EXPECT_EQ(frames.items(),
              (std::vector<Frame> { Frame::partial(QStringLiteral("hi")),
                                    Frame::final_(QStringLiteral("hi there")) }));
    auto *client = peer.lastPeer();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->authorization, "Bearer a1");
    EXPECT_EQ(client->requestURL.path(), u"/v1/transcribe/stream");
    EXPECT_EQ(QUrlQuery(client->requestURL).queryItemValue(QStringLiteral("language")), u"en");
    // Two pieces of audio and the end message. The socket passes on each piece as it was given;
    // joining small chunks is left to its caller.
    ASSERT_EQ(client->messages.size(), 3);
    EXPECT_EQ(client->messages[0].data, QByteArray(100, 'a'));
    EXPECT_EQ(client->messages[1].data, QByteArray(200, 'b'));
    EXPECT_EQ(client->messages[2].text, u"{\"type\":\"end\"}");
}

TEST_F(TranscriptionSocketTest, NotSignedInEndsWithTheSessionError)
{
    // With no tokens there is nothing to authorise the request with, so the stream ends with the
    // session's own error and the server never sees a connection.
    session->forgetTokens();
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    const auto *error = frames.errorAs<QuilloraAPIError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, QuilloraAPIError::unauthenticated());
    EXPECT_TRUE(peer.peers().isEmpty());
}

TEST_F(TranscriptionSocketTest, CancelBeforeAuthorisationNeverConnects)
{
    // An expiring token makes the opening request wait for a refresh the test holds back.
    FakeHttpServer service;
    auto reply = ScriptedReply::json(
        200,
        R"({"accessToken":"a2","refreshToken":"r2","accessTokenExpiresAt":"2030-01-01T00:00:00Z"})");
    // Held until release(), which keeps start() waiting at a known point while the socket is
    // cancelled.
    reply.held = true;
    service.enqueue("POST", QStringLiteral("/v1/auth/refresh"), reply);
    store->stored->accessTokenExpiresAt = clock->now().addSecs(10);
    // Replaces the fixture's session with one that refreshes at the HTTP fake. The socket is then
    // given the peer's address separately, since the session's base no longer leads there.
    session = std::make_unique<QuilloraSession>(service.baseURL(), store, QStringLiteral("Test"),
                                                &network, clock);
    socket = std::make_shared<WebTranscriptionSocket>(session.get(), peer.baseURL(), std::nullopt);
    StreamCollector<Frame> frames(socket->start());
    // One held request proves that the socket is now waiting for its token; cancelling earlier
    // would test a different moment.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return service.heldCount() == 1; }));
    socket->cancel();
    // After a cancel, send() and finish() must still complete, although nothing will carry their
    // data.
    Tests::runTask(socket->send(QByteArray(10, 'x')));
    Tests::runTask(socket->finish());
    service.release();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    // Cancelled before there was a connection, the stream ends without an error. The next test
    // shows the other case, where cancelling an open connection makes it fail.
    EXPECT_FALSE(frames.failed());
    // Gives a connection that was wrongly opened after the refresh the time to show up at the
    // peer.
    Tests::processPendingEvents();
    EXPECT_TRUE(peer.peers().isEmpty());
}

TEST_F(TranscriptionSocketTest, CancelAfterConnectingClosesGoingAway)
{
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer() != nullptr; }));
    // Once the flush is done audio goes out directly.
    Tests::runTask(socket->send(QByteArray(10, 'x')));
    // The arrival of the message proves that the connection is open in both directions before it
    // is cancelled.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !peer.lastPeer()->messages.isEmpty(); }));
    socket->cancel();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    EXPECT_TRUE(frames.failed());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer()->closedByClient; }));
    // 1001 is the web socket protocol's code for an endpoint that is going away.
    EXPECT_EQ(peer.lastPeer()->closeCode, 1001);
    EXPECT_NO_THROW(Tests::runTask(socket->send(QByteArray(10, 'y'))));
    EXPECT_NO_THROW(Tests::runTask(socket->finish()));
}

// To the socket a service error is just one more frame: it is handed on as the last item and the
// stream ends without failing. Turning it into an exception is the transcriber's part.
TEST_F(TranscriptionSocketTest, ErrorFrameEndsTheStreamNormally)
{
    // Sends as soon as the client connects, so no audio is needed to set the frames off.
    peer.onConnect = [](Tests::FakeWebSocketPeer &client) {
        client.sendText(QStringLiteral(R"({"type":"ready"})"));
        client.sendText(QStringLiteral(
            R"({"type":"error","code":"quota_exceeded","message":"Out of minutes."})"));
    };
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    EXPECT_FALSE(frames.failed());
    EXPECT_EQ(frames.items(),
              (std::vector<Frame> { Frame::ready(),
                                    Frame::failed(QStringLiteral("quota_exceeded"),
                                                  QStringLiteral("Out of minutes.")) }));
}

TEST_F(TranscriptionSocketTest, ConsumerThatStopsReadingClosesGoingAway)
{
    peer.onConnect = [](Tests::FakeWebSocketPeer &client) {
        client.sendText(QStringLiteral(R"({"type":"ready"})"));
    };
    makeSocket();
    // The collector stops reading after the first frame, while the connection is open.
    StreamCollector<Frame> frames(socket->start(), 1);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.items().size() == 1; }));
    auto *client = peer.lastPeer();
    ASSERT_NE(client, nullptr);
    // Nobody calls cancel() here; the close must come from the reader leaving the stream.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return client->closedByClient; }));
    EXPECT_EQ(client->closeCode, 1001);
    // The socket counts as cancelled: later audio goes nowhere and fails nothing.
    EXPECT_NO_THROW(Tests::runTask(socket->send(QByteArray(10, 'z'))));
    Tests::processPendingEvents();
    EXPECT_TRUE(client->messages.isEmpty());
}

TEST_F(TranscriptionSocketTest, FinalFrameLeavesTheSocketToItsOwner)
{
    // The pump's own end is no consumer leaving: the connection is not closed behind the
    // transcriber's back, which decides itself when to let the socket go.
    peer.onConnect = [](Tests::FakeWebSocketPeer &client) {
        client.sendText(QStringLiteral(R"({"type":"final","text":"done"})"));
    };
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    EXPECT_FALSE(frames.failed());
    // Gives an unwanted close time to reach the peer, so that the check below means something.
    Tests::processPendingEvents();
    auto *client = peer.lastPeer();
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->closedByClient);
    // The stream is already over, yet cancel() still closes the connection and uses the same code
    // as in mid-stream.
    socket->cancel();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return client->closedByClient; }));
    EXPECT_EQ(client->closeCode, 1001);
}

TEST_F(TranscriptionSocketTest, ConnectorFailureEndsTheStreamWithIt)
{
    // The last argument takes the place of the usual way to connect. The lambda names its return
    // type because a body that only throws would otherwise be deduced as void.
    socket = std::make_shared<WebTranscriptionSocket>(
        session.get(), session->baseURL(), std::nullopt,
        [](const QNetworkRequest &) -> std::shared_ptr<WebSocketConnection> {
            throw NetworkError(QNetworkReply::ProtocolUnknownError,
                               QStringLiteral("No web sockets here."));
        });
    StreamCollector<Frame> frames(socket->start());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    // The exception thrown while connecting comes out of the stream with its type and text
    // unchanged, not out of start().
    const auto *error = frames.errorAs<NetworkError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->description(), u"No web sockets here.");
    EXPECT_TRUE(peer.peers().isEmpty());
}

} // namespace

// A server that accepts the connection but never answers the handshake: the frames fail a minute
// on (on the injected clock), not sooner, instead of waiting forever.
TEST_F(TranscriptionSocketTest, AHandshakeNeverAnsweredFailsAtItsDeadline)
{
    peer.setSilent(true);
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    // Waits until the deadline is set on the clock. If the clock were moved earlier, the minute
    // would be counted from the later time and 60.1 seconds would not reach it.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return clock->pendingCount() > 0; }));
    // 59.9 seconds must change nothing; the 0.2 added below makes 60.1 and passes the deadline.
    clock->advance(59.9);
    Tests::processPendingEvents();
    EXPECT_FALSE(frames.ended());
    clock->advance(0.2);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    const auto *error = frames.errorAs<NetworkError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), QNetworkReply::TimeoutError);
}

// A service that no longer knows the access token turns the socket's handshake down with 401:
// the token is renewed at once and the socket opened again with the new one, with every piece of
// audio in order. A renewal the service refuses ends the frames with its refusal, without a
// second try.
TEST_F(TranscriptionSocketTest, AHandshakeRefusedForItsTokenRenewsItOnceAndOpensAgain)
{
    // One row per outcome of the refresh; opens tells whether a second handshake may follow it.
    struct Case {
        const char *name;
        ScriptedReply refresh;
        bool opens;
    };
    const Case cases[] = {
        { "the renewal succeeds",
          ScriptedReply::json(
              200,
              R"({"accessToken":"a2","refreshToken":"r2","accessTokenExpiresAt":"2099-01-01T00:00:00Z"})"),
          true },
        { "the renewal is refused",
          ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"No."}})"), false },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        FakeHttpServer service;
        service.replace("POST", QStringLiteral("/v1/auth/refresh"), row.refresh);
        FakeWebSocketServer socketServer;
        // Only the renewed token is let in, so the first handshake, made with a1, is turned down.
        socketServer.acceptedAuthorization = QByteArray("Bearer a2");
        socketServer.onMessage
            = [](Tests::FakeWebSocketPeer &client, const Tests::PeerMessage &message) {
                  if (message.isText)
                      client.sendText(QStringLiteral(R"({"type":"final","text":"heard"})"));
              };
        // Set anew for each row, since the store is shared and the row before may have changed it.
        // The token still has an hour left on the clock, so only the refused handshake can cause
        // the renewal.
        store->stored = QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                         clock->now().addSecs(3600) };
        QuilloraSession renewing(service.baseURL(), store, QStringLiteral("Test"), &network, clock);
        auto socket = std::make_shared<WebTranscriptionSocket>(&renewing, socketServer.baseURL(),
                                                               QStringLiteral("en"));
        StreamCollector<Frame> frames(socket->start());
        Tests::runTask(socket->send(QByteArray(100, 'a')));
        // The first piece is given before the refusal and the second after it, so the order has to
        // hold across both attempts. The second condition keeps the wait from hanging on a stream
        // that ended early.
        ASSERT_TRUE(Tests::processEventsUntil(
            [&] { return !socketServer.refusedHandshakes.isEmpty() || frames.ended(); }));
        Tests::runTask(socket->send(QByteArray(200, 'b')));
        Tests::runTask(socket->finish());
        ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));

        // Exactly one refusal in both rows: the second attempt either gets in with a2 or is never
        // made.
        EXPECT_EQ(socketServer.refusedHandshakes, QList<QByteArray> { "Bearer a1" });
        EXPECT_EQ(service.count(QStringLiteral("/v1/auth/refresh")), 1);
        if (row.opens) {
            EXPECT_FALSE(frames.failed());
            EXPECT_EQ(frames.items(),
                      std::vector<Frame> { Frame::final_(QStringLiteral("heard")) });
            ASSERT_EQ(socketServer.peers().size(), 1);
            const auto *client = socketServer.lastPeer();
            EXPECT_EQ(client->authorization, "Bearer a2");
            // Compares the joined bytes and not the single messages: 100 of a, then 200 of b, with
            // nothing lost or sent twice by opening again.
            EXPECT_EQ(client->binaryJoined(), QByteArray(100, 'a') + QByteArray(200, 'b'));
        } else {
            const auto *error = frames.errorAs<QuilloraAPIError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code(), u"token_reused");
            EXPECT_TRUE(socketServer.peers().isEmpty());
            // A refused renewal also signs the session out, so the old token is not offered again.
            EXPECT_FALSE(renewing.isSignedIn());
        }
        // This socket is local to the row and hides the fixture's, which TearDown looks after. It
        // must be let go here, before the row's session and servers are destroyed.
        socket->cancel();
        Tests::processPendingEvents();
    }
}

// A message past the socket's ceiling is not gathered: the client closes the connection with
// "too much data" and the frames fail, naming the ceiling; nothing of that message, nor anything
// after it, is handed on.
TEST_F(TranscriptionSocketTest, AMessagePastItsCeilingClosesTheSocket)
{
    // The text alone is as long as the ceiling, so the 28 characters of JSON around it push the
    // message over the limit.
    const QString text(qsizetype(WebTranscriptionSocket::messageCeiling), QLatin1Char('x'));
    peer.onConnect = [&text](Tests::FakeWebSocketPeer &client) {
        client.sendText(QStringLiteral(R"({"type":"partial","text":")") + text
                        + QStringLiteral(R"("})"));
        // A valid frame straight after the oversized one. It would appear among the items if the
        // socket went on reading.
        client.sendText(QStringLiteral(R"({"type":"final","text":"heard"})"));
    };
    makeSocket();
    StreamCollector<Frame> frames(socket->start());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return frames.ended(); }));
    EXPECT_TRUE(frames.items().empty());
    const auto *error = frames.errorAs<NetworkError>();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->description().contains(u"4 MiB")) << error->what();
    auto *client = peer.lastPeer();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return client->closedByClient; }));
    // This is code 1009 of the protocol, which tells the server that the size was the reason,
    // unlike the 1001 used when a socket is cancelled.
    EXPECT_EQ(client->closeCode, int(QWebSocketProtocol::CloseCodeTooMuchData));
}
