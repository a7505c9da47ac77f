/*
 * Plays an HTTP server on the loopback address that gives a test the replies it scripted and
 * records what was asked. Arriving bytes gather in a buffer per connection; onReadyRead cuts
 * complete requests out of it and records them, answer picks the reply by method and path, and
 * send writes it whole, in timed chunks, or as a stream the test feeds by hand. A held reply waits
 * until the test calls release. Everything runs on signals and timers, so the thread's event loop
 * must turn for a request to be served.
 */
#include "FakeHttpServer.h"

#include <QtCore/QTimer>

namespace Quillora::Tests {

ScriptedReply ScriptedReply::json(int status, const QByteArray &body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
    reply.body = body;
    return reply;
}

// The pieces go in chunks and body stays empty. With an empty list, send takes the plain route and
// announces a content length of 0.
ScriptedReply ScriptedReply::chunked(int status, QList<QByteArray> chunks, QByteArray contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers.append(std::pair<QByteArray, QByteArray>("content-type", contentType));
    reply.chunks = std::move(chunks);
    return reply;
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The entry must exist before the first bytes are handled, since onReadyRead ignores a
            // socket it finds no entry for.
            m_connections[socket] = {};
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (m_stream == socket)
                    m_streamClosedByClient = true;
                m_connections.erase(socket);
                socket->deleteLater();
            });
        }
    });
    // Port 0 lets the system pick a free port; baseURL reads the one it got.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer()
{
    // The sockets die with the listening server, after this object's members: stop their
    // signals from reaching us first.
    for (auto &entry : m_connections)
        QObject::disconnect(entry.first, nullptr, this, nullptr);
    m_server.close();
}

QUrl FakeHttpServer::baseURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

QUrl FakeHttpServer::url(const QString &path) const
{
    QUrl url = baseURL();
    url.setPath(path);
    return url;
}

void FakeHttpServer::enqueue(const QByteArray &method, const QString &path, ScriptedReply reply)
{
    m_replies[method + ' ' + path.toUtf8()].push_back(std::move(reply));
}

// Drops what is still queued for this key. A responder set for the same key still goes first.
void FakeHttpServer::replace(const QByteArray &method, const QString &path, ScriptedReply reply)
{
    auto &queue = m_replies[method + ' ' + path.toUtf8()];
    queue.clear();
    queue.push_back(std::move(reply));
}

void FakeHttpServer::respond(const QByteArray &method, const QString &path, Responder responder)
{
    m_responders.insert(method + ' ' + path.toUtf8(), std::move(responder));
}

int FakeHttpServer::count(const QString &path) const
{
    return int(requestsTo(path).size());
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const auto &request : m_requests) {
        if (request.path() == path)
            found.append(request);
    }
    return found;
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Only the first pass reads the socket. Later passes cut further requests from what is already
    // buffered, so several arriving together are answered in order.
    for (bool fresh = true;; fresh = false) {
        // Answering may close the connection (a dropped reply), which forgets it: look it up anew.
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        QByteArray &buffer = it->second.buffer;
        if (fresh)
            buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Names are stored in lower case, so the length lookup below works however the client
            // spells it. A line without a name before its colon is skipped.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // With the blank line found at 100 and a length of 20, 124 bytes are needed. Until then
        // the buffer stays untouched and the next readyRead parses it from the start.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        // Recorded before it is answered, so a request whose reply is held or dropped counts too.
        m_requests.append(request);
        answer(socket, request);
    }
}

void FakeHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const QByteArray key = request.method + ' ' + request.path().toUtf8();
    auto &queue = m_replies[key];
    ScriptedReply reply;
    // A responder wins over the queue and leaves it unchanged.
    if (const auto responder = m_responders.constFind(key); responder != m_responders.cend()) {
        reply = (*responder)(request);
    } else if (queue.empty()) {
        reply.status = 404;
        reply.body = "not scripted";
    } else {
        reply = queue.front();
        // The last reply stays queued and answers every further request: with A and B queued,
        // three requests get A, B, B.
        if (queue.size() > 1)
            queue.pop_front();
    }
    if (reply.held) {
        m_held.emplace_back(QPointer<QTcpSocket>(socket), reply);
        return;
    }
    send(socket, reply);
}

void FakeHttpServer::release()
{
    // The list is emptied before sending, so a reply held meanwhile waits for the next release.
    auto held = std::exchange(m_held, {});
    for (auto &[socket, reply] : held) {
        if (socket)
            send(socket, reply);
    }
}

QByteArray FakeHttpServer::head(const ScriptedReply &reply, bool chunked)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto &[name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    if (chunked)
        text += "transfer-encoding: chunked\r\n";
    else
        text += "content-length: " + QByteArray::number(reply.body.size()) + "\r\n";
    text += "\r\n";
    return text;
}

// The size is in hexadecimal: 26 bytes go out as "1a", a line end, the bytes and a line end. Empty
// input gives size 0, which ends the whole body.
static QByteArray chunk(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

void FakeHttpServer::send(QTcpSocket *socket, const ScriptedReply &reply)
{
    if (reply.drop) {
        socket->abort();
        return;
    }
    // Only the head goes out here; the body comes from streamWrite and streamEnd, which act on the
    // latest stream opened.
    if (reply.open) {
        socket->write(head(reply, true));
        socket->flush();
        m_stream = socket;
        m_streamClosedByClient = false;
        return;
    }
    // A truncated reply never goes this way, even without chunks: its head promises a chunked body
    // that then breaks off.
    if (reply.chunks.isEmpty() && !reply.truncate) {
        socket->write(head(reply, false) + reply.body);
        socket->flush();
        return;
    }
    socket->write(head(reply, true));
    socket->flush();
    // Each piece one event-loop turn apart so the client sees them arrive separately. The pending
    // pieces live in the timer's callback, which dies with the socket: a client that closes early
    // leaves nothing behind.
    auto writer
        = std::make_shared<ChunkWriter>(socket, reply.chunks, reply.truncate, m_liveChunkWriters);
    writeNextChunk(std::move(writer));
}

void FakeHttpServer::writeNextChunk(std::shared_ptr<ChunkWriter> writer)
{
    QTcpSocket *socket = writer->socket.data();
    if (!socket)
        return;
    if (writer->pieces.isEmpty()) {
        // Closing without the zero chunk leaves the body incomplete for the client.
        if (writer->truncate)
            socket->disconnectFromHost();
        else
            socket->write("0\r\n\r\n");
        socket->flush();
        return;
    }
    socket->write(chunk(writer->pieces.takeFirst()));
    socket->flush();
    QTimer::singleShot(1, socket, [writer] { writeNextChunk(writer); });
}

void FakeHttpServer::streamWrite(const QByteArray &bytes)
{
    if (m_stream) {
        m_stream->write(chunk(bytes));
        m_stream->flush();
    }
}

void FakeHttpServer::streamEnd()
{
    if (m_stream) {
        m_stream->write("0\r\n\r\n");
        m_stream->flush();
    }
}

void FakeHttpServer::streamDrop()
{
    if (m_stream)
        m_stream->abort();
}

// The data must be a single line, because the "data: " prefix is written just once.
QByteArray sseEvent(const QByteArray &name, const QByteArray &data)
{
    return "event: " + name + "\ndata: " + data + "\n\n";
}

} // namespace Quillora::Tests

#include "moc_FakeHttpServer.cpp"
