/*
 * Records one dictation in m_pcm while sending it in pieces over a socket, and turns the result
 * into a stream of transcript updates. startSession() starts consume(), which runs beside the
 * other calls, forwards partials and settles a shared Consumer with the socket's outcome.
 * endSession() waits for that outcome through socketOutcome() and either reports it or uploads the
 * recording. m_continuation holds the stream until endSession() or abandonSession() takes it, and
 * coroutines that may outlive the object check a Lifetime watch before touching members again.
 */
#include "QuilloraTranscriber.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Base/Uuid.h"
#include "Service/HttpExchange.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"
#include "Audio/WavFile.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <coroutine>

namespace Quillora {

TranscribeError::TranscribeError(Kind kind, int status)
    : Error(QStringLiteral("The operation couldn’t be completed."))
    , m_kind(kind)
    , m_status(status)
{
}

// The socket consumer of one dictation; its outcome is awaited at most once, by endSession().
struct QuilloraTranscriber::Consumer {
    std::optional<SocketOutcome> outcome;
    std::coroutine_handle<> waiter;

    // The outcome is stored before the waiter resumes, because await_resume() reads it at once.
    // Clearing the handle first means it is resumed only once.
    void settle(SocketOutcome result)
    {
        outcome = std::move(result);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }

    struct Awaiter {
        // Shared ownership keeps the outcome readable after abandonSocket() has reset m_consumer
        // during the wait.
        std::shared_ptr<Consumer> consumer;
        bool await_ready() const noexcept { return consumer->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { consumer->waiter = handle; }
        SocketOutcome await_resume() const { return *consumer->outcome; }
    };
};

QuilloraTranscriber::QuilloraTranscriber(QuilloraSession *session, QUrl baseURL,
                                         std::optional<QString> language,
                                         QNetworkAccessManager *network,
                                         SocketFactory socketFactory, std::shared_ptr<Clock> clock,
                                         QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_baseURL(std::move(baseURL))
    , m_language(std::move(language))
    , m_network(network)
    , m_socketFactory(std::move(socketFactory))
    , m_clock(std::move(clock))
{
}

QuilloraTranscriber::~QuilloraTranscriber()
{
    // First: cancelling the socket below may resume suspended operations at once, and they must
    // see that this object is going.
    m_lifetime.end();
    if (m_socket)
        m_socket->cancel();
    // Still set only if neither endSession() nor abandonSession() took the stream, so its reader
    // has not been told of an end.
    if (m_continuation)
        m_continuation->finish();
}

QCoro::Task<AsyncStream<TranscriptUpdate>> QuilloraTranscriber::startSession()
{
    m_pcm.clear();
    m_outbound.clear();
    m_settled.reset();
    AsyncStream<TranscriptUpdate> updates;
    m_continuation = updates;
    if (m_socketFactory) {
        m_socket = m_socketFactory();
        m_socketUsable = m_socket != nullptr;
        if (m_socket) {
            // Set before consume() is called: the coroutine runs at once up to its first
            // suspension and compares its consumer with m_consumer.
            m_consumer = std::make_shared<Consumer>();
            consume(this, m_lifetime.watch(), m_socket, m_consumer);
        }
    }
    co_return updates;
}

// Static, with its arguments held by value, because it can outlive the transcriber; self is used
// only after alive has been checked.
QCoro::Task<> QuilloraTranscriber::consume(QuilloraTranscriber *self, Lifetime::Watch alive,
                                           std::shared_ptr<TranscriptionSocket> socket,
                                           std::shared_ptr<Consumer> consumer)
{
    auto finishWith = [&](SocketOutcome outcome) {
        // A consumer that was released (the socket abandoned) no longer decides anything.
        if (alive && self->m_consumer == consumer)
            self->m_settled = outcome;
        // Settled even when the transcriber no longer listens: socketOutcome() may be suspended on
        // this consumer and would otherwise never resume.
        consumer->settle(std::move(outcome));
    };
    auto frames = socket->start();
    try {
        for (;;) {
            auto next = frames.next(); // named: co_await temporaries (Base/Coroutines.h)
            auto frame = co_await next;
            if (!frame)
                break;
            switch (frame->kind) {
            case TranscriptionSocketFrame::Kind::partial:
                // Once endSession() has taken m_continuation, late partials are dropped and only
                // the outcome counts.
                if (!frame->text.isEmpty() && alive && self->m_consumer == consumer
                    && self->m_continuation)
                    self->m_continuation->yield(TranscriptUpdate(frame->text, false));
                break;
            case TranscriptionSocketFrame::Kind::ready:
                break;
            case TranscriptionSocketFrame::Kind::final:
                finishWith({ SocketOutcome::Kind::transcript, frame->text, {}, {} });
                co_return;
            case TranscriptionSocketFrame::Kind::failed:
                finishWith({ SocketOutcome::Kind::refused, {}, frame->code, frame->message });
                co_return;
            }
        }
    } catch (...) {
        // A broken socket only means the recording is uploaded instead.
    }
    finishWith({ SocketOutcome::Kind::unusable, {}, {}, {} });
}

QCoro::Task<> QuilloraTranscriber::send(QByteArray audio)
{
    // Kept whatever the socket does, so that an upload has the whole recording.
    m_pcm.append(audio);
    if (!m_socketUsable || !m_socket)
        co_return;
    m_outbound.append(audio);
    // Small chunks are gathered up to 6400 bytes, 0.2 seconds of audio. Chunks of 3000, 3000 and
    // 1000 bytes leave as one piece of 7000.
    if (m_outbound.size() < socketPieceBytes)
        co_return;
    // Emptied before the await, so that audio arriving during the send starts a new piece.
    QByteArray piece = std::exchange(m_outbound, {});
    auto socket = m_socket;
    try {
        co_await socket->send(std::move(piece));
    } catch (...) {
        m_socketUsable = false;
    }
}

QCoro::Task<> QuilloraTranscriber::endSession()
{
    if (!m_continuation)
        co_return;
    // Taking the stream out makes a later endSession() or abandonSession() return at once.
    const AsyncStream<TranscriptUpdate> updates = *std::exchange(m_continuation, std::nullopt);

    // Up to and including 3200 bytes, 0.1 seconds of audio, the stream ends without an update or
    // an upload.
    if (m_pcm.size() <= tooShortBytes) {
        abandonSocket();
        updates.finish();
        m_pcm.clear();
        co_return;
    }

    const Lifetime::Watch alive = m_lifetime.watch();
    const SocketOutcome outcome = co_await socketOutcome();
    if (!alive) {
        // Dropped while waiting for the socket: nobody is left to upload for.
        updates.finish();
        co_return;
    }
    switch (outcome.kind) {
    case SocketOutcome::Kind::transcript:
        if (!outcome.text.isEmpty())
            updates.yield(TranscriptUpdate(outcome.text, true));
        updates.finish();
        break;
    // A refusal is the service's answer and goes to the reader as an error; the recording is not
    // uploaded after it.
    case SocketOutcome::Kind::refused:
        updates.finishWith(QuilloraAPIError(outcome.code, outcome.message));
        break;
    case SocketOutcome::Kind::unusable:
        try {
            const QString text = co_await upload(WavFile::encode(m_pcm, 16000, 1));
            if (!text.isEmpty())
                updates.yield(TranscriptUpdate(text, true));
            updates.finish();
        } catch (...) {
            updates.finish(std::current_exception());
        }
        break;
    }
    // The upload may have outlasted the transcriber, and m_pcm with it.
    if (alive)
        m_pcm.clear();
}

QCoro::Task<SocketOutcome> QuilloraTranscriber::socketOutcome()
{
    const SocketOutcome unusable;
    if (!m_socketUsable || !m_socket || !m_consumer) {
        abandonSocket();
        co_return unusable;
    }
    // The socket answered before the user stopped, so there is nothing to finish or wait for. The
    // copy is needed because abandonSocket() resets m_settled.
    if (m_settled) {
        const SocketOutcome settled = *m_settled;
        abandonSocket();
        co_return settled;
    }
    auto socket = m_socket;
    auto consumer = m_consumer;
    const Lifetime::Watch alive = m_lifetime.watch();
    if (!m_outbound.isEmpty()) {
        QByteArray rest = std::exchange(m_outbound, {});
        bool sent = true;
        try {
            co_await socket->send(std::move(rest));
        } catch (...) {
            sent = false;
        }
        if (!alive)
            co_return unusable;
        if (!sent) {
            m_socketUsable = false;
            abandonSocket();
            co_return unusable;
        }
    }
    // Read again because the flag can change while the send above is suspended.
    if (!m_socketUsable) {
        abandonSocket();
        co_return unusable;
    }
    bool ended = true;
    try {
        co_await socket->finish();
    } catch (...) {
        ended = false;
    }
    if (!alive)
        co_return unusable;
    if (!ended) {
        abandonSocket();
        co_return unusable;
    }
    // The timer dies with this transcriber; abandoning cancels the socket, which ends its frames
    // and so makes the consumer settle as unusable.
    ClockTimer timer = m_clock->schedule(std::chrono::duration<double>(socketAnswerWait).count(),
                                         this, [this] { abandonSocket(); });
    // If the answer came in during finish(), the consumer already holds it and this await does not
    // suspend.
    Consumer::Awaiter awaiter { consumer };
    const SocketOutcome result = co_await awaiter;
    timer.cancel();
    if (alive)
        abandonSocket();
    co_return result;
}

void QuilloraTranscriber::abandonSocket()
{
    m_socketUsable = false;
    m_settled.reset();
    // Taken out of the member before cancel(), which may resume socketOutcome() at once; its own
    // call to this method then finds no socket to cancel a second time.
    if (auto socket = std::exchange(m_socket, nullptr))
        socket->cancel();
    m_consumer.reset();
    m_outbound.clear();
}

// Ends the stream without an error and without waiting for the socket or uploading.
QCoro::Task<> QuilloraTranscriber::abandonSession()
{
    if (!m_continuation)
        co_return;
    const AsyncStream<TranscriptUpdate> updates = *std::exchange(m_continuation, std::nullopt);
    abandonSocket();
    m_pcm.clear();
    updates.finish();
}

QuilloraTranscriber::Upload QuilloraTranscriber::makeUpload(const QByteArray &wav) const
{
    QUrl url = Http::appendingPath(m_baseURL, QStringLiteral("v1/transcribe"));
    QUrlQuery query(url);
    if (m_language && !m_language->isEmpty())
        query.addQueryItem(QStringLiteral("language"), *m_language);
    // Length of the audio without the WAV header: 80000 bytes give "2.50". The maximum keeps input
    // shorter than a header at zero, and the item is then left out.
    const double seconds = double(std::max<qsizetype>(0, wav.size() - WavFile::headerBytes))
        / double(bytesPerSecond);
    if (seconds > 0)
        query.addQueryItem(QStringLiteral("seconds"), QString::asprintf("%.2f", seconds));
    url.setQuery(query);

    Upload upload { Http::makeRequest(url, uploadIdleTimeout),
                    std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType) };
    const QByteArray boundary = "quillora." + uuidText(QUuid::createUuid()).toLatin1();
    upload.body->setBoundary(boundary);
    // Set here, unquoted, so the access manager keeps it rather than writing its own.
    upload.request.setRawHeader("content-type", "multipart/form-data; boundary=" + boundary);
    QHttpPart file;
    file.setRawHeader("Content-Disposition", R"(form-data; name="file"; filename="dictation.wav")");
    file.setRawHeader("Content-Type", "audio/wav");
    file.setBody(wav);
    upload.body->append(file);
    return upload;
}

QCoro::Task<QString> QuilloraTranscriber::upload(QByteArray wavFile)
{
    // Everything the upload needs is copied out first: the transcriber may be dropped while the
    // request is out.
    QPointer<QuilloraSession> session = m_session;
    QPointer<QNetworkAccessManager> network = m_network;
    const Lifetime::Watch alive = m_lifetime.watch();
    const std::shared_ptr<Clock> clock = m_clock;
    bool retryAllowed = true;
    for (;;) {
        // Checked on each round, also after the awaits of a retry, because makeUpload() reads
        // members. The rest of the round works on the local copies.
        if (!alive)
            throw CancelledError();
        if (!session || !network)
            throw QuilloraAPIError::unauthenticated();
        Upload outgoing = makeUpload(wavFile);
        QNetworkRequest request = co_await session->authorized(outgoing.request);
        if (!network)
            throw QuilloraAPIError::unauthenticated();
        Http::ReplyPtr reply(network->post(request, outgoing.body.get()));
        // The body is read while the request goes out: it lives as long as the reply.
        outgoing.body.release()->setParent(reply.get());
        const Http::ReplyDeadline deadline(reply.get(), *clock, uploadLimit);
        const QByteArray data = co_await Http::readAll(reply.get(), uploadReplyCeiling);
        const auto status = Http::statusOf(reply.get());
        if (!status)
            throw TranscribeError(TranscribeError::Kind::notAnHTTPResponse);
        // Only the first 401 renews the token and sends the request again, with a new body. A
        // second one is treated as a failure below.
        if (*status == 401 && retryAllowed) {
            if (!session)
                throw QuilloraAPIError::unauthenticated();
            co_await session->refreshAfterRejection();
            retryAllowed = false;
            continue;
        }
        if (*status == 200)
            co_return text(data);
        // Any status other than 200 ends here; one that throwIfFailed() lets pass still becomes an
        // httpStatus error.
        QuilloraSession::throwIfFailed(data, status);
        throw TranscribeError(TranscribeError::Kind::httpStatus, *status);
    }
}

QString QuilloraTranscriber::text(const QByteArray &body)
{
    const QJsonValue value = Json::parseValue(body);
    if (value.isObject()) {
        const QJsonValue text = value.toObject().value(u"text");
        // An empty string is a valid result: endSession() then ends the stream without a final
        // update.
        if (text.isString())
            return Text::trimWhitespaceAndNewlines(text.toString());
    }
    throw TranscribeError(TranscribeError::Kind::malformedResponse);
}

} // namespace Quillora

#include "moc_QuilloraTranscriber.cpp"
