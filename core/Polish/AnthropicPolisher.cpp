/*
 * Streams a polished transcript from the Anthropic Messages API. A polish call builds the request
 * and its JSON body, starts a detached coroutine and returns the stream that coroutine fills.
 * Lines of the reply are parsed into text, stop or error events: text is staged on the stream and
 * flushed after each network read, while a stop or an error is remembered until reading ends. The
 * stream then finishes normally only if the stop was seen and no error came; otherwise it finishes
 * with an exception.
 */
#include "AnthropicPolisher.h"

#include "Base/Json.h"
#include "Polish/PromptAssembly.h"
#include "Service/HttpExchange.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace Quillora {

// The base class is initialised before the members, so it copies from type or message while both
// are still intact; only then are they moved. With an empty message, the type serves as the
// error's text.
AnthropicStreamError::AnthropicStreamError(QString type, QString message)
    : Error(message.isEmpty() ? type : message)
    , m_type(std::move(type))
    , m_message(std::move(message))
{
}

namespace SSEParser {

namespace {
// Lines without the "data:" prefix, such as "event:" lines and blank separators, give nothing, and
// so does a payload that is not a JSON object with a string "type". Callers can therefore read
// that type unchecked.
std::optional<QJsonObject> dataObject(const QString &line)
{
    if (!line.startsWith(u"data:"))
        return std::nullopt;
    QString payload = line.mid(5);
    // Server-sent events allow one optional space after the colon, so "data: {}" and "data:{}"
    // must leave the same payload.
    if (payload.startsWith(QLatin1Char(' ')))
        payload.remove(0, 1);
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
    if (!document.isObject() || !document.object().value(u"type").isString())
        return std::nullopt;
    return document.object();
}
} // namespace

std::optional<Event> event(const QString &line)
{
    const auto object = dataObject(line);
    if (!object)
        return std::nullopt;
    const QString type = object->value(u"type").toString();
    if (type == u"content_block_delta") {
        const QJsonValue delta = object->value(u"delta");
        if (!delta.isObject())
            return std::nullopt;
        const QJsonObject body = delta.toObject();
        if (body.value(u"type").toString() != u"text_delta" || !body.value(u"text").isString())
            return std::nullopt;
        return Event { Event::Kind::text, body.value(u"text").toString(), {}, {} };
    }
    if (type == u"message_stop")
        return Event { Event::Kind::messageStop, {}, {}, {} };
    if (type == u"error") {
        // Missing fields become empty strings here, so a malformed error still ends the polish as
        // a failure instead of being skipped.
        const QJsonObject error = object->value(u"error").toObject();
        return Event { Event::Kind::error,
                       {},
                       error.value(u"type").toString(),
                       error.value(u"message").toString() };
    }
    return std::nullopt;
}

std::optional<QString> text(const QString &line)
{
    const auto parsed = event(line);
    if (!parsed || parsed->kind != Event::Kind::text)
        return std::nullopt;
    return parsed->text;
}

} // namespace SSEParser

AnthropicPolisher::AnthropicPolisher(QString apiKey, QString model, QNetworkAccessManager *network,
                                     QUrl endpoint, std::shared_ptr<Clock> clock)
    : m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_network(network)
    , m_endpoint(std::move(endpoint))
    , m_clock(std::move(clock))
{
}

QNetworkRequest AnthropicPolisher::makeRequest() const
{
    QNetworkRequest request = Http::makeRequest(m_endpoint);
    request.setRawHeader("x-api-key", m_apiKey.toUtf8());
    request.setRawHeader("anthropic-version", "2023-06-01");
    request.setRawHeader("content-type", "application/json");
    return request;
}

QByteArray AnthropicPolisher::requestBody(const QString &transcript,
                                          const PolishContext &context) const
{
    // Marks the system prompt as cacheable. The transcript, which changes from call to call, stays
    // outside it in the user message, so requests with the same prompt can share the cached
    // prefix.
    QJsonObject cacheControl;
    cacheControl.insert(QStringLiteral("type"), QStringLiteral("ephemeral"));
    QJsonObject system;
    system.insert(QStringLiteral("type"), QStringLiteral("text"));
    system.insert(QStringLiteral("text"), PromptAssembler::systemPrompt(context));
    system.insert(QStringLiteral("cache_control"), cacheControl);
    QJsonObject user;
    user.insert(QStringLiteral("role"), QStringLiteral("user"));
    user.insert(QStringLiteral("content"), PromptAssembler::userMessage(transcript));
    QJsonObject body;
    body.insert(QStringLiteral("model"), m_model);
    body.insert(QStringLiteral("max_tokens"), 1024);
    body.insert(QStringLiteral("stream"), true);
    body.insert(QStringLiteral("system"), QJsonArray { system });
    body.insert(QStringLiteral("messages"), QJsonArray { user });
    return Json::serializeCompact(body);
}

AsyncStream<QString> AnthropicPolisher::polish(const QString &transcript,
                                               const PolishContext &context)
{
    AsyncStream<QString> stream;
    auto control = Internal::PolishExchange::attach(stream);
    // Set before run is called, because the coroutine starts executing at once, up to its first
    // suspension.
    control->clock = m_clock;
    run(m_network, makeRequest(), requestBody(transcript, context), stream, control);
    return stream;
}

// Static, with parameters taken by value: the coroutine frame owns what it needs and can outlive
// both the caller's arguments and the polisher.
QCoro::Task<> AnthropicPolisher::run(QPointer<QNetworkAccessManager> network,
                                     QNetworkRequest request, QByteArray body,
                                     AsyncStream<QString> stream,
                                     std::shared_ptr<Internal::PolishExchange> control)
{
    try {
        // named: co_await temporaries (Base/Coroutines.h)
        auto posting
            = Internal::postExpectingOK(control, network, std::move(request), std::move(body));
        Http::ReplyPtr reply = co_await std::move(posting);

        std::optional<AnthropicStreamError> failure;
        bool stopped = false;
        auto onLine = [&](const QByteArray &bytes) {
            const auto parsed = SSEParser::event(QString::fromUtf8(bytes));
            if (!parsed)
                return true;
            switch (parsed->kind) {
            case SSEParser::Event::Kind::text:
                stream.stage(parsed->text);
                return true;
            case SSEParser::Event::Kind::messageStop:
                stopped = true;
                return true;
            case SSEParser::Event::Kind::error:
                // Kept for after the read, where it is thrown ahead of the truncation check;
                // otherwise a reported error would surface as a mere cut-off.
                failure = AnthropicStreamError(parsed->errorType, parsed->errorMessage);
                return false;
            }
            return true;
        };
        std::function<bool(const QByteArray &)> reader = onLine;
        // The text of one network read reaches the consumer at once, however many events held it.
        std::function<void()> caughtUp = [stream] { stream.flush(); };
        co_await Http::forEachLine(reply.get(), streamReplyCeiling, reader, caughtUp);
        // An error inside the stream, or a body cut off before the message ended, is a failed
        // polish, not a complete one.
        if (failure)
            throw *failure;
        if (!stopped)
            throw PolishTruncated();
        stream.finish();
    } catch (...) {
        // The task is discarded by polish, so the exception travels through the stream to whoever
        // reads it.
        stream.finish(std::current_exception());
    }
}

} // namespace Quillora
