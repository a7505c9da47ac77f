/*
 * Tests the polishing client from single stream lines up to whole exchanges with a scripted HTTP
 * server. The first tests feed the line parser and the line splitter directly; the fixture tests
 * then send a request through QuilloraPolisher and gather the text pieces in a StreamCollector.
 * Nothing arrives until the event loop runs, so these tests first script the reply, start the
 * polish, and then process events until a condition holds. Text delivered before a failure has to
 * remain readable next to the error, which is why many tests check both.
 */
#include "PolishTestSupport.h"
#include "support/FakeHttpServer.h"
#include "support/SessionRig.h"
#include "support/RunTask.h"
#include "support/StreamCollector.h"

#include "Base/Error.h"
#include "Base/Json.h"
#include "Polish/PolishError.h"
#include "Polish/QuilloraPolisher.h"
#include "Service/HttpExchange.h"
#include "Service/NetworkError.h"
#include "Service/QuilloraSession.h"

#include <gtest/gtest.h>

using namespace Quillora;
using Frame = QuilloraStreamParser::Frame;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::ScriptedReply;
using Quillora::Tests::sseEvent;
using Quillora::Tests::StreamCollector;

namespace {

const QString polishPath = QStringLiteral("/v1/polish");

Frame delta(const char16_t *text)
{
    return Frame { Frame::Kind::delta, QString::fromUtf16(text), {}, std::nullopt };
}
Frame done(int words)
{
    // The count sits in its own braces because the frame holds it in a nested aggregate; a done
    // frame carries no text and no error.
    return Frame { Frame::Kind::done, {}, { words }, std::nullopt };
}
Frame failed(QuilloraAPIError error)
{
    return Frame { Frame::Kind::failed, {}, {}, std::move(error) };
}

TEST(QuilloraStreamParser, ReadsOneDataLineAtATime)
{
    const std::optional<QString> none;
    const auto ev
        = [](const char16_t *name) { return std::optional<QString>(QString::fromUtf16(name)); };
    // Each row pairs the event name in force with one line and the frame expected from it; nullopt
    // means the line yields nothing. A bad payload is treated differently per event: for delta it
    // is dropped, for error it becomes a general "internal" error, and for done it still completes
    // with zero words. An empty done payload is the exception and completes nothing. Word counts
    // that are fractions or do not fit an int, such as 2.5 or 1e10, become 0 and are not rounded
    // or clamped, while 2147483647 passes unchanged.
    const struct {
        const char *name;
        std::optional<QString> event;
        const char16_t *line;
        std::optional<Frame> frame;
    } cases[] = {
        { "no space", ev(u"delta"), uR"(data:{"text":"Hi"})", delta(u"Hi") },
        { "one space", ev(u"delta"), uR"(data: {"text":"Hi"})", delta(u"Hi") },
        { "two spaces", ev(u"delta"), uR"(data:  {"text":"Hi"})", delta(u"Hi") },
        { "empty text", ev(u"delta"), uR"(data: {"text":""})", std::nullopt },
        { "not JSON", ev(u"delta"), u"data: Hi", std::nullopt },
        { "no event", none, uR"(data: {"text":"Hi"})", std::nullopt },
        { "other case", ev(u"Delta"), uR"(data: {"text":"Hi"})", std::nullopt },
        { "comment", ev(u"delta"), u": keep-alive", std::nullopt },
        { "id field", ev(u"delta"), u"id: 4", std::nullopt },
        { "DATA", ev(u"delta"), uR"(DATA: {"text":"Hi"})", std::nullopt },
        { "done words", ev(u"done"), uR"(data: {"words":12,"usage":{"in":1}})", done(12) },
        { "done empty object", ev(u"done"), u"data: {}", done(0) },
        { "done empty payload", ev(u"done"), u"data: ", std::nullopt },
        { "done garbage", ev(u"done"), u"data: ???", done(0) },
        { "done fraction", ev(u"done"), uR"(data: {"words":2.5})", done(0) },
        { "done beyond int", ev(u"done"), uR"(data: {"words":1e10})", done(0) },
        { "done below int", ev(u"done"), uR"(data: {"words":-1e10})", done(0) },
        { "done largest int", ev(u"done"), uR"(data: {"words":2147483647})", done(2147483647) },
        { "error", ev(u"error"), uR"(data: {"code":"quota","message":"Over.","requestId":"r9"})",
          failed(QuilloraAPIError(QStringLiteral("quota"), QStringLiteral("Over."), std::nullopt,
                                  QStringLiteral("r9"))) },
        { "error garbage", ev(u"error"), u"data: oops",
          failed(QuilloraAPIError(QStringLiteral("internal"),
                                  QStringLiteral("The polish did not complete."))) },
        { "unknown event", ev(u"usage"), u"data: {}", std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QuilloraStreamParser::frame(row.event, QString::fromUtf16(row.line)), row.frame);
    }
}

TEST(LineSplitter, EveryCutOfTheBodyGivesTheSameLines)
{
    // The body mixes both line endings, an empty line, multi-byte characters and a last line
    // without a break. The empty line has to come out as an empty entry, since in an event stream
    // it marks the end of an event.
    const QByteArray body = "event: delta\r\ndata: {\"text\":\"café — ok\"}\n\nlast";
    const QList<QByteArray> expected { "event: delta", "data: {\"text\":\"café — ok\"}", "",
                                       "last" };
    // Cuts at 0 and at the full size make one of the two appends empty. In between, one cut falls
    // between \r and \n and others fall inside the bytes of "é" and "—".
    for (qsizetype cut = 0; cut <= body.size(); ++cut) {
        SCOPED_TRACE(cut);
        Http::LineSplitter splitter;
        QList<QByteArray> lines;
        splitter.append(body.left(cut));
        // Reading until nullopt before the second append leaves the splitter holding a partial
        // line, which the next append has to continue.
        while (auto line = splitter.nextLine())
            lines.append(*line);
        splitter.append(body.mid(cut));
        while (auto line = splitter.nextLine())
            lines.append(*line);
        // "last" has no line break, so nextLine does not return it; takeRest hands it over once
        // the body is complete.
        if (auto rest = splitter.takeRest())
            lines.append(*rest);
        EXPECT_EQ(lines, expected);
    }
}

TEST(LineSplitter, PiecesOfAnySizeGiveTheSameLines)
{
    // Long lines arriving in small pieces, with lines read out between the pieces: what was
    // already searched for a line break must still be found and cut at the right place.
    const QByteArray longLine(300, 'x');
    const QByteArray body = "a\n" + longLine + "\r\n\n" + longLine + "é\nz";
    const QList<QByteArray> expected { "a", longLine, "", longLine + "é", "z" };
    // With pieces of 40 bytes a line of 300 still needs about eight appends, and with pieces of 1
    // byte it needs 300, so the search for a break resumes many times within one line.
    for (qsizetype piece = 1; piece <= 40; ++piece) {
        SCOPED_TRACE(piece);
        Http::LineSplitter splitter;
        QList<QByteArray> lines;
        for (qsizetype at = 0; at < body.size(); at += piece) {
            splitter.append(body.mid(at, piece));
            while (auto line = splitter.nextLine())
                lines.append(*line);
        }
        if (auto rest = splitter.takeRest())
            lines.append(*rest);
        EXPECT_EQ(lines, expected);
    }
}

// A peer that never ends its line must not fill memory: past the limit the splitter gives up,
// whether the line is complete, still arriving, or the unterminated rest of the body.
TEST(LineSplitter, ALineLongerThanTheLimitFails)
{
    constexpr qsizetype limit = 16;
    const QByteArray atLimit(limit, 'x');
    const QByteArray overLimit(limit + 1, 'x');
    {
        Http::LineSplitter splitter(limit);
        // The line break does not count towards the limit: 16 bytes followed by \r\n pass. The
        // second run of 16 has no break yet, so nextLine has nothing to give, and takeRest accepts
        // it because it is at the limit, not over it.
        splitter.append(atLimit + "\r\n" + atLimit);
        EXPECT_EQ(splitter.nextLine(), atLimit);
        EXPECT_EQ(splitter.nextLine(), std::nullopt);
        EXPECT_EQ(splitter.takeRest(), atLimit);
    }
    {
        Http::LineSplitter splitter(limit);
        // Even a line that is already complete is refused at 17 bytes.
        splitter.append(overLimit + "\n");
        EXPECT_THROW(splitter.nextLine(), Http::LineTooLongError);
    }
    {
        Http::LineSplitter splitter(limit);
        splitter.append("ok\n");
        EXPECT_EQ(splitter.nextLine(), "ok");
        // The limit applies to the current line, so the "ok" already read does not count. Sixteen
        // single bytes are accepted one after another, and the seventeenth makes nextLine throw
        // although no break has come.
        for (int i = 0; i < limit; ++i) {
            splitter.append("x");
            EXPECT_EQ(splitter.nextLine(), std::nullopt);
        }
        splitter.append("x");
        EXPECT_THROW(splitter.nextLine(), Http::LineTooLongError);
    }
    {
        Http::LineSplitter splitter(limit);
        // nextLine is not called here, so takeRest has to check the length on its own.
        splitter.append(overLimit);
        EXPECT_THROW(splitter.takeRest(), Http::LineTooLongError);
    }
}

// Gives each test a fresh session, scripted server and polisher. A test sets the reply for the
// polish path first and calls polish() afterwards, because the request is answered with whatever
// is scripted when it arrives.
class QuilloraPolisherTest : public testing::Test {
protected:
    void SetUp() override
    {
        polisher = std::make_unique<QuilloraPolisher>(rig.session.get(), rig.service.baseURL(),
                                                      &rig.network);
    }
    // Runs while the rig and the polisher still exist, so events left over from a test are handled
    // before the objects they may refer to are destroyed.
    void TearDown() override { Tests::processPendingEvents(); }

