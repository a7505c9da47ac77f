/*
 * Drives a QuilloraTranscriber through dictation sessions against two local fakes: an HTTP server
 * that takes the finished recording as an upload, and a web socket server that takes the audio
 * piece by piece. A typical test scripts the fakes, calls make(), start() and feed() in that
 * order, ends or abandons the session, then runs the event loop until the update stream has ended.
 * It compares what the stream delivered with what each fake received, which shows the text as well
 * as the route it took. The wait for a socket answer runs on a clock the test moves by hand.
 */
#include "support/FakeHttpServer.h"
#include "support/SessionRig.h"
#include "support/FakeWebSocketServer.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Base/Json.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"
#include "Transcription/QuilloraTranscriber.h"
#include "Audio/WavFile.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace Quillora;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::FakeWebSocketPeer;
using Quillora::Tests::FakeWebSocketServer;
using Quillora::Tests::PeerMessage;
using Quillora::Tests::ScriptedReply;
using Quillora::Tests::StreamCollector;

namespace {

const QString uploadPath = QStringLiteral("/v1/transcribe");
// Compared with received messages character for character, so a change of spacing or key order in
// the end message would leave the waits below unfulfilled.
const QString endText = QStringLiteral("{\"type\":\"end\"}");

// Pins two separate kinds of failure: bytes that are not JSON raise Json::DecodeError, while valid
// JSON of the wrong shape raises TranscribeError. Text made only of blanks is no failure; it trims
// down to an empty string.
TEST(QuilloraTranscriberUploadReply, ReadsTheTrimmedText)
{
    EXPECT_EQ(QuilloraTranscriber::text(R"({"text":"  hello \n"})"), u"hello");
    EXPECT_EQ(QuilloraTranscriber::text(R"({"text":"   "})"), u"");
    EXPECT_THROW(QuilloraTranscriber::text("not json"), Json::DecodeError);
    // The three bodies are valid JSON with no text key, a text that is a number, and an array
    // where an object is expected.
    for (const QByteArray &body :
         { QByteArray(R"({"words":1})"), QByteArray(R"({"text":1})"), QByteArray(R"(["text"])") }) {
        SCOPED_TRACE(body.toStdString());
        try {
            QuilloraTranscriber::text(body);
            // Reached only if text() returned normally, which must count as a failure here because
            // the catch block holds the only check.
            ADD_FAILURE() << "decoded";
        } catch (const TranscribeError &error) {
            EXPECT_EQ(error, TranscribeError(TranscribeError::Kind::malformedResponse));
        }
    }
}

// Keeps the two routes on separate servers: sockets connect to peer and uploads go to rig.service.
// A test can therefore prove that a route was not taken by counting requests on the other side.
class QuilloraTranscriberTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Destroying the transcriber first and then running the event loop lets work it left
        // behind finish while the session, the network manager and both servers still exist.
        transcriber.reset();
        Tests::processPendingEvents();
    }

    void make(bool streaming, std::optional<QString> language = QStringLiteral("en"))
    {
        // Left empty when streaming is off, which gives the transcriber no socket to use and
        // leaves the upload as its only route.
        QuilloraTranscriber::SocketFactory factory;
        if (streaming) {
            factory = [this] {
                return std::make_shared<WebTranscriptionSocket>(rig.session.get(), peer.baseURL(),
                                                                std::nullopt);
            };
        }
        transcriber = std::make_unique<QuilloraTranscriber>(
            rig.session.get(), rig.service.baseURL(), language, &rig.network, factory, rig.clock);
    }

    StreamCollector<TranscriptUpdate> start()
    {
        // Waits only for the session to start. The collector then gathers updates while later
        // steps run the event loop, so make() must come first and the collector must stay alive
        // until the checks.
        return StreamCollector<TranscriptUpdate>(Tests::runTask(transcriber->startSession()));
    }
    void feed(int chunks, int bytes, char fill = 'p')
    {
        // Each send is awaited before the next begins, so the chunks reach the transcriber in
        // order.
        for (int i = 0; i < chunks; ++i)
            Tests::runTask(transcriber->send(QByteArray(bytes, fill)));
    }

    // Declared first and so destroyed last: the transcriber holds plain pointers to the session
    // and network manager in here.
    Tests::SessionRig rig;
    FakeWebSocketServer peer;
    std::unique_ptr<QuilloraTranscriber> transcriber;
};

