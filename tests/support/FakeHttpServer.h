#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) standing in for the service, the Ollama
// server and the Anthropic API in tests. Replies are scripted per method and path; every request
// is recorded with its method, target, headers and body.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace Quillora::Tests {

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;

    QString path() const { return QUrl(QString::fromUtf8(target)).path(); }
    QUrlQuery query() const { return QUrlQuery(QUrl(QString::fromUtf8(target)).query()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct ScriptedReply {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Sent as one body with Content-Length, unless `chunks` is set: then each piece is written as
    // its own HTTP chunk, one event-loop turn apart.
    QByteArray body;
    QList<QByteArray> chunks;
    // Held until release() (the test decides when the reply goes out).
    bool held = false;
    // Closes the connection without answering.
    bool drop = false;
    // Streams: sends the head and then only what the test writes with streamWrite()/streamEnd().
    bool open = false;
    // Chunked body cut off: the pieces go out, then the connection closes without the last chunk.
    bool truncate = false;

    static ScriptedReply json(int status, const QByteArray &body);
    static ScriptedReply chunked(int status, QList<QByteArray> chunks, QByteArray contentType);
};

class FakeHttpServer final : public QObject {
    Q_OBJECT

public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    QUrl baseURL() const; // http://127.0.0.1:<port>
    QUrl url(const QString &path) const;

    // Replies for method + path are used in order; the last one stays for later requests.
    void enqueue(const QByteArray &method, const QString &path, ScriptedReply reply);
    // Drops whatever was scripted for method + path and scripts `reply` alone.
    void replace(const QByteArray &method, const QString &path, ScriptedReply reply);
    // Answers method + path by what each request carries (a service with state of its own); it
    // goes before anything scripted there.
    using Responder = std::function<ScriptedReply(const RecordedRequest &)>;
    void respond(const QByteArray &method, const QString &path, Responder responder);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int count(const QString &path) const;
    QList<RecordedRequest> requestsTo(const QString &path) const;

    // Held replies waiting for release().
    int heldCount() const { return int(m_held.size()); }
    void release();

    // The open streaming reply (the latest `open` one).
    bool hasOpenStream() const { return !m_stream.isNull(); }
    void streamWrite(const QByteArray &bytes);
    void streamEnd();
    void streamDrop();
    // True once the client closed the connection of the open stream.
    bool streamClosedByClient() const { return m_streamClosedByClient; }

    // Chunked replies still being written (each holds its remaining pieces).
    int liveChunkWriters() const { return *m_liveChunkWriters; }

private:
    struct Connection {
        QByteArray buffer;
    };
    // Counts itself in the server's tally for as long as it lives.
    class WriterToken {
    public:
        explicit WriterToken(std::shared_ptr<int> tally)
            : m_tally(std::move(tally))
        {
            ++*m_tally;
        }
        WriterToken(const WriterToken &) = delete;
        WriterToken &operator=(const WriterToken &) = delete;
        ~WriterToken() { --*m_tally; }

    private:
        std::shared_ptr<int> m_tally;
    };
    struct ChunkWriter {
        ChunkWriter(QTcpSocket *socket, QList<QByteArray> pieces, bool truncate,
                    std::shared_ptr<int> tally)
            : socket(socket)
            , pieces(std::move(pieces))
            , truncate(truncate)
            , token(std::move(tally))
        {
        }
        QPointer<QTcpSocket> socket;
        QList<QByteArray> pieces;
        bool truncate = false;
        WriterToken token;
    };
    static void writeNextChunk(std::shared_ptr<ChunkWriter> writer);
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    void send(QTcpSocket *socket, const ScriptedReply &reply);
    static QByteArray head(const ScriptedReply &reply, bool chunked);

    QTcpServer m_server;
    std::map<QTcpSocket *, Connection> m_connections;
    QHash<QByteArray, std::deque<ScriptedReply>> m_replies;
    QHash<QByteArray, Responder> m_responders;
    QList<RecordedRequest> m_requests;
    std::deque<std::pair<QPointer<QTcpSocket>, ScriptedReply>> m_held;
    QPointer<QTcpSocket> m_stream;
    bool m_streamClosedByClient = false;
    std::shared_ptr<int> m_liveChunkWriters = std::make_shared<int>(0);
};

// One server-sent event: "event: <name>\ndata: <data>\n\n".
QByteArray sseEvent(const QByteArray &name, const QByteArray &data);

} // namespace Quillora::Tests