    // The default of size_t(-1) is the largest value the type holds, so the collector in effect
    // reads to the end of the stream; a small number makes it stop early.
    StreamCollector<QString> polish(std::size_t stopAfter = std::size_t(-1))
    {
        StreamCollector<QString> result(
            polisher->polish(QStringLiteral("um hello"), Tests::englishContext()), stopAfter);
        return result;
    }
    static QString joined(const StreamCollector<QString> &collector)
    {
        QString text;
        for (const auto &piece : collector.items())
            text += piece;
        return text;
    }
    // Uses EXPECT because the ASSERT macros need a function that returns void. The caller checks
    // the returned pointer, which is null when the stream ended with no error of type E.
    template<typename E> static const E *waitForError(StreamCollector<QString> &collector)
    {
        EXPECT_TRUE(Tests::processEventsUntil([&] { return collector.ended(); }));
        return collector.template errorAs<E>();
    }

    // Declared before the polisher, so it is destroyed after it: the polisher is built with
    // pointers to the session and the network in here.
    Tests::SessionRig rig;
    std::unique_ptr<QuilloraPolisher> polisher;
};

TEST_F(QuilloraPolisherTest, StreamsDeltasSplitAnywhereAndStopsAtDone)
{
    // The comment line gives nothing. The two data lines under one "event:delta" each give a
    // piece, so an event name stays in force over several data lines. The blank line then clears
    // it, which is why "skipped: no event" is dropped. The delta behind done must not appear
    // either. What remains is "Café " + "— fine" + ".".
    const QByteArray body = ": hello\n" + sseEvent("delta", R"({"text":"Café "})")
        + "event:delta\ndata:{\"text\":\"— fine\"}\n" + "data: {\"text\":\".\"}\n\n"
        + "data: {\"text\":\"skipped: no event\"}\n" + sseEvent("done", R"({"words":3})")
        + sseEvent("delta", R"({"text":"after"})");
    // Pieces of 1, 3 and 7 bytes break up field names, JSON and multi-byte characters; 4096 is
    // larger than the body, so everything comes in one piece. The text must be the same for all
    // four.
    for (const int size : { 1, 3, 7, 4096 }) {
        SCOPED_TRACE(size);
        rig.service.replace(
            "POST", polishPath,
            ScriptedReply::chunked(200, Tests::piecesOf(body, size), "text/event-stream"));
        auto result = polish();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
        EXPECT_FALSE(result.failed());
        EXPECT_EQ(joined(result), u"Café — fine.");
    }
    // The loop sent four requests with the same content, so looking at the first is enough.
    const auto request = rig.service.requestsTo(polishPath).first();
    EXPECT_EQ(request.header("authorization"), "Bearer a1");
    EXPECT_EQ(request.header("accept"), "text/event-stream");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject sent = Json::parseObject(request.body);
    EXPECT_EQ(sent.value(u"transcript").toString(), u"um hello");
    EXPECT_EQ(sent.value(u"profile").toString(), u"clean");
    EXPECT_EQ(sent.value(u"language").toString(), u"en-US");
    EXPECT_EQ(sent.value(u"dictionary").toArray(), QJsonArray());
    // The fallback "absent" tells a missing key from an empty string: the key has to be sent even
    // when there are no instructions.
    EXPECT_EQ(sent.value(u"customInstructions").toString(QStringLiteral("absent")), u"");
    // Fields that are not set are left out altogether, not sent as null or as an empty string.
    EXPECT_FALSE(sent.contains(u"appName"));
    EXPECT_FALSE(sent.contains(u"writtenLanguage"));
    EXPECT_EQ(sent.value(u"formatsStructure"), QJsonValue(false));
}

TEST(QuilloraPolisherBody, CarriesTheContextFields)
{
    EXPECT_EQ(QuilloraPolisher::profileKey(QStringLiteral("Verbatim")), u"verbatim");
    EXPECT_EQ(QuilloraPolisher::profileKey(QStringLiteral("Formal")), u"formal");
    // The names are matched with their case: lower-case "verbatim" is not recognised and falls
    // back to "clean", as a name that matches nothing would.
    EXPECT_EQ(QuilloraPolisher::profileKey(QStringLiteral("verbatim")), u"clean");
    EXPECT_EQ(QuilloraPolisher::profileKey(QStringLiteral("Clean")), u"clean");

    PolishContext context = Tests::englishContext();
    context.writtenLanguage = SpokenLanguage(QStringLiteral("en-US"));
    // Set but empty, unlike the field left unset in the plain context; the body must then carry
    // appName as an empty string.
    context.appName = QString();
    context.dictionary = { QStringLiteral("Rhodium"), QStringLiteral("Tarragon") };
    context.formatsStructure = true;
    QJsonObject sent
        = Json::parseObject(QuilloraPolisher::requestBody(QStringLiteral("t"), context));
    // The written language is set but equals the spoken one, so there is nothing to translate and
    // the key is omitted. It appears further down, once de-DE differs from en-US.
    EXPECT_FALSE(sent.contains(u"writtenLanguage"));
    EXPECT_EQ(sent.value(u"appName"), QJsonValue(QString()));
    EXPECT_EQ(sent.value(u"dictionary").toArray(),
              (QJsonArray { QStringLiteral("Rhodium"), QStringLiteral("Tarragon") }));
    EXPECT_EQ(sent.value(u"formatsStructure"), QJsonValue(true));

    context.writtenLanguage = SpokenLanguage(QStringLiteral("de-DE"));
    sent = Json::parseObject(QuilloraPolisher::requestBody(QStringLiteral("t"), context));
    EXPECT_EQ(sent.value(u"writtenLanguage").toString(), u"de-DE");
}

TEST_F(QuilloraPolisherTest, StreamFailuresKeepTheDeltasAlreadyDelivered)
{
    // In the first row the done event has an empty payload, which the parser turns into no frame
    // at all, so the body ends without a completion. Rows without a service error expect
    // PolishTruncated.
    const struct {
        const char *name;
        QByteArray body;
        std::optional<QuilloraAPIError> serviceError;
    } cases[] = {
        { "ends without done", sseEvent("delta", R"({"text":"Hel"})") + sseEvent("done", ""),
          std::nullopt },
        { "error event",
          sseEvent("delta", R"({"text":"Hel"})")
              + sseEvent("error", R"({"code":"busy","message":"Later."})"),
          QuilloraAPIError(QStringLiteral("busy"), QStringLiteral("Later.")) },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        rig.service.replace("POST", polishPath,
                            ScriptedReply::chunked(200, { row.body }, "text/event-stream"));
        auto result = polish();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
        // The piece that came before the failure has to be delivered whichever way the stream
        // fails.
        EXPECT_EQ(joined(result), u"Hel");
        if (row.serviceError) {
            const auto *error = result.errorAs<QuilloraAPIError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(*error, *row.serviceError);
        } else {
            EXPECT_NE(result.errorAs<PolishTruncated>(), nullptr);
        }
    }
}

TEST_F(QuilloraPolisherTest, ConnectionLostMidStreamFailsAfterTheWordsSoFar)
{
    auto reply = ScriptedReply::chunked(200, { sseEvent("delta", R"({"text":"Hel"})") },
                                        "text/event-stream");
    reply.truncate = true;
    rig.service.replace("POST", polishPath, reply);
    auto result = polish();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
    EXPECT_EQ(joined(result), u"Hel");
    // Qt reports a connection closed inside a chunked body as a transport error on most runs, but
    // now and then as a body that simply ended (seen under load): then the missing completion
    // event makes it a truncated stream. Either way the words so far came out and the polish
    // failed, which is what the caller's fallback needs.
    EXPECT_TRUE(result.errorAs<NetworkError>() != nullptr
                || result.errorAs<PolishTruncated>() != nullptr)
        << (result.failed() ? describe(result.error()).toStdString() : "no error");
}

TEST_F(QuilloraPolisherTest, AnEndlessLineFailsTheStreamAndClosesTheExchange)
{
    ScriptedReply reply;
    // An open reply has no body of its own and no end: the test writes the stream itself and
    // decides what arrives when.
    reply.open = true;
    reply.headers.append(std::pair<QByteArray, QByteArray>("content-type", "text/event-stream"));
    rig.service.replace("POST", polishPath, reply);
    auto result = polish();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return rig.service.hasOpenStream(); }));
    // Starts a data line and leaves it without a line break, so everything written afterwards
    // belongs to that same line.
    rig.service.streamWrite(sseEvent("delta", R"({"text":"Hel"})") + "data: ");
    const QByteArray piece(64 * 1024, 'x');
    // The loop goes on while the bytes sent are at most the limit, so the last piece carries the
    // line beyond it. It stops early if the client has already given up, as further writes would
    // serve no purpose.
    for (qsizetype sent = 0; sent <= Http::LineSplitter::defaultMaxLineLength && !result.ended();
         sent += piece.size()) {
        rig.service.streamWrite(piece);
        // Events are processed between the writes so that the client takes in the pieces as they
        // come and can fail partway through.
        Tests::processPendingEvents(1);
    }
    ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
    EXPECT_EQ(joined(result), u"Hel");
    EXPECT_NE(result.errorAs<Http::LineTooLongError>(), nullptr);
    // Failing the stream is not enough: the client must also drop the connection, because this
    // server would never end the reply.
    EXPECT_TRUE(Tests::processEventsUntil([&] { return rig.service.streamClosedByClient(); }));
}

