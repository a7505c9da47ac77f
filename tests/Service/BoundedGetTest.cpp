// A GET read over a socket of its own takes the answer as its head frames it (a length, chunks, up
// to the close), skips an interim answer, and fails as a too-large reply, or as no answer, where
// the network manager's readers would.

#include "support/RunTask.h"

#include "Base/Clock.h"
#include "Service/BoundedGet.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Answers one request on 127.0.0.1 with the given bytes, then closes the connection.
class CannedAnswerServer {
public:
    // Listening without a port number lets the system choose a free one, which url() then reads
    // back from the server.
    explicit CannedAnswerServer(QByteArray answer)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, answer] {
            QTcpSocket *client = m_server.nextPendingConnection();
            // The request may arrive in several pieces, so the buffer is shared with the readyRead
            // handler and lives on after this one returns.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(client, &QTcpSocket::readyRead, client,
                             [this, client, request, answer] {
                                 *request += client->readAll();
                                 // A blank line ends the request's head. Answering before it would
                                 // record only part of the request.
                                 if (!request->contains("\r\n\r\n"))
                                     return;
                                 m_request = *request;
                                 client->write(answer);
                                 // Closes only after the pending bytes are written, so the answer
                                 // goes out whole. For an answer without a length, this close is
                                 // what marks the end of the body.
                                 client->disconnectFromHost();
                             });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/api/tags"_s.arg(m_server.serverPort())); }
    // Empty until a complete head has arrived.
    const QByteArray &request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_request;
};

struct BoundedGetCase {
    const char *name;
    QByteArray answer;
    // Together with `tooLarge` this gives three outcomes: a status means an answer, none with the
    // flag set means a too-large reply, and none without it means a plain network failure.
    std::optional<int> status; // none: the exchange fails
    QByteArray body = {};
    bool tooLarge = false;
};

} // namespace

