/*
 * Polishes a transcript by posting it to the service and passing the streamed reply on as text
 * deltas. polish() creates the stream and its control, starts run() and returns; run() awaits
 * exchange() and turns its outcome into the end of the stream. exchange() authorises and posts the
 * request, renews the tokens once after a 401, then reads event lines until the service reports
 * done or failed. The coroutines are static and take everything by value, so they share nothing
 * with the instance, and concurrent polishes stay apart.
 */
#include "QuilloraPolisher.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Polish/PolishError.h"
#include "Service/HttpExchange.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace Quillora {

QuilloraPolisher::QuilloraPolisher(QuilloraSession *session, QUrl baseURL,
                                   QNetworkAccessManager *network)
    : m_session(session)
    , m_baseURL(std::move(baseURL))
    , m_network(network)
{
}

// The comparison is exact and case-sensitive; any other name, the empty one included, becomes
// "clean".
QString QuilloraPolisher::profileKey(const QString &profileName)
{
    if (profileName == u"Verbatim")
        return QStringLiteral("verbatim");
    if (profileName == u"Formal")
        return QStringLiteral("formal");
    return QStringLiteral("clean");
}

QByteArray QuilloraPolisher::requestBody(const QString &transcript, const PolishContext &context)
{
    QJsonObject body;
    body.insert(QStringLiteral("transcript"), transcript);
    body.insert(QStringLiteral("profile"), profileKey(context.profile.name));
    body.insert(QStringLiteral("language"), context.language.identifier());
    // Left out when nothing is to be translated. Dereferencing writtenLanguage relies on
    // isTranslating() being true only when one is set.
    if (context.isTranslating())
        body.insert(QStringLiteral("writtenLanguage"), context.writtenLanguage->identifier());
    body.insert(QStringLiteral("dictionary"), QJsonArray::fromStringList(context.dictionary));
    body.insert(QStringLiteral("customInstructions"), context.customInstructions);
    if (context.appName)
        body.insert(QStringLiteral("appName"), *context.appName);
    body.insert(QStringLiteral("formatsStructure"), context.formatsStructure);
    return Json::serializeCompact(body);
}

AsyncStream<QString> QuilloraPolisher::polish(const QString &transcript,
                                              const PolishContext &context)
{
    AsyncStream<QString> stream;
    auto control = Internal::PolishExchange::attach(stream);
    if (m_session)
        control->clock = m_session->clock();
    // A missing session is not reported here: exchange() throws for it, and the consumer receives
    // the error through the stream.
    run(m_session, m_baseURL, m_network, requestBody(transcript, context), stream, control);
    return stream;
}

// The one place that finishes the stream, so exchange() only has to return or throw. Deltas handed
// over before an error stay with the consumer.
QCoro::Task<> QuilloraPolisher::run(QPointer<QuilloraSession> session, QUrl baseURL,
                                    QPointer<QNetworkAccessManager> network, QByteArray body,
                                    AsyncStream<QString> stream,
                                    std::shared_ptr<Internal::PolishExchange> control)
{
    try {
        co_await exchange(session, baseURL, network, body, stream, control);
        stream.finish();
    } catch (...) {
        stream.finish(std::current_exception());
    }
}

QCoro::Task<> QuilloraPolisher::exchange(QPointer<QuilloraSession> session, QUrl baseURL,
                                         QPointer<QNetworkAccessManager> network, QByteArray body,
                                         AsyncStream<QString> stream,
                                         std::shared_ptr<Internal::PolishExchange> control)
{
    for (int attempt = 1;; ++attempt) {
        // Checked on every pass, because the stream may have been cancelled while the tokens were
        // being renewed.
        if (control->stopped)
            co_return;
        if (!session || !network)
            throw QuilloraAPIError::unauthenticated();
        QNetworkRequest request
            = Http::makeRequest(Http::appendingPath(baseURL, QStringLiteral("v1/polish")));
        request.setRawHeader("content-type", "application/json");
        request.setRawHeader("accept", "text/event-stream");
        request = co_await session->authorized(request);
        // Waiting for authorisation gives other code time to run, so the stop flag and the network
        // pointer are tested again before the post.
        if (control->stopped || !network)
            co_return;

        Http::ReplyPtr reply(network->post(request, body));
        Http::limitReadAhead(reply.get(), refusalReplyCeiling);
        // Handed over before the first wait on the reply, so that the control knows the reply of
        // the current attempt while the coroutine is suspended.
        control->setReply(reply.get());
        const auto status = co_await Http::waitForStatus(reply.get());
        if (!status)
            throw PolishError::notAnHTTPResponse();
        // Only the first attempt may renew. A second 401 falls through to the general refusal
        // below, so the loop posts at most twice.
        if (*status == 401 && attempt == 1) {
            // The body of the refusal is not needed: drop it and renew the tokens once.
            Http::stop(reply.get());
            if (!session)
                throw QuilloraAPIError::unauthenticated();
            co_await session->refreshAfterRejection();
            continue;
        }
        if (*status != 200) {
            const QByteArray data = co_await Http::readAll(reply.get(), refusalReplyCeiling);
            // The service's own error, read from the body, takes precedence; the bare status is
            // thrown only if this call returns.
            QuilloraSession::throwIfFailed(data, status);
            throw PolishError::httpStatus(*status);
        }

        // Kept outside the reader because an event's name and its data arrive on separate lines,
        // possibly in separate reads.
        std::optional<QString> event;
        std::optional<QuilloraAPIError> failure;
        // Returns true to go on reading and false to stop. It captures locals by reference, which
        // holds because they live in the coroutine's frame until forEachLine() has finished.
        auto onLine = [&](const QByteArray &bytes) {
            const QString line = QString::fromUtf8(bytes);
            if (line.startsWith(u"event:")) {
                // Six is the length of "event:"; trimming removes the optional space after the
                // colon.
                event = Text::trimSpacesAndTabs(QStringView(line).mid(6));
                return true;
            }
            // A blank line ends a server-sent event, so its name must not carry over to the next
            // one.
            if (line.isEmpty()) {
                event.reset();
                return true;
            }
            const auto frame = QuilloraStreamParser::frame(event, line);
            if (!frame)
                return true;
            switch (frame->kind) {
            case QuilloraStreamParser::Frame::Kind::delta:
                // Staged only; caughtUp below flushes what has gathered.
                stream.stage(frame->text);
                return true;
            case QuilloraStreamParser::Frame::Kind::done:
                return false;
            case QuilloraStreamParser::Frame::Kind::failed:
                failure = frame->error;
                return false;
            }
            return true;
        };
        std::function<bool(const QByteArray &)> reader = onLine;
        // The text of one network read reaches the consumer at once, however many events held it.
        std::function<void()> caughtUp = [stream] { stream.flush(); };
        const bool stoppedEarly
            = co_await Http::forEachLine(reply.get(), streamReplyCeiling, reader, caughtUp);
        // Tested before the truncation check, since a failed frame also stops the reading early.
        if (failure)
            throw *failure;
        // The reply ended without a done or failed frame, so the text may be incomplete even
        // though some deltas were delivered.
        if (!stoppedEarly)
            throw PolishTruncated();
        co_return;
    }
}

} // namespace Quillora
