/*
 * Streams a polished transcript from an Ollama server's chat endpoint, which answers with one JSON
 * object per line. A polish call starts a detached coroutine and returns the stream it fills. A
 * line is checked for an error first, then for text, then for the done mark; text is staged and
 * handed on after each network read. An error or the done mark ends the reading, and a body that
 * runs out before either finishes the stream with an exception.
 */
#include "OllamaPolisher.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Polish/PromptAssembly.h"
#include "Service/HttpExchange.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace Quillora {

OllamaError::OllamaError(QString text)
    : Error(text)
    , m_text(std::move(text))
{
}

namespace OllamaChunk {

namespace {
// Gives nothing for a blank line or one that is not a JSON object, so a stray line is passed over
// by the three readers below instead of failing the polish.
std::optional<QJsonObject> decode(const QByteArray &line)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(QString::fromUtf8(line));
    if (trimmed.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
} // namespace

std::optional<QString> errorText(const QByteArray &line)
{
    const auto object = decode(line);
    if (!object)
        return std::nullopt;
    const QJsonValue error = object->value(u"error");
    if (!error.isString() || error.toString().isEmpty())
        return std::nullopt;
    return error.toString();
}

// Empty content gives nothing, so a closing line such as {"message":{"content":""},"done":true}
// stages no text and only ends the reading.
std::optional<QString> content(const QByteArray &line)
{
    const auto object = decode(line);
    if (!object)
        return std::nullopt;
    const QJsonValue message = object->value(u"message");
    if (!message.isObject())
        return std::nullopt;
    const QJsonValue text = message.toObject().value(u"content");
    if (!text.isString() || text.toString().isEmpty())
        return std::nullopt;
    return text.toString();
}

bool isDone(const QByteArray &line)
{
    // Only a boolean true counts: a missing field, or the string "true", keeps the reading going.
    const auto object = decode(line);
    return object && object->value(u"done").isBool() && object->value(u"done").toBool();
}

} // namespace OllamaChunk

OllamaPolisher::OllamaPolisher(QString model, QUrl baseURL, QNetworkAccessManager *network,
                               std::shared_ptr<Clock> clock)
    : m_model(std::move(model))
    , m_baseURL(std::move(baseURL))
    , m_network(network)
    , m_clock(std::move(clock))
{
}

QNetworkRequest OllamaPolisher::makeRequest() const
{
    QNetworkRequest request
        = Http::makeRequest(Http::appendingPath(m_baseURL, QStringLiteral("api/chat")));
    request.setRawHeader("content-type", "application/json");
    request.setRawHeader("accept", "application/x-ndjson");
    return request;
}

QByteArray OllamaPolisher::requestBody(const QString &transcript,
                                       const PolishContext &context) const
{
    QJsonObject options;
    // Temperature 0 makes the model favour its likeliest token, which keeps rewrites steady. The
    // 8192 tokens of num_ctx are shared by the prompt, the transcript and the answer.
    options.insert(QStringLiteral("temperature"), 0.0);
    options.insert(QStringLiteral("num_ctx"), 8192);
    QJsonObject system;
    system.insert(QStringLiteral("role"), QStringLiteral("system"));
    system.insert(QStringLiteral("content"), PromptAssembler::systemPrompt(context));
    QJsonObject user;
    user.insert(QStringLiteral("role"), QStringLiteral("user"));
    user.insert(QStringLiteral("content"), PromptAssembler::userMessage(transcript));
    QJsonObject body;
    body.insert(QStringLiteral("model"), m_model);
    body.insert(QStringLiteral("stream"), true);
    body.insert(QStringLiteral("options"), options);
    body.insert(QStringLiteral("messages"), QJsonArray { system, user });
    // Asks the server to keep the model loaded for 30 minutes after this request, so a dictation
    // within that time need not wait for it to load again.
    body.insert(QStringLiteral("keep_alive"), QStringLiteral("30m"));
    return Json::serializeCompact(body);
}

AsyncStream<QString> OllamaPolisher::polish(const QString &transcript, const PolishContext &context)
{
    AsyncStream<QString> stream;
    auto control = Internal::PolishExchange::attach(stream);
    control->clock = m_clock;
    run(m_network, makeRequest(), requestBody(transcript, context), stream, control);
    return stream;
}

QCoro::Task<> OllamaPolisher::run(QPointer<QNetworkAccessManager> network, QNetworkRequest request,
                                  QByteArray body, AsyncStream<QString> stream,
                                  std::shared_ptr<Internal::PolishExchange> control)
{
    try {
        // named: co_await temporaries (Base/Coroutines.h)
        auto posting
            = Internal::postExpectingOK(control, network, std::move(request), std::move(body));
        Http::ReplyPtr reply = co_await std::move(posting);

        std::optional<QString> failure;
        auto onLine = [&](const QByteArray &line) {
            // An error line wins over content on the same line.
            if (auto error = OllamaChunk::errorText(line)) {
                failure = std::move(error);
                return false;
            }
            // Text is taken before the done mark is tested, so words that arrive on the last line
            // are kept.
            if (auto text = OllamaChunk::content(line))
                stream.stage(*text);
            return !OllamaChunk::isDone(line);
        };
        std::function<bool(const QByteArray &)> reader = onLine;
        // The text of one network read reaches the consumer at once, however many lines held it.
        std::function<void()> caughtUp = [stream] { stream.flush(); };
        const bool finished
            = co_await Http::forEachLine(reply.get(), streamReplyCeiling, reader, caughtUp);
        // Tested before finished, because an error line also stops the reader by returning false,
        // which makes finished true just as a done line does.
        if (failure)
            throw OllamaError(*failure);
        // A body that ends without its "done" line was cut off: what arrived is not the answer.
        if (!finished)
            throw PolishTruncated();
        stream.finish();
    } catch (...) {
        stream.finish(std::current_exception());
    }
}

} // namespace Quillora
