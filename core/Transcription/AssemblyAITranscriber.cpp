/*
 * Runs one streaming session at a time over a WebSocket. `startSession` connects, keeps the update
 * stream and starts `receiveLoop`, which feeds turns into it while `send` passes audio out.
 * `endSession` asks the server to terminate and starts a timer in case no answer comes. Every
 * ending goes through `finish`, which closes the stream, and `tearDown`, which drops the
 * connection so that a new session can start.
 */
#include "AssemblyAITranscriber.h"
#include "Base/Later.h"

#include "Base/Json.h"

namespace Quillora {

namespace {
const QString terminateMessage = QStringLiteral("{\"type\":\"Terminate\"}");
}

// The lambda holds its own copy of the key, since it runs at each session start, after the
// constructor's argument may be gone.
AssemblyAITranscriber::AssemblyAITranscriber(const QString &apiKey, QObject *parent)
    : AssemblyAITranscriber(
        std::chrono::seconds(5),
        [apiKey] { return openWebSocket(openingRequest(endpointURL(), apiKey)); }, Clock::system(),
        parent)
{
}

AssemblyAITranscriber::AssemblyAITranscriber(std::chrono::duration<double> terminationTimeout,
                                             Connect connect, std::shared_ptr<Clock> clock,
                                             QObject *parent)
    : QObject(parent)
    , m_terminationTimeout(terminationTimeout)
    , m_connect(std::move(connect))
    , m_clock(std::move(clock))
{
}

AssemblyAITranscriber::~AssemblyAITranscriber()
{
    // Must precede `tearDown`: a coroutine that resumes while the connection closes then finds its
    // watch ended and returns without touching this object.
    m_lifetime.end();
    tearDown();
}

QUrl AssemblyAITranscriber::endpointURL()
{
    return QUrl(
        QStringLiteral("wss://streaming.assemblyai.com/v3/ws?sample_rate=16000&format_turns=true"));
}

QNetworkRequest AssemblyAITranscriber::openingRequest(const QUrl &url, const QString &apiKey)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    request.setRawHeader("Authorization", apiKey.toUtf8());
    return request;
}

QCoro::Task<AsyncStream<TranscriptUpdate>> AssemblyAITranscriber::startSession()
{
    // A non-null connection marks a session in progress. If connecting throws, the member stays
    // null and starting can be tried again.
    if (m_connection)
        throw AssemblyAIError(AssemblyAIError::Kind::sessionAlreadyStarted);
    m_connection = m_connect();
    m_isTerminating = false;
    m_didBegin = false;

    AsyncStream<TranscriptUpdate> updates;
    m_continuation = updates;
    // However the stream ends (here, or the consumer stopped reading) the connection goes.
    updates.onTermination(laterOn(this, &AssemblyAITranscriber::tearDown));
    // Each session gets its own flag, so stopping an old loop cannot stop a newer one.
    m_receiveStopped = std::make_shared<bool>(false);
    receiveLoop(this, m_lifetime.watch(), m_connection, m_receiveStopped);
    co_return updates;
}

QCoro::Task<> AssemblyAITranscriber::receiveLoop(AssemblyAITranscriber *self, Lifetime::Watch alive,
                                                 std::shared_ptr<WebSocketConnection> connection,
                                                 std::shared_ptr<bool> stopped)
{
    for (;;) {
        // Repeated after the wait in both outcomes, because the session or the whole object may
        // have ended meanwhile; `self` must not be used before this check.
        if (*stopped || !alive)
            co_return;
        WebSocketMessage message;
        try {
            message = co_await connection->receive();
        } catch (...) {
            if (*stopped || !alive)
                co_return;
            // After the terminate message a server that had begun may simply close.
            if (self->m_isTerminating && self->m_didBegin)
                self->finish();
            else
                self->finish(std::current_exception());
            break;
        }
        if (*stopped || !alive)
            co_return;
        const auto *text = std::get_if<QString>(&message);
        if (!text)
            continue;
        AssemblyAIMessage decoded;
        try {
            decoded = AssemblyAIMessage::decode(*text);
        } catch (const Json::DecodeError &) {
            // A message that cannot be decoded is skipped and the session goes on.
            continue;
        }
        if (decoded.kind == AssemblyAIMessage::Kind::begin) {
            self->m_didBegin = true;
        } else if (decoded.kind == AssemblyAIMessage::Kind::turn) {
            // The update's flag is true only when the turn is both ended and formatted; an ended
            // but unformatted turn is passed on with false.
            if (self->m_continuation)
                self->m_continuation->yield(
                    TranscriptUpdate(decoded.transcript, decoded.endOfTurn && decoded.formatted));
        } else {
            self->finish();
            break;
        }
    }
    // If a new session has already replaced the flag, this loop leaves that session's connection
    // alone.
    if (alive && self->m_receiveStopped == stopped)
        self->tearDown();
}

QCoro::Task<> AssemblyAITranscriber::send(QByteArray audio)
{
    if (!m_connection || m_isTerminating)
        co_return;
    // The local pointer keeps the connection alive across the wait even if `tearDown` clears the
    // member.
    auto connection = m_connection;
    const Lifetime::Watch alive = m_lifetime.watch();
    try {
        WebSocketMessage message { std::move(audio) };
        co_await connection->send(std::move(message));
    } catch (...) {
        if (alive)
            finish(std::current_exception());
    }
}

QCoro::Task<> AssemblyAITranscriber::endSession()
{
    if (!m_connection || m_isTerminating)
        co_return;
    // Set before the wait so that later `send` and `endSession` calls return at once, and the
    // receive loop can take a close as the expected end.
    m_isTerminating = true;
    auto connection = m_connection;
    const Lifetime::Watch alive = m_lifetime.watch();
    bool sent = true;
    try {
        WebSocketMessage message { terminateMessage };
        co_await connection->send(std::move(message));
    } catch (...) {
        sent = false;
    }
    if (!alive)
        co_return;
    if (sent)
        startTerminationWatchdog();
    else
        finish(); // what was transcribed so far stands
}

void AssemblyAITranscriber::startTerminationWatchdog()
{
    m_terminationWatchdog.cancel();
    // Bound to this object: it never outlives or keeps alive the transcriber.
    m_terminationWatchdog
        = m_clock->schedule(m_terminationTimeout.count(), this, [this] { finish(); });
}

// The stream is taken out of the member before it is finished, so the first call decides the
// outcome and later or nested ones do nothing. An error reported here is not overwritten by the
// plain `finish` in `tearDown`.
void AssemblyAITranscriber::finish(std::exception_ptr error)
{
    if (!m_continuation)
        return;
    const AsyncStream<TranscriptUpdate> updates = *std::exchange(m_continuation, std::nullopt);
    if (error)
        updates.finish(error);
    else
        updates.finish();
}

// Can run repeatedly. The flag is raised before the close so a loop woken by it exits quietly, and
// the member is emptied first so the connection is closed once.
void AssemblyAITranscriber::tearDown()
{
    m_terminationWatchdog.cancel();
    if (m_receiveStopped)
        *m_receiveStopped = true;
    m_receiveStopped.reset();
    finish();
    if (auto connection = std::exchange(m_connection, nullptr))
        connection->close(normalCloseCode);
}

} // namespace Quillora

#include "moc_AssemblyAITranscriber.cpp"
