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

// The server reported a failure on an "error" line; carries its text unchanged.
class OllamaError final : public Error {
public:
    explicit OllamaError(QString text);
    const QString &text() const { return m_text; }
    bool operator==(const OllamaError &other) const { return m_text == other.m_text; }

private:
    QString m_text;
};

// Readings of one newline-delimited JSON line of a chat answer; each trims and decodes by itself.
namespace OllamaChunk {
std::optional<QString> errorText(const QByteArray &line);
std::optional<QString> content(const QByteArray &line);
bool isDone(const QByteArray &line);
} // namespace OllamaChunk

// Polishes with a model on a local Ollama server ("api/chat", newline-delimited JSON answer).
class OllamaPolisher final : public PolishService {
public:
    OllamaPolisher(QString model, QUrl baseURL, QNetworkAccessManager *network,
                   std::shared_ptr<Clock> clock = Clock::system());

    AsyncStream<QString> polish(const QString &transcript, const PolishContext &context) override;

    QNetworkRequest makeRequest() const;
    QByteArray requestBody(const QString &transcript, const PolishContext &context) const;

    static QString defaultModel() { return QStringLiteral("qwen2.5:3b"); }
    // The most a streamed answer may send in all: a JSON line of about a hundred bytes per word
    // of a text about as long as the transcript.
    static constexpr qsizetype streamReplyCeiling = 16 * 1024 * 1024;
    static QUrl defaultBaseURL() { return QUrl(QStringLiteral("http://localhost:11434")); }

private:
    static QCoro::Task<> run(QPointer<QNetworkAccessManager> network, QNetworkRequest request,
                             QByteArray body, AsyncStream<QString> stream,
                             std::shared_ptr<Internal::PolishExchange> control);

    QString m_model;
    QUrl m_baseURL;
    QPointer<QNetworkAccessManager> m_network;
    std::shared_ptr<Clock> m_clock;
};

} // namespace Quillora
