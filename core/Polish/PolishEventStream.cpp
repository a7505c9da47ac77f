/*
 * Turns single data lines of a polish event stream into delta, done or failed frames, and opens
 * the HTTP exchange that a polish stream reads from. The parser keeps no state, so the caller
 * passes in the event name that is current for each line. On the network side, attach links a
 * PolishExchange to the stream's termination, and postExpectingOK then records its reply in that
 * same object, so that ending the stream can stop the request.
 */
#include "PolishEventStream.h"

#include "Polish/PolishError.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

namespace Quillora {

PolishTruncated::PolishTruncated()
    : Error(QStringLiteral("The polish stream ended early."))
{
}

namespace QuilloraStreamParser {

namespace {
std::optional<QJsonObject> objectOf(const QString &payload)
{
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
} // namespace

std::optional<Frame> frame(const std::optional<QString> &event, const QString &dataLine)
{
    if (!dataLine.startsWith(u"data:"))
        return std::nullopt;
    // At most one space after the colon is removed; a second one stays part of the payload.
    QString payload = dataLine.mid(5);
    if (payload.startsWith(QLatin1Char(' ')))
        payload.remove(0, 1);
    if (payload.isEmpty() || !event)
        return std::nullopt;

    if (*event == u"delta") {
        const auto object = objectOf(payload);
        if (!object)
            return std::nullopt;
        const QJsonValue text = object->value(u"text");
        if (!text.isString() || text.toString().isEmpty())
            return std::nullopt;
        return Frame { Frame::Kind::Delta, text.toString(), {}, std::nullopt };
    }
    if (*event == u"done") {
        PolishCompletion completion;
        // The event name alone makes the frame Done. A payload that is no object, or a count that
        // is fractional or not a number, leaves words at 0: 12 gives 12, but 12.5 and "12" give 0.
        if (const auto object = objectOf(payload)) {
            const QJsonValue words = object->value(u"words");
            const double number = words.toDouble();
            // Range first: converting a double outside int's range is undefined.
            const bool fits = number >= double(std::numeric_limits<int>::min())
                && number <= double(std::numeric_limits<int>::max());
            if (words.isDouble() && fits && number == std::trunc(number))
                completion.words = int(number);
        }
        return Frame { Frame::Kind::Done, {}, completion, std::nullopt };
    }
    if (*event == u"error") {
        const auto object = objectOf(payload);
        const QJsonValue code = object ? object->value(u"code") : QJsonValue();
        const QJsonValue message = object ? object->value(u"message") : QJsonValue();
        const QJsonValue requestID = object ? object->value(u"requestId") : QJsonValue();
        // A missing requestId reads as undefined and is accepted like null, while any other
        // non-string makes the whole error fall back to the generic "internal" one.
        const bool decodes = code.isString() && message.isString()
            && (requestID.isUndefined() || requestID.isNull() || requestID.isString());
        if (!decodes) {
            return Frame { Frame::Kind::Failed,
                           {},
                           {},
                           QuilloraAPIError(QStringLiteral("internal"),
                                            QStringLiteral("The polish did not complete.")) };
        }
        std::optional<QString> id;
        if (requestID.isString())
            id = requestID.toString();
        return Frame { Frame::Kind::Failed,
                       {},
                       {},
                       QuilloraAPIError(code.toString(), message.toString(), std::nullopt, id) };
    }
    return std::nullopt;
}

} // namespace QuilloraStreamParser

namespace Internal {

std::shared_ptr<PolishExchange> PolishExchange::attach(const AsyncStream<QString> &stream)
{
    auto exchange = std::make_shared<PolishExchange>();
    // The handler holds a weak pointer so that the stream does not keep the exchange alive; once
    // its owners have let go, termination does nothing.
    std::weak_ptr<PolishExchange> weak = exchange;
    stream.onTermination([weak] {
        if (auto live = weak.lock()) {
            live->stopped = true;
            Http::stop(live->reply);
        }
    });
    return exchange;
}

QCoro::Task<Http::ReplyPtr> postExpectingOK(std::shared_ptr<PolishExchange> control,
                                            QPointer<QNetworkAccessManager> network,
                                            QNetworkRequest request, QByteArray body)
{
    if (!network)
        throw PolishError::notAnHTTPResponse();
    Http::ReplyPtr reply(network->post(request, body));
    // Recorded before the wait, so that a stream terminated while the response head is still due
    // can reach the reply; this also starts its deadline.
    control->setReply(reply.get());
    const auto status = co_await Http::waitForStatus(reply.get());
    if (!status)
        throw PolishError::notAnHTTPResponse();
    if (*status != 200)
        throw PolishError::httpStatus(*status);
    co_return std::move(reply);
}

} // namespace Internal

} // namespace Quillora
