#pragma once

// The transcription back end that listens on this computer: the platform's on-device recogniser
// reports a cumulative transcript it keeps revising; the user's corrections are applied to it and
// the partial stabiliser turns it into the pending-tail and settled-segment updates the rest of
// the system expects. One instance per dictation.

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Base/Coroutines.h"
#include "Base/Error.h"
#include "Language/SpeechAssets.h"
#include "Language/SpokenLanguage.h"
#include "Transcription/PartialStabilizer.h"
#include "Transcription/TranscriptionService.h"
#include "Words/CorrectionPass.h"

#include "Permissions.h"
#include "SpeechRecognizer.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace Quillora {

class OnDeviceSpeechError final : public Error {
public:
    enum class Kind {
        notAuthorized,
        recognizerUnavailable,
        languageUnavailable,
        recognitionFailed,
        sessionAlreadyStarted,
        authorizationTimedOut,
        audioBufferAllocationFailed,
    };

    // `status` is the desktop's answer in words; `location` where the user grants it.
    static OnDeviceSpeechError notAuthorized(const QString &status, const QString &location);
    static OnDeviceSpeechError recognizerUnavailable(const QString &languageName);
    static OnDeviceSpeechError languageUnavailable(const SpokenLanguage &language,
                                                   SpeechAssetState state);
    static OnDeviceSpeechError recognitionFailed(const QString &message);
    static OnDeviceSpeechError sessionAlreadyStarted();
    static OnDeviceSpeechError authorizationTimedOut();
    static OnDeviceSpeechError audioBufferAllocationFailed();

    Kind kind() const { return m_kind; }

private:
    OnDeviceSpeechError(Kind kind, QString description)
        : Error(std::move(description))
        , m_kind(kind)
    {
    }
    Kind m_kind;
};

class OnDeviceTranscriber final : public QObject, public TranscriptionService {
    Q_OBJECT

public:
    static constexpr int maximumContextualStrings = 100;
    // How long the recogniser may take to report itself available.
    static constexpr double availabilityWait = 2.0;
    static constexpr double availabilityPoll = 0.1;
    // How often a pending tail is looked at again while the recogniser says nothing.
    static constexpr double tickInterval = 0.2;

    struct Configuration {
        SpokenLanguage language;
        // Phrases to expect; only the first 100 are kept.
        QStringList contextualStrings;
        QList<CorrectionPair> corrections;
        double quietInterval = 0.9;
        double authorizationTimeout = 15.0;
        double finalizationTimeout = 5.0;
    };

    struct Parts {
        SharedNotNull<SpeechRecognizer> recognizer;
        SharedNotNull<Permissions> permissions;
        SharedNotNull<SpeechAssetCatalog> assets;
        SharedNotNull<Clock> clock;
    };

    OnDeviceTranscriber(Configuration configuration, Parts parts, QObject *parent = nullptr);
    ~OnDeviceTranscriber() override;

    const QStringList &contextualStrings() const { return m_configuration.contextualStrings; }

    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override;
    QCoro::Task<> send(QByteArray audio) override;
    QCoro::Task<> endSession() override;

    // The desktop's authorisation state in the words of the error texts.
    static QString describe(PermissionState state);

private:
    QCoro::Task<> makeRecognizer();
    QCoro::Task<> ensureAuthorized();
    QCoro::Task<bool> waitForAvailability();

    void receive(const QString &cumulative, bool isFinal);
    void receiveFailure(const QString &message);
    void scheduleTick();
    void tick();
    void emitUpdates(const std::vector<TranscriptUpdate> &updates);
    void forceFinalize();
    void finish(std::exception_ptr error = nullptr);
    void tearDown();
    double sessionTime() const;

    Configuration m_configuration;
    Parts m_parts;
    CorrectionPass::Prepared m_corrections;

    bool m_hasRequest = false;
    // startSession() is preparing the recogniser; audio sent meanwhile waits in m_earlyAudio.
    bool m_isStarting = false;
    QList<QByteArray> m_earlyAudio;
    std::optional<AsyncStream<TranscriptUpdate>> m_continuation;
    PartialStabilizer m_stabilizer;
    ClockTimer m_ticker;
    ClockTimer m_finalizationWatchdog;
    QString m_lastCumulative;
    double m_sessionStart = 0;
    bool m_isEnding = false;
    QList<QMetaObject::Connection> m_connections;
    Lifetime m_lifetime;
};

} // namespace Quillora
