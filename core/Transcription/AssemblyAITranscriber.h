#pragma once

#include "Base/Clock.h"
#include "Service/WebSocketConnection.h"
#include "Transcription/AssemblyAIMessages.h"
#include "Transcription/TranscriptionService.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// The back end over AssemblyAI's real-time streaming API: audio out as binary messages, turns
// back as transcript updates. Ending sends the terminate message and waits at most
// `terminationTimeout` for the termination message.
class AssemblyAITranscriber final : public QObject, public TranscriptionService {
    Q_OBJECT

public:
    // Opens a new connection; may throw.
    using Connect = std::function<std::shared_ptr<WebSocketConnection>()>;

    // The connection to AssemblyAI's service with `apiKey` as the whole "Authorization" value.
    explicit AssemblyAITranscriber(const QString &apiKey, QObject *parent = nullptr);
    AssemblyAITranscriber(std::chrono::duration<double> terminationTimeout, Connect connect,
                          std::shared_ptr<Clock> clock = Clock::system(),
                          QObject *parent = nullptr);
    ~AssemblyAITranscriber() override;

    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override;
    QCoro::Task<> send(QByteArray audio) override;
    QCoro::Task<> endSession() override;

    static QUrl endpointURL();
    // The opening request for `url` with the key.
    static QNetworkRequest openingRequest(const QUrl &url, const QString &apiKey);

    static constexpr int normalCloseCode = 1000;

private:
    static QCoro::Task<> receiveLoop(QPointer<AssemblyAITranscriber> self,
                                     std::shared_ptr<WebSocketConnection> connection,
                                     std::shared_ptr<bool> stopped);
    void startTerminationWatchdog();
    void finish(std::exception_ptr error = nullptr);
    void tearDown();

    std::chrono::duration<double> m_terminationTimeout;
    Connect m_connect;
    std::shared_ptr<Clock> m_clock;

    std::shared_ptr<WebSocketConnection> m_connection;
    std::optional<AsyncStream<TranscriptUpdate>> m_continuation;
    std::shared_ptr<bool> m_receiveStopped;
    ClockTimer m_terminationWatchdog;
    bool m_isTerminating = false;
    bool m_didBegin = false;
};

} // namespace Quillora