TEST_F(QuilloraTranscriberTest, WithoutStreamingTheRecordingIsUploadedOnce)
{
    rig.service.enqueue("POST", uploadPath, ScriptedReply::json(200, "{\"text\":\" hello \\n\"}"));
    make(false);
    auto updates = start();
    feed(3, 16000);
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_FALSE(updates.failed());
    EXPECT_EQ(updates.items(),
              (std::vector<TranscriptUpdate> { { QStringLiteral("hello"), true } }));

    ASSERT_EQ(rig.service.count(uploadPath), 1);
    const auto request = rig.service.requestsTo(uploadPath).first();
    EXPECT_EQ(request.header("authorization"), "Bearer a1");
    // The length follows from the bytes: 3 chunks of 16000 make 48000, and at 16000 samples a
    // second, one channel and two bytes a sample that is 48000 / 32000 = 1.50 seconds.
    EXPECT_EQ(request.query().toString(), u"language=en&seconds=1.50");
    const QByteArray contentType = request.header("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=quillora."));
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    // The prefix "quillora." has 9 characters and is followed by 36 more, the length of a UUID
    // written with hyphens; the next check wants that part in upper case.
    EXPECT_EQ(boundary.size(), 9 + 36);
    EXPECT_EQ(boundary.mid(9), boundary.mid(9).toUpper());
    const QByteArray expected = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dictation.wav\"\r\n"
          "Content-Type: audio/wav\r\n\r\n"
        + WavFile::encode(QByteArray(48000, 'p'), 16000, 1) + "\r\n--" + boundary + "--\r\n";
    // Compares the whole body byte for byte, so the line ends, the part headers and the closing
    // boundary are pinned along with the audio.
    EXPECT_EQ(request.body, expected);
}

TEST_F(QuilloraTranscriberTest, TooShortRecordingsMakeNoRequest)
{
    // The limit is a tenth of a second, 32000 / 10 = 3200 bytes. Exactly 3200 is still too short,
    // and 3202, one two-byte sample more, is uploaded. A session that got no audio at all ends the
    // same way as one that is too short.
    const struct {
        int bytes;
        bool uploads;
    } cases[] = { { 0, false }, { 3200, false }, { 3202, true } };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.bytes);
        rig.service.replace("POST", uploadPath, ScriptedReply::json(200, R"({"text":"ok"})"));
        // The server lives through all rows, so each row counts only the requests added since this
        // point.
        const int before = rig.service.count(uploadPath);
        make(false, std::nullopt);
        auto updates = start();
        if (row.bytes > 0)
            feed(1, row.bytes);
        Tests::runTask(transcriber->endSession());
        ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
        EXPECT_EQ(rig.service.count(uploadPath) - before, row.uploads ? 1 : 0);
        EXPECT_EQ(updates.items().size(), row.uploads ? 1u : 0u);
        // 3202 / 32000 is 0.1000625, which travels rounded to two decimals.
        if (row.uploads) { // no language given: only the length travels
            EXPECT_EQ(rig.service.requestsTo(uploadPath).last().query().toString(),
                      u"seconds=0.10");
        }
    }
}

TEST_F(QuilloraTranscriberTest, SocketGetsPiecesOfAtLeastAFifthOfASecondAndTheRestBeforeTheEnd)
{
    // Answers only the end message, so the final can come only after endSession() has sent what
    // was left over.
    peer.onMessage = [](FakeWebSocketPeer &client, const PeerMessage &message) {
        if (message.isText && message.text == endText)
            client.sendText(QStringLiteral(R"({"type":"final","text":"streamed words"})"));
    };
    make(true);
    auto updates = start();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer() != nullptr; }));
    feed(7, 3000);
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_FALSE(updates.failed());
    EXPECT_EQ(updates.items(),
              (std::vector<TranscriptUpdate> { { QStringLiteral("streamed words"), true } }));
    // A fifth of a second is 6400 bytes. Chunks of 3000 add up to 3000, then 6000, then 9000,
    // which is the first sum to reach the limit and goes out whole. Chunks four to six do the
    // same, and the seventh is the 3000 left for endSession() to flush.
    EXPECT_EQ(peer.lastPeer()->binarySizes(), (QList<int> { 9000, 9000, 3000 }));
    EXPECT_EQ(peer.lastPeer()->texts(), QList<QString> { endText });
    EXPECT_EQ(rig.service.count(uploadPath), 0);
}

