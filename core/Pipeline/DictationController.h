#pragma once

#include "Base/Coroutines.h"
#include "Dictation/DictationState.h"
#include "Polish/LivePolishCoordinator.h"
#include "Polish/PolishContext.h"
#include "Dictation/PolishPreview.h"
#include "Pipeline/SessionRequest.h"
#include "Polish/PolishService.h"
#include "Shortcuts/DictationTrigger.h"
#include "Transcription/TranscriptionService.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// Runs one dictation at a time, from a begin trigger to exactly one call of `insert`.
//
// Every begin comes with its `SessionRequest`, the dictation as the user began it; for every
// session it makes a fresh transcriber (and polisher) for that request, folds the transcriber's
// updates into the raw transcript and, when polishing is on, hands every update to a live polish
// coordinator that polishes final segments while the user is still speaking. When the transcript
// stream has ended it inserts the polished text (or the raw transcript) once and reports `idle`.
//
// A begin that arrives while the previous session is still draining is parked behind that drain,
// together with its request and the audio that arrives meanwhile; that audio reaches the new
// transcriber first.
//
// Lives on the main thread. Its operations are coroutines that may interleave at every suspension
// point, so each one re-reads the state after every co_await. Calls enter in the order they are
// made (coroutines start eagerly); the transcriber calls of one session (audio, end, abandon) go
// through one serial lane so the transcriber sees chunks in the order they were fed. Nothing here
// throws to the caller.
class DictationController final : public QObject {
    Q_OBJECT

public:
    // Each makes the back end of one session, for the request it began with.
    using TranscriberFactory
        = std::function<std::shared_ptr<TranscriptionService>(const SessionRequest &)>;
    using PolisherFactory = std::function<std::shared_ptr<PolishService>(const SessionRequest &)>;

    // Stores the factories; nothing else happens. Without a polisher factory polishing is off.
    DictationController(TranscriberFactory transcriberFactory,
                        std::optional<PolisherFactory> polisherFactory, QObject *parent = nullptr);
    // A session still open is abandoned: its transcriber is told so and its stream is no longer
    // read, so nothing it holds outlives the controller.
    ~DictationController() override;

    // Whether dictations are polished at all (a polisher factory was given).
    bool polishes() const { return m_polisherFactory.has_value(); }

    // Begins a session for `request`, or parks it behind a draining one: its back ends are made
    // for this request when it starts, whatever began since.
    QCoro::Task<> begin(SessionRequest request);
    // endDictation ends the running session; the edit triggers are not the dictation session's
    // and change nothing. A begin carries its request, so it comes through begin() and never
    // here.
    QCoro::Task<> handle(DictationTrigger trigger);
    // Ends the running session without inserting anything.
    QCoro::Task<> cancel();
    // Ends the running session because its audio stopped for good (the microphone went away).
    // What was already fed is still transcribed, but nothing is inserted: the words heard are
    // reported with failedWithTranscript, and the session ends in the error state with `message`.
    QCoro::Task<> interrupt(QString message);
    // One chunk of 16 kHz mono s16 audio; never looked inside.
    QCoro::Task<> feed(QByteArray audio);

Q_SIGNALS:
    // The one insertion of a session: the polished text, or the raw transcript as a fallback.
    void insertionReady(const QString &text, Quillora::InsertionQuality quality);
    void stateChanged(const Quillora::DictationState &state);
    // The live polisher's view of the text so far.
    void previewChanged(const Quillora::PolishPreview &preview);
    // The whole raw transcript of a session that ended with words, before polishing finishes.
    void transcriptReady(const QString &rawText);
    // The whole raw transcript of a session whose stream failed after words were heard (and that
    // was not cancelled), just before its error state: nothing is inserted for such a session, so
    // this is the receiver's chance to keep the words.
    void failedWithTranscript(const QString &rawText);
    // The service refused a polish or the session (its error code), or a polish failed without
    // a code (nullopt).
    void refused(const std::optional<QString> &code);
    // The service answered the session's transcription with an error of its own (a server
    // error), just before the session's error state: it was reached, and refused nothing.
    void serviceFailed();
    void diagnostic(const QString &line);

private:
    struct Session;
    enum class ParkedGestureEnd { none, end, cancel };

    QCoro::Task<> end();
    QCoro::Task<> receive(std::shared_ptr<Session> session, AsyncStream<TranscriptUpdate> stream);
    QCoro::Task<> sessionDrained(std::shared_ptr<Session> session, bool endedNormally);
    void fail(const std::shared_ptr<Session> &session, const QString &message,
              std::exception_ptr error);
    void release(const std::shared_ptr<Session> &session);
    void abandonHandOver();
    void dropParkedBegin();

    const TranscriberFactory m_transcriberFactory;
    const std::optional<PolisherFactory> m_polisherFactory;

    // The running session (transcriber, accumulator, live polisher, receive task and its
    // finishing/discarding flags); none between sessions.
    std::shared_ptr<Session> m_session;

    // A begin waiting behind a draining session, or one that has started its session and not yet
    // handed over the audio it parked.
    bool m_beginIsParked = false;
    QByteArray m_parkedAudio;
    ParkedGestureEnd m_parkedGestureEnd = ParkedGestureEnd::none;

    Lifetime m_lifetime;
};

} // namespace Quillora
