#pragma once

#include "Base/Clock.h"
#include "Base/Coroutines.h"
#include "Base/Error.h"
#include "Transcription/TranscriptionService.h"
#include "Transcription/TranscriptionSocket.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class QuilloraSession;

// Failures of the upload that carry no text of their own.
class TranscribeError final : public Error {
public:
    enum class Kind { httpStatus, notAnHTTPResponse, malformedResponse };

    explicit TranscribeError(Kind kind, int status = 0);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    bool operator==(const TranscribeError &other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status;
    }

private:
    Kind m_kind;
    int m_status;
};

// What the transcription socket achieved for one dictation.
struct SocketOutcome {
    enum class Kind { transcript, refused, unusable };
    Kind kind = Kind::unusable;
    QString text; // Transcript
    QString code; // Refused
    QString message; // Refused
};

// The default speech-to-text back end: streams the audio over the service's transcription socket
// while the user speaks, keeps the whole recording, and uploads it as a WAV file when the socket
// cannot give a final transcript (streaming off, socket failed, or no answer in 20 seconds).
class QuilloraTranscriber final : public QObject, public TranscriptionService {
    Q_OBJECT

public:
    using SocketFactory = std::function<std::shared_ptr<TranscriptionSocket>()>;

    QuilloraTranscriber(QuilloraSession *session, QUrl baseURL, std::optional<QString> language,
                        QNetworkAccessManager *network, SocketFactory socketFactory,
                        std::shared_ptr<Clock> clock = Clock::system(), QObject *parent = nullptr);
    ~QuilloraTranscriber() override;

    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override;
    QCoro::Task<> send(QByteArray audio) override;
    QCoro::Task<> endSession() override;
    QCoro::Task<> abandonSession() override;

    // One upload: the request and its multipart/form-data body holding the WAV file (a fresh
    // boundary each time).
    struct Upload {
        QNetworkRequest request;
        std::unique_ptr<QHttpMultiPart> body;
    };
    Upload makeUpload(const QByteArray &wav) const;

    // The "text" member of an upload reply, trimmed. Throws the JSON parser's error for a body
    // that is not JSON, TranscribeError(MalformedResponse) for one without a string "text".
    static QString text(const QByteArray &body);

    static constexpr qsizetype socketPieceBytes = 6400;
    static constexpr qsizetype tooShortBytes = 3200;
    static constexpr std::chrono::seconds socketAnswerWait { 20 };
    // An upload fails when the server stays silent for uploadIdleTimeout, or has not finished
    // answering within uploadLimit however it paces the reply.
    static constexpr std::chrono::seconds uploadIdleTimeout { 60 };
    static constexpr std::chrono::seconds uploadLimit { 180 };
    // The most an upload's reply may hold: the transcript of a whole recording (an hour of speech
    // is well under 100 KiB of text) or an error envelope.
    static constexpr qsizetype uploadReplyCeiling = 4 * 1024 * 1024;
    static constexpr int bytesPerSecond = 32000;

private:
    struct Consumer;

    static QCoro::Task<> consume(QuilloraTranscriber *self, Lifetime::Watch alive,
                                 std::shared_ptr<TranscriptionSocket> socket,
                                 std::shared_ptr<Consumer> consumer);
    QCoro::Task<SocketOutcome> socketOutcome();
    void abandonSocket();
    QCoro::Task<QString> upload(QByteArray wav);

    QPointer<QuilloraSession> m_session;
    QUrl m_baseURL;
    std::optional<QString> m_language;
    QPointer<QNetworkAccessManager> m_network;
    SocketFactory m_socketFactory;
    std::shared_ptr<Clock> m_clock;

    QByteArray m_pcm;
    QByteArray m_outbound;
    std::optional<AsyncStream<TranscriptUpdate>> m_continuation;
    std::shared_ptr<TranscriptionSocket> m_socket;
    bool m_socketUsable = false;
    std::shared_ptr<Consumer> m_consumer;
    std::optional<SocketOutcome> m_settled;
    // Ends first in the destructor; operations suspended across it check it.
    Lifetime m_lifetime;
};

} // namespace Quillora
