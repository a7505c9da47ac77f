#pragma once

#include "Base/Error.h"
#include "Polish/PolishEventStream.h"
#include "Polish/PolishService.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <optional>

namespace Quillora {

// The Messages API reported a failure inside a stream that had started with status 200.
class AnthropicStreamError final : public Error {
public:
    AnthropicStreamError(QString type, QString message);
    const QString &type() const { return m_type; }
    const QString &message() const { return m_message; }

private:
    QString m_type;
    QString m_message;
};

// Reads one line of the Messages API's event stream.
namespace SSEParser {

// The text a "content_block_delta" / "text_delta" data line carries (possibly empty).
std::optional<QString> text(const QString &line);

struct Event {
    enum class Kind { text, messageStop, error };
    Kind kind = Kind::text;
    QString text; // Text
    QString errorType; // Error
    QString errorMessage; // Error
};
// What a data line means for the stream: text, the end of the message, or a failure. Nothing
// for every other line.
std::optional<Event> event(const QString &line);

} // namespace SSEParser

// Polishes with the Anthropic Messages API, answered as server-sent events.
class AnthropicPolisher final : public PolishService {
public:
    AnthropicPolisher(QString apiKey, QString model, QNetworkAccessManager *network,
                      QUrl endpoint = endpointURL(),
                      std::shared_ptr<Clock> clock = Clock::system());

    AsyncStream<QString> polish(const QString &transcript, const PolishContext &context) override;

    QNetworkRequest makeRequest() const;
    QByteArray requestBody(const QString &transcript, const PolishContext &context) const;

    static QUrl endpointURL()
    {
        return QUrl(QStringLiteral("https://api.anthropic.com/v1/messages"));
    }
    static QString defaultModel() { return QStringLiteral("claude-haiku-4-5"); }
    // The most a streamed answer may send in all: its events for the 1024 tokens a polish may
    // take, a few hundred bytes each.
    static constexpr qsizetype streamReplyCeiling = 4 * 1024 * 1024;

private:
    static QCoro::Task<> run(QPointer<QNetworkAccessManager> network, QNetworkRequest request,
                             QByteArray body, AsyncStream<QString> stream,
                             std::shared_ptr<Internal::PolishExchange> control);

    QString m_apiKey;
    QString m_model;
    QPointer<QNetworkAccessManager> m_network;
    QUrl m_endpoint;
    std::shared_ptr<Clock> m_clock;
};

} // namespace Quillora