TEST_F(QuilloraTranscriberTest, PartialsStreamAndAnEarlyFinalIsUsedWithoutWaiting)
{
    // One piece of audio sets off all three frames, so the final is there before the session is
    // ended.
    peer.onMessage = [](FakeWebSocketPeer &client, const PeerMessage &message) {
        if (!message.isText) {
            client.sendText(QStringLiteral(R"({"type":"partial","text":"hel"})"));
            client.sendText(QStringLiteral(R"({"type":"partial","text":""})"));
            client.sendText(QStringLiteral(R"({"type":"final","text":"hello"})"));
        }
    };
    make(true);
    auto updates = start();
    // Exactly a fifth of a second, enough to be sent without waiting for more.
    feed(1, 6400);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.items().size() == 1; }));
    // Lets the empty partial and the final be read as well. Without this, endSession() could run
    // before the final is known and send the end message that the last checks rule out.
    Tests::processPendingEvents();
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    // Three frames give two updates, because the partial with empty text is left out.
    EXPECT_EQ(updates.items(),
              (std::vector<TranscriptUpdate> { { QStringLiteral("hel"), false },
                                               { QStringLiteral("hello"), true } }));
    // The final had arrived: no end message was needed.
    EXPECT_TRUE(peer.lastPeer()->texts().isEmpty());
    EXPECT_EQ(rig.service.count(uploadPath), 0);
}

// A final of nothing but blanks still counts as the service's answer: the session ends normally,
// gives no update, and does not fall back to the upload.
TEST_F(QuilloraTranscriberTest, EmptyFinalEndsWithoutUpdateOrUpload)
{
    peer.onMessage = [](FakeWebSocketPeer &client, const PeerMessage &message) {
        if (message.isText)
            client.sendText(QStringLiteral(R"({"type":"final","text":"  "})"));
    };
    make(true);
    auto updates = start();
    feed(2, 3200);
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_FALSE(updates.failed());
    EXPECT_TRUE(updates.items().empty());
    EXPECT_EQ(rig.service.count(uploadPath), 0);
}

TEST_F(QuilloraTranscriberTest, ErrorFrameBecomesTheServiceRefusal)
{
    peer.onMessage = [](FakeWebSocketPeer &client, const PeerMessage &message) {
        if (message.isText)
            client.sendText(QStringLiteral(R"({"type":"error","code":"C","message":"M"})"));
    };
    make(true);
    auto updates = start();
    feed(2, 3200);
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    // The code and message of the frame come through as the stream's error. A refusal is an answer
    // too, so unlike a broken connection it does not lead to an upload.
    const auto *error = updates.errorAs<QuilloraAPIError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, QuilloraAPIError(QStringLiteral("C"), QStringLiteral("M")));
    EXPECT_EQ(rig.service.count(uploadPath), 0);
}

// The socket takes the audio and the end message but never answers: after 20 seconds (of the
// injected clock) the socket is dropped and the recording uploaded.
TEST_F(QuilloraTranscriberTest, SilentSocketFallsBackToTheUploadAfterItsWait)
{
    rig.service.enqueue("POST", uploadPath, ScriptedReply::json(200, R"({"text":"uploaded"})"));
    make(true);
    auto updates = start();
    feed(3, 3000);
    // Started without being awaited, because it can only finish once the test has moved the clock
    // further down.
    auto ending = Tests::start(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return peer.lastPeer() && peer.lastPeer()->texts() == QList<QString> { endText }; }));
    // Stops just short of the 20 seconds; the further 0.2 below brings the total to 20.1 and so
    // past the limit.
    rig.clock->advance(19.9);
    Tests::processPendingEvents();
    EXPECT_FALSE(ending.isDone());
    EXPECT_EQ(rig.service.count(uploadPath), 0);
    rig.clock->advance(0.2);
    ending.result();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_EQ(updates.items(),
              (std::vector<TranscriptUpdate> { { QStringLiteral("uploaded"), true } }));
    ASSERT_EQ(rig.service.count(uploadPath), 1);
    // The 9000 bytes fed plus the 44 bytes of a plain WAV header must all be in the body, with the
    // multipart framing on top. Audio already given to the socket is thus uploaded again in full.
    EXPECT_EQ(rig.service.requestsTo(uploadPath).first().body.size() > 9000 + 44, true);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer()->closedByClient; }));
}