// A host that keeps sending a little now and then never trips the idle time-out; the reply's
// deadline on the session's clock ends it.
TEST_F(QuilloraPolisherTest, AStreamThatTricklesForeverEndsAtItsDeadline)
{
    ScriptedReply reply;
    reply.open = true;
    reply.headers.append(std::pair<QByteArray, QByteArray>("content-type", "text/event-stream"));
    rig.service.replace("POST", polishPath, reply);
    auto result = polish();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return rig.service.hasOpenStream(); }));
    rig.service.streamWrite(sseEvent("delta", R"({"text":"Hel"})"));
    // The first piece has to arrive before the clock moves; this proves that the exchange is
    // running and gives the text that must survive the time-out.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !result.items().empty(); }));
    const double limit
        = std::chrono::duration<double>(Internal::PolishExchange::replyLimit).count();
    // Moves the clock in steps of 10 seconds while the total stays below the limit. With a limit
    // of 60, for example, it would make five steps and stop at 50; the single step after the loop
    // then reaches 60.
    for (double elapsed = 0; elapsed + 10 < limit; elapsed += 10) {
        rig.service.streamWrite(": keep-alive\n");
        // Delivers the keep-alive before the clock moves on, so the stream is seen to be active at
        // each step.
        Tests::processPendingEvents();
        rig.clock->advance(10);
    }
    Tests::processPendingEvents();
    // Checked just short of the deadline: a stream that ended already here would mean that the
    // time is cut too early.
    EXPECT_FALSE(result.ended());
    rig.clock->advance(10);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
    EXPECT_EQ(joined(result), u"Hel");
    const auto *error = result.errorAs<NetworkError>();
    ASSERT_NE(error, nullptr);
    // The deadline is reported with Qt's own time-out code, so callers can handle it like other
    // network time-outs.
    EXPECT_EQ(error->code(), QNetworkReply::TimeoutError);
}

