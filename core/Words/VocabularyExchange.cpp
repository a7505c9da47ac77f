/*
 * Runs one vocabulary exchange as a coroutine: the changes are encoded on a worker, the request is
 * authorised and posted, the reply is read under a size ceiling and a deadline, and its body is
 * decoded on a worker again. A wait can outlast the session or the caller's interest, so both are
 * tested again before the session is next used. Failures leave as exceptions.
 */
#include "Words/VocabularyExchange.h"

#include "Base/Json.h"
#include "Base/Worker.h"
#include "Service/HttpExchange.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The request's body and the reading of the answer run off the window's thread: at ten thousand
// words either is a long stretch. The answer's future carries the reading's failure.
QFuture<QByteArray> encodeRequest(VocabularyWire changes)
{
    return onWorker<QByteArray>([changes = std::move(changes)] {
        return Json::serializeCompact(QJsonObject { { u"changes"_s, changes.toJson() } });
    });
}

QFuture<VocabularyWire> decodeAnswer(QByteArray body)
{
    return onWorker<VocabularyWire>(
        [body = std::move(body)] { return VocabularyWire::fromJson(Json::parseObject(body)); });
}

} // namespace

VocabularyExchange::~VocabularyExchange() = default;

QuilloraVocabularyExchange::QuilloraVocabularyExchange(QuilloraSession *session)
    : m_session(session)
{
}

bool QuilloraVocabularyExchange::isSignedIn() const
{
    return m_session && m_session->isSignedIn();
}

QCoro::Task<VocabularyWire> QuilloraVocabularyExchange::sync(VocabularyWire changes,
                                                             CancelToken cancel)
{
    if (!m_session)
        throw QuilloraAPIError::unauthenticated();
    // A guard in the coroutine's own frame: it turns null if the session is destroyed during a
    // wait, which the raw member would not show. After the first wait no data member of the
    // exchange is read.
    QPointer<QuilloraSession> session(m_session);
    QNetworkRequest request = Http::makeRequest(
        Http::appendingPath(session->baseURL(), u"v1/me/vocabulary/sync"_s), timeLimit);
    request.setRawHeader("content-type", "application/json");
    QFuture<QByteArray> encoding = encodeRequest(std::move(changes));
    const QByteArray body = co_await encoding;
    if (!session || cancel.isCancelled())
        throw CancelledError();

    QNetworkRequest authorized = co_await session->authorized(request);
    if (!session || cancel.isCancelled())
        throw CancelledError();

    // The deadline keeps its own hold on the clock: the session may go while the reply runs.
    const std::shared_ptr<Clock> clock = session->clock();
    Http::ReplyPtr reply(session->network()->post(authorized, body));
    // Declared after the reply, so it is destroyed first, while the reply it was given still
    // exists.
    const Http::ReplyDeadline deadline(reply.get(), *clock, timeLimit);
    QPointer<QNetworkReply> watched(reply.get());
    // Aborting finishes the reply, so a cancel ends the wait below without running on to the
    // deadline.
    const std::size_t hook = cancel.onCancel([watched] {
        if (watched)
            watched->abort();
    });
    QByteArray data;
    try {
        data = co_await Http::readAll(reply.get(), replyCeiling);
    } catch (...) {
        cancel.removeCallback(hook);
        throw;
    }
    cancel.removeCallback(hook);
    // Comes before the decoding, so a reply rejected here is never parsed as a vocabulary.
    QuilloraSession::throwIfFailed(data, Http::statusOf(reply.get()));
    QFuture<VocabularyWire> decoding = decodeAnswer(std::move(data));
    co_return co_await decoding;
}

} // namespace Quillora