TEST(BoundedGet, TakesTheAnswerAsItsHeadFramesIt)
{
    // Every row is fetched with a ceiling of 8 bytes. A body of 8 passes and 9 fails, however it
    // is framed: chunks of 5 and 4 add up to 9 though each fits alone. Chunks of 3 and 2 join into
    // the 5 bytes of "hello", and a promised length of 7 that ends after 5 is a failure, not a
    // short body.
    const std::vector<BoundedGetCase> cases {
        { "a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello" },
        { "chunks with an extension",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
          "chunked\r\n\r\n3;x=y\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n",
          200, "hello" },
        { "up to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello", 200, "hello" },
        { "an interim answer first",
          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", 404,
          "no" },
        { "no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, "" },
        { "a length at the ceiling", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n12345678", 200,
          "12345678" },
        { "a length above the ceiling",
          "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n123456789",
          std::nullopt,
          {},
          true },
        { "chunks above the ceiling",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
          "chunked\r\n\r\n5\r\n12345\r\n4\r\n6789\r\n0\r\n\r\n",
          std::nullopt,
          {},
          true },
        { "a close above the ceiling", "HTTP/1.1 200 OK\r\n\r\n123456789", std::nullopt, {}, true },
        { "a close before the length", "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nhello",
          std::nullopt },
        { "not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", std::nullopt },
    };
    for (const BoundedGetCase &test : cases) {
        SCOPED_TRACE(test.name);
        CannedAnswerServer server(test.answer);
        try {
            const Http::BoundedReply reply
                = Tests::runTask(Http::boundedGet(server.url(), 8, std::chrono::seconds(30)));
            // Has to be fatal, since the next line dereferences the status. It leaves the whole
            // test, so later rows do not run after it fails.
            ASSERT_TRUE(test.status.has_value()) << "answered " << reply.status;
            EXPECT_EQ(reply.status, *test.status);
            EXPECT_EQ(reply.body, test.body);
            EXPECT_TRUE(server.request().startsWith("GET /api/tags HTTP/1.1\r\n"))
                << server.request().toStdString();
            // The port is part of the Host value because it is not HTTP's default. The line breaks
            // on both sides make the match cover a whole header line.
            const QByteArray host
                = "\r\nHost: 127.0.0.1:" + QByteArray::number(server.url().port()) + "\r\n";
            EXPECT_TRUE(server.request().contains(host));
        } catch (const Http::ReplyTooLargeError &error) {
            // Only rows marked too large may end here; a plain failure that arrived as this error
            // would be caught by the flag.
            EXPECT_TRUE(test.tooLarge) << error.description().toStdString();
            EXPECT_EQ(error.ceiling(), 8);
        } catch (const NetworkError &error) {
            // The two checks together admit just the rows that expect neither a status nor a
            // too-large reply.
            EXPECT_FALSE(test.status.has_value()) << error.description().toStdString();
            EXPECT_FALSE(test.tooLarge) << error.description().toStdString();
        }
    }
}

TEST(BoundedGet, NoServerIsNoAnswer)
{
    // Listens briefly to obtain a port, then closes it so that nobody answers there. The port must
    // be read before close(), as a server that is not listening reports 0.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QUrl url(u"http://127.0.0.1:%1/api/version"_s.arg(closed.serverPort()));
    closed.close();
    EXPECT_THROW(Tests::runTask(Http::boundedGet(url, 1024, std::chrono::seconds(30))),
                 NetworkError);
}

// A caller that wants only a success's body gets any other answer from its head: where a
// redirect leads, and nothing of a body however large.
TEST(BoundedGet, AnAnswerOtherThanASuccessEndsOnItsHead)
{
    // The body is 4096 bytes against a ceiling of 8, so reading it, or judging its announced
    // length, would end in the too-large error instead of a reply.
    CannedAnswerServer server("HTTP/1.1 302 Found\r\nLocation: /elsewhere.json\r\n"
                              "Content-Length: 4096\r\n\r\n"
                              + QByteArray(4096, 'x'));
    Http::BoundedGetOptions options;
    options.bodyOfSuccessOnly = true;
    const Http::BoundedReply reply = Tests::runTask(Http::boundedGet(server.url(), 8, options));
    EXPECT_EQ(reply.status, 302);
    // The location is handed back as it was sent, a relative path that is not resolved against the
    // request's URL.
    EXPECT_EQ(reply.location, "/elsewhere.json");
    EXPECT_TRUE(reply.body.isEmpty());
}

// A peer that takes the request and stays silent is given up once the exchange's deadline has
// passed on its clock, long before the idle time-out.
TEST(BoundedGet, TheDeadlineOnItsClockEndsTheExchange)
{
    // Time on this clock moves only when the test advances it, so the exchange can time out
    // without real waiting.
    auto clock = std::make_shared<ManualClock>();
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        QTcpSocket *client = silent.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, clock] {
            client->readAll();
            // Advancing once the request has arrived puts the time-out in the wait for an answer.
            // Five steps from the start land exactly on the deadline, so reaching it is enough.
            clock->advance(5);
        });
    });
    Http::BoundedGetOptions options;
    // Far longer than the test should take, so a time-out seen here comes from the deadline.
    options.idleTimeout = std::chrono::minutes(10);
    // The deadline is a point on the clock's uptime, not a duration, hence the current uptime plus
    // 5.
    options.deadline.emplace(Http::BoundedGetDeadline { *clock, clock->uptime() + 5 });
    const QUrl url(u"http://127.0.0.1:%1/feed.json"_s.arg(silent.serverPort()));
    // Caught by hand instead of with EXPECT_THROW because the error's code matters too: another
    // network failure must not pass for a time-out.
    try {
        Tests::runTask(Http::boundedGet(url, 1024, options));
        ADD_FAILURE() << "the silent peer was taken as an answer";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.code(), QNetworkReply::TimeoutError) << error.description().toStdString();
    }
}