TEST_F(QuilloraPolisherTest, RefusedStatusesBecomeErrors)
{
    // A 204 is a success status but brings no stream, so it becomes a PolishError. The 503 has a
    // readable error body whose fields are kept, with the status added. The 502 carries HTML, so
    // only its status is left to build the error from.
    const struct {
        int status;
        QByteArray body;
        std::optional<QuilloraAPIError> serviceError;
    } cases[] = {
        { 204, "", std::nullopt },
        { 503, R"({"error":{"code":"unavailable","message":"Down.","requestId":"q"}})",
          QuilloraAPIError(QStringLiteral("unavailable"), QStringLiteral("Down."), 503,
                           QStringLiteral("q")) },
        { 502, "<html>", QuilloraAPIError::httpStatus(502) },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.status);
        rig.service.replace("POST", polishPath, ScriptedReply::json(row.status, row.body));
        auto result = polish();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
        if (row.serviceError) {
            const auto *error = result.errorAs<QuilloraAPIError>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(*error, *row.serviceError);
        } else {
            const auto *error = result.errorAs<PolishError>();
            ASSERT_NE(error, nullptr);
            // The number can be fixed here because 204 is the only row without a service error.
            EXPECT_EQ(*error, PolishError::httpStatus(204));
        }
    }
}

