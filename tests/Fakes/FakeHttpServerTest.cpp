/*
 * Counts the writers the fake server keeps for chunked replies, using a raw loopback socket: the
 * count must fall to zero whether the client drops the connection midway or reads the reply to its
 * end.
 */
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtNetwork/QTcpSocket>

using namespace Quillora::Tests;

// The fakes must not leak or keep working for a client that left: the whole suite also runs
// under LeakSanitizer.
TEST(FakeHttpServer, AChunkedReplyToAClientThatLeftEarlyHoldsNothing)
{
    FakeHttpServer server;
    QList<QByteArray> pieces;
    // So many pieces that the reply is still going out when its first bytes arrive, which leaves a
    // writer to count.
    for (int i = 0; i < 1000; ++i)
        pieces.append("data: " + QByteArray::number(i) + "\n\n");
    server.enqueue("GET", QStringLiteral("/stream"),
                   ScriptedReply::chunked(200, pieces, "text/event-stream"));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(server.baseUrl().port()));
    client.write("GET /stream HTTP/1.1\r\nhost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return client.bytesAvailable() > 0; }));
    EXPECT_EQ(server.liveChunkWriters(), 1);

    // The server learns of the dropped connection only through its own events, so the count is
    // awaited.
    client.abort();
    EXPECT_TRUE(processEventsUntil([&] { return server.liveChunkWriters() == 0; }));
}

TEST(FakeHttpServer, AChunkedReplyThatWentOutWhollyHoldsNothing)
{
    FakeHttpServer server;
    server.enqueue("GET", QStringLiteral("/stream"),
                   ScriptedReply::chunked(200, { "a", "b" }, "text/plain"));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(server.baseUrl().port()));
    client.write("GET /stream HTTP/1.1\r\nhost: 127.0.0.1\r\n\r\n");
    QByteArray received;
    ASSERT_TRUE(processEventsUntil([&] {
        received += client.readAll();
        // A chunk of size zero ends a chunked body; bytes are gathered because it may arrive split
        // across reads.
        return received.endsWith("0\r\n\r\n");
    }));
    EXPECT_EQ(server.liveChunkWriters(), 0);
}