TEST_F(QuilloraTranscriberTest, DroppedWhileWaitingForTheSocketEndsQuietly)
{
    make(true);
    auto updates = start();
    feed(3, 3000);
    auto ending = Tests::start(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return peer.lastPeer() && peer.lastPeer()->texts() == QList<QString> { endText }; }));
    transcriber.reset();
    // Both must finish: the update stream, and the endSession() call that was still waiting when
    // its transcriber was destroyed.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended() && ending.isDone(); }));
    rig.clock->advance(30); // the socket wait died with its owner
    EXPECT_EQ(rig.service.count(uploadPath), 0);
    EXPECT_TRUE(updates.items().empty());
}

TEST_F(QuilloraTranscriberTest, SocketThatDropsFallsBackToTheUpload)
{
    // Breaks the connection on the first piece of audio. The clock is never moved in this test, so
    // the upload must follow from the loss itself and not from the 20 second wait.
    peer.onMessage = [](FakeWebSocketPeer &client, const PeerMessage &) { client.abort(); };
    rig.service.enqueue("POST", uploadPath, ScriptedReply::json(200, R"({"text":"uploaded"})"));
    make(true);
    auto updates = start();
    feed(3, 3000);
    Tests::runTask(transcriber->endSession());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_EQ(updates.items(),
              (std::vector<TranscriptUpdate> { { QStringLiteral("uploaded"), true } }));
}

TEST_F(QuilloraTranscriberTest, UploadRetriesOnceAfterARefreshOn401)
{
    Tests::checkRefreshRetry(
        uploadPath, ScriptedReply::json(200, R"({"text":"again"})"), [](Tests::SessionRig &rig) {
            // Built by hand because the helper passes in a rig of its own, which hides the
            // fixture's; make() would tie the transcriber to the wrong one.
            QuilloraTranscriber transcriber(rig.session.get(), rig.service.baseURL(), std::nullopt,
                                            &rig.network, nullptr, rig.clock);
            StreamCollector<TranscriptUpdate> updates(Tests::runTask(transcriber.startSession()));
            Tests::runTask(transcriber.send(QByteArray(8000, 'p')));
            Tests::runTask(transcriber.endSession());
            // An ASSERT macro returns without a value and would not compile in a lambda that
            // returns an outcome, so this wait uses EXPECT.
            EXPECT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
            return Tests::RequestOutcome::of(updates);
        });
}

TEST_F(QuilloraTranscriberTest, UploadStatusesOtherThan200Fail)
{
    const struct {
        int status;
        QByteArray body;
        // Chooses the expected error type. 204 is a success in HTTP terms but brings no transcript
        // and becomes a TranscribeError; 502 becomes a QuilloraAPIError made from the status
        // alone, as its HTML body holds no service error to read.
        bool transcribeError;
    } cases[] = { { 204, "", true }, { 502, "<html></html>", false } };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.status);
        rig.service.replace("POST", uploadPath, ScriptedReply::json(row.status, row.body));
        make(false);
        auto updates = start();
        feed(1, 8000);
        Tests::runTask(transcriber->endSession());
        ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
        if (row.transcribeError) {
            const auto *error = updates.errorAs<TranscribeError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(*error, TranscribeError(TranscribeError::Kind::httpStatus, 204));
        } else {
            const auto *error = updates.errorAs<QuilloraAPIError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(*error, QuilloraAPIError::httpStatus(502));
        }
    }
}

TEST_F(QuilloraTranscriberTest, AbandonYieldsNothingAndClosesTheSocket)
{
    make(true);
    auto updates = start();
    // Makes sure there is an open connection to close; otherwise the closedByClient check at the
    // end would have no peer to look at.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer() != nullptr; }));
    // 9000 bytes are enough for both a socket piece and an upload, so the missing upload is due to
    // the abandoning and not to a short recording.
    feed(3, 3000);
    Tests::runTask(transcriber->abandonSession());
    Tests::runTask(transcriber->endSession()); // too late: does nothing
    ASSERT_TRUE(Tests::processEventsUntil([&] { return updates.ended(); }));
    EXPECT_FALSE(updates.failed());
    EXPECT_TRUE(updates.items().empty());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return peer.lastPeer()->closedByClient; }));
    EXPECT_TRUE(peer.lastPeer()->texts().isEmpty());
    EXPECT_EQ(rig.service.count(uploadPath), 0);
}

} // namespace