TEST_F(QuilloraPolisherTest, A401IsRetriedOnceAfterARefresh)
{
    Tests::checkRefreshRetry(
        polishPath,
        ScriptedReply::chunked(200,
                               { sseEvent("delta", R"({"text":"ok"})") + sseEvent("done", "{}") },
                               "text/event-stream"),
        [](Tests::SessionRig &rig) {
            // The parameter hides the fixture's rig, so a polisher of its own is built on the rig
            // passed in; polish() would use the fixture's session instead.
            QuilloraPolisher polisher(rig.session.get(), rig.service.baseURL(), &rig.network);
            StreamCollector<QString> result(
                polisher.polish(QStringLiteral("um hello"), Tests::englishContext()));
            EXPECT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
            // The helper judges the outcome that is returned, so a failed run is passed on to it
            // and the text is compared only when the polish succeeded.
            if (!result.failed()) {
                EXPECT_EQ(joined(result), u"ok");
            }
            return Tests::RequestOutcome::of(result);
        });
}

TEST_F(QuilloraPolisherTest, NotSignedInSendsNothing)
{
    rig.session->forgetTokens();
    // The call itself returns normally without tokens; the error comes out of the stream, like
    // other failures.
    auto result = polish();
    const auto *error = waitForError<QuilloraAPIError>(result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, QuilloraAPIError::unauthenticated());
    // Shows that the missing sign-in is noticed before anything is sent, not learned from a
    // refusal by the server.
    EXPECT_EQ(rig.service.count(polishPath), 0);
}

TEST_F(QuilloraPolisherTest, ConsumerThatStopsReadingClosesTheExchange)
{
    ScriptedReply open;
    open.open = true;
    open.headers.append(std::pair<QByteArray, QByteArray>("content-type", "text/event-stream"));
    rig.service.replace("POST", polishPath, open);
    // The collector stops after one piece, while the server keeps its reply open and never sends
    // done.
    auto result = polish(1);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return rig.service.hasOpenStream(); }));
    rig.service.streamWrite(sseEvent("delta", R"({"text":"first"})"));
    // The server has not finished, so the end seen here comes from the consumer. The closed
    // connection checked below must follow from that alone.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return result.ended(); }));
    EXPECT_EQ(joined(result), u"first");
    ASSERT_TRUE(Tests::processEventsUntil([&] { return rig.service.streamClosedByClient(); }));
}

TEST_F(QuilloraPolisherTest, ConcurrentPolishesEachStreamToTheirOwnConsumer)
{
    ScriptedReply open;
    open.open = true;
    rig.service.replace("POST", polishPath, open);
    auto first = polish();
    // The first request must have taken the open reply before the script is replaced, or it could
    // be answered with the text meant for the second.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return rig.service.hasOpenStream(); }));
    rig.service.replace(
        "POST", polishPath,
        ScriptedReply::chunked(200,
                               { sseEvent("delta", R"({"text":"two"})") + sseEvent("done", "{}") },
                               "text/event-stream"));
    auto second = polish();
    // The second polish finishes while the first is still waiting, so neither blocks the other.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return second.ended(); }));
    // Goes to the connection still open from the first polish. The two texts differ, so a piece
    // delivered to the wrong consumer would show.
    rig.service.streamWrite(sseEvent("delta", R"({"text":"one"})") + sseEvent("done", "{}"));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return first.ended(); }));
    EXPECT_EQ(joined(first), u"one");
    EXPECT_EQ(joined(second), u"two");
    EXPECT_FALSE(first.failed());
    EXPECT_FALSE(second.failed());
}

} // namespace
