#include "Pipeline/DictationController.h"

#include "Base/Assert.h"
#include "Base/Error.h"
#include "Base/SerialQueue.h"
#include "Base/Text.h"
#include "Polish/SpokenStructure.h"
#include "Service/QuilloraAPIError.h"
#include "Dictation/TranscriptModels.h"

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Completion of a session's receive task, drain included. Any number of parked begins may wait
// for it; they resume in the order they started waiting.
class Completion final {
public:
    auto wait()
    {
        struct Awaiter {
            Completion *completion;
            std::coroutine_handle<> handle;

            bool await_ready() const noexcept { return completion->m_done; }
            void await_suspend(std::coroutine_handle<> h)
            {
                handle = h;
                completion->m_waiters.push_back(h);
            }
            void await_resume() noexcept { handle = nullptr; }
            ~Awaiter()
            {
                // The waiting coroutine was destroyed while suspended: forget it.
                if (handle)
                    std::erase(completion->m_waiters, handle);
            }
        };
        return Awaiter { this, nullptr };
    }

    void complete()
    {
        m_done = true;
        auto waiters = std::exchange(m_waiters, {});
        for (auto waiter : waiters)
            waiter.resume();
    }

private:
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

std::optional<QString> refusalCode(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QuilloraAPIError &refusal) {
        // A malformed request is our own fault, not something the user can act on. A server that
        // failed did not answer the dictation at all: it goes as an unreachable service does.
        if (refusal.code() != u"bad_request"_s && !refusal.isServerFailure())
            return refusal.code();
    } catch (...) {
        // Any other failure is no refusal of the service.
    }
    return std::nullopt;
}

// The service was reached and failed on its side: no refusal, and not out of reach either.
bool isServerFailure(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QuilloraAPIError &failure) {
        // A reply that was no HTTP answer at all came from something other than the service.
        return failure.isServerFailure() && !(failure == QuilloraAPIError::notHTTPResponse());
    } catch (...) {
    }
    return false;
}

} // namespace

struct DictationController::Session {
    std::shared_ptr<TranscriptionService> transcriber;
    // Audio, end and abandon reach the transcriber one at a time, in the order they were issued.
    AsyncMutex lane;
    TranscriptAccumulator accumulator;
    std::shared_ptr<LivePolishCoordinator> liveCoordinator;
    bool structured = false;
    // The stream being read, so that a controller going away can stop the reading.
    std::optional<AsyncStream<TranscriptUpdate>> stream;
    // Set once the stream is being read; completes after the drain.
    std::shared_ptr<Completion> receiveTask;
    bool finishing = false;
    bool discarding = false;
    // Why the session was ended before the user ended it; nothing is inserted then.
    std::optional<QString> interruption;
    // The parked begin that started this session has not yet handed over its audio.
    bool handingOver = false;

    // Plain functions, so that the lambdas are made outside any coroutine; callers await the
    // tasks by name. named: co_await temporaries (Base/Coroutines.h)
    QCoro::Task<> send(QByteArray audio)
    {
        return inLane(
            [audio = std::move(audio)](TranscriptionService &t) { return t.send(audio); });
    }
    QCoro::Task<> endSession()
    {
        return inLane([](TranscriptionService &t) { return t.endSession(); });
    }
    QCoro::Task<> abandonSession()
    {
        return inLane([](TranscriptionService &t) { return t.abandonSession(); });
    }

    // Runs one transcriber call after every call issued before it has returned.
    QCoro::Task<> inLane(std::function<QCoro::Task<>(TranscriptionService &)> call)
    {
        // The call and the transcriber must outlive every suspension below.
        auto keepAlive = transcriber;
        auto mutex = lane;
        auto guard = co_await mutex.lock();
        co_await call(*keepAlive);
    }
};

DictationController::DictationController(TranscriberFactory transcriberFactory,
                                         std::optional<PolisherFactory> polisherFactory,
                                         QObject *parent)
    : QObject(parent)
    , m_transcriberFactory(std::move(transcriberFactory))
    , m_polisherFactory(std::move(polisherFactory))
{
}

DictationController::~DictationController()
{
    m_lifetime.end();
    const auto session = std::exchange(m_session, nullptr);
    if (!session)
        return;
    // A receive task suspended on the stream holds the session, and with it the transcriber that
    // holds the stream: nothing would ever end it. Stop reading (the task wakes, finds its owner
    // gone and ends) and abandon the transcriber's session on its own.
    session->liveCoordinator.reset();
    if (const auto stream = std::exchange(session->stream, std::nullopt))
        stream->cancel();
    auto abandoning = session->abandonSession();
}

QCoro::Task<> DictationController::handle(DictationTrigger trigger)
{
    switch (trigger) {
    case DictationTrigger::beginDictation:
        // Without its request there is nothing to begin: a begin comes through begin().
        logAssertion("a begin comes with its request", __FILE__, __LINE__);
        break;
    case DictationTrigger::endDictation:
        co_await end();
        break;
    case DictationTrigger::beginEdit:
    case DictationTrigger::endEdit:
        // Edits run on their own path; the dictation session ignores them.
        break;
    }
}

QCoro::Task<> DictationController::begin(SessionRequest request)
{
    const Lifetime::Watch alive = m_lifetime.watch();

    if (m_session && m_session->finishing && m_session->receiveTask) {
        // The previous dictation is still draining (its polish may take a while): wait for it
        // instead of running two transcribers, and keep the audio spoken meanwhile. A gesture
        // left over from no-longer-parked begins is not this one's.
        if (!m_beginIsParked)
            m_parkedGestureEnd = ParkedGestureEnd::none;
        m_beginIsParked = true;
        Q_EMIT diagnostic(u"session · begin parked behind the previous drain"_s);
        auto drained = m_session->receiveTask;
        co_await drained->wait();
        if (!alive)
            co_return;
        if (m_parkedGestureEnd != ParkedGestureEnd::none) {
            // The user let go (or cancelled) before the new session could even start.
            dropParkedBegin();
            Q_EMIT diagnostic(u"session · parked begin aborted, its gesture already ended"_s);
            co_return;
        }
        if (m_session) {
            // Another begin parked behind the same drain got there first.
            abandonHandOver();
            co_return;
        }
    } else if (m_session) {
        // A session is opening, listening or was ended while still opening.
        abandonHandOver();
        co_return;
    }

    auto session = std::make_shared<Session>();
    session->handingOver = m_beginIsParked;
    if (m_polisherFactory && *m_polisherFactory) {
        session->structured = request.context.formatsStructure;
        // The coordinator's polishes may outlive the controller: its reports check the watch.
        session->liveCoordinator = std::make_shared<LivePolishCoordinator>(
            (*m_polisherFactory)(request), request.context,
            [this, alive](const PolishPreview &preview) {
                if (alive)
                    Q_EMIT previewChanged(preview);
            },
            [this, alive](const QString &line) {
                if (alive)
                    Q_EMIT diagnostic(line);
            },
            [this, alive](const std::optional<QString> &code) {
                if (alive)
                    Q_EMIT refused(code);
            });
    }
    session->transcriber = m_transcriberFactory(request);
    QUILLORA_ASSERT(session->transcriber, co_return );
    // From here on feed, end and cancel reach this transcriber, also while it is still opening.
    m_session = session;
    Q_EMIT stateChanged(DictationState::listening());

    std::optional<AsyncStream<TranscriptUpdate>> stream;
    std::exception_ptr openError;
    try {
        stream = co_await session->transcriber->startSession();
    } catch (...) {
        openError = std::current_exception();
    }
    if (!alive)
        co_return;
    if (openError) {
        fail(session, u"connect: "_s + describe(openError), openError);
        co_return;
    }
    // Nothing ends a session while it opens; should that ever change, stop reading.
    QUILLORA_ASSERT(m_session == session, stream->cancel(); co_return );

    session->receiveTask = std::make_shared<Completion>();
    session->stream = *stream;
    receive(session, *stream);

    // Hand over the parked audio in arrival order. Chunks fed meanwhile are parked too (the flag
    // is still set) and go in the next pass, ahead of anything fed after the hand-over.
    while (session->handingOver && !m_parkedAudio.isEmpty() && m_session == session) {
        QByteArray chunk = std::exchange(m_parkedAudio, {});
        auto sending = session->send(std::move(chunk));
        co_await std::move(sending);
        if (!alive)
            co_return;
    }

    if (m_session != session)
        co_return; // drained or failed meanwhile: release() has settled the parked state
    if (std::exchange(session->handingOver, false))
        m_beginIsParked = false;
    if (m_beginIsParked)
        co_return; // a later begin is parked behind this session: the gesture is its own
    switch (std::exchange(m_parkedGestureEnd, ParkedGestureEnd::none)) {
    case ParkedGestureEnd::none:
        break;
    case ParkedGestureEnd::end:
        co_await end();
        break;
    case ParkedGestureEnd::cancel:
        co_await cancel();
        break;
    }
}

QCoro::Task<> DictationController::end()
{
    if (m_beginIsParked) {
        m_parkedGestureEnd = ParkedGestureEnd::end;
        co_return;
    }
    auto session = m_session;
    if (!session || session->finishing)
        co_return;
    session->finishing = true;
    Q_EMIT stateChanged(DictationState::finishing());
    auto ending = session->endSession();
    co_await std::move(ending);
}

QCoro::Task<> DictationController::cancel()
{
    if (m_beginIsParked) {
        m_parkedGestureEnd = ParkedGestureEnd::cancel;
        co_return;
    }
    auto session = m_session;
    // A cancel after the end does not stop the insertion.
    if (!session || session->finishing)
        co_return;
    session->discarding = true;
    session->finishing = true;
    Q_EMIT stateChanged(DictationState::finishing());
    auto abandoning = session->abandonSession();
    co_await std::move(abandoning);
}

QCoro::Task<> DictationController::interrupt(QString message)
{
    if (m_beginIsParked) {
        // The parked session has not started: it ends as the gesture would have ended it.
        m_parkedGestureEnd = ParkedGestureEnd::end;
        co_return;
    }
    auto session = m_session;
    if (!session || session->finishing)
        co_return;
    session->finishing = true;
    session->interruption = std::move(message);
    Q_EMIT stateChanged(DictationState::finishing());
    auto ending = session->endSession();
    co_await std::move(ending);
}

QCoro::Task<> DictationController::feed(QByteArray audio)
{
    if (m_beginIsParked) {
        m_parkedAudio.append(audio);
        co_return;
    }
    auto session = m_session;
    if (!session)
        co_return;
    auto sending = session->send(std::move(audio));
    co_await std::move(sending);
}

QCoro::Task<> DictationController::receive(std::shared_ptr<Session> session,
                                           AsyncStream<TranscriptUpdate> stream)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    auto completion = session->receiveTask;
    std::exception_ptr streamError;
    try {
        for (;;) {
            auto next = stream.next(); // named: co_await temporaries (Base/Coroutines.h)
            auto update = co_await next;
            if (!update || !alive)
                break;
            session->accumulator.apply(*update);
            if (session->liveCoordinator)
                session->liveCoordinator->apply(*update);
        }
    } catch (...) {
        streamError = std::current_exception();
    }

    if (alive && streamError && !session->discarding) {
        const QString heard = Text::trimWhitespaceAndNewlines(session->accumulator.fullText());
        if (!heard.isEmpty())
            Q_EMIT failedWithTranscript(heard);
    }
    if (alive) {
        if (streamError)
            fail(session, u"transcription: "_s + describe(streamError), streamError);
        auto draining = sessionDrained(session, !streamError);
        co_await std::move(draining);
    }
    // Parked begins wait for this, also when the controller is gone (they find it gone and end).
    session->stream.reset();
    completion->complete();
}

QCoro::Task<> DictationController::sessionDrained(std::shared_ptr<Session> session,
                                                  bool endedNormally)
{
    const Lifetime::Watch alive = m_lifetime.watch();

    if (endedNormally && !session->finishing && m_session == session) {
        // The back end closed the stream on its own, without the user ending the dictation.
        // What was already transcribed is the user's words: deliver it as a normal end would,
        // and treat the session as ending so later triggers wait for this drain.
        if (!Text::trimWhitespaceAndNewlines(session->accumulator.fullText()).isEmpty()) {
            session->finishing = true;
            Q_EMIT stateChanged(DictationState::finishing());
        }
    }

    if (endedNormally && session->finishing && session->interruption) {
        // The words heard up to the interruption are the user's: reported, never inserted.
        const QString heard = Text::trimWhitespaceAndNewlines(session->accumulator.fullText());
        Q_EMIT diagnostic(u"session · interrupted — "_s + *session->interruption);
        if (!heard.isEmpty())
            Q_EMIT failedWithTranscript(heard);
        if (alive)
            fail(session, *session->interruption, nullptr);
        co_return;
    }
    if (endedNormally && session->finishing) {
        if (session->discarding) {
            // Let the polishes in flight complete before the session counts as drained.
            if (auto live = session->liveCoordinator) {
                co_await live->finish();
                if (!alive)
                    co_return;
            }
            Q_EMIT diagnostic(u"session · cancelled, nothing inserted"_s);
        } else {
            const QString raw = Text::trimWhitespaceAndNewlines(session->accumulator.fullText());
            if (!raw.isEmpty()) {
                Q_EMIT transcriptReady(raw);
                if (!alive)
                    co_return;
                if (auto live = session->liveCoordinator) {
                    const QString polished = co_await live->finish();
                    if (!alive)
                        co_return;
                    if (!polished.isEmpty() && !Text::canonicallyEqual(polished, raw)) {
                        Q_EMIT insertionReady(session->structured ? SpokenStructure::tidy(polished)
                                                                  : polished,
                                              InsertionQuality::polished);
                    } else {
                        Q_EMIT insertionReady(raw, InsertionQuality::rawFallback);
                    }
                } else {
                    Q_EMIT insertionReady(raw, InsertionQuality::rawFallback);
                }
            }
        }
    }

    if (!alive)
        co_return;
    release(session);
    Q_EMIT stateChanged(DictationState::idle());
}

void DictationController::fail(const std::shared_ptr<Session> &session, const QString &message,
                               std::exception_ptr error)
{
    if (auto code = refusalCode(error))
        Q_EMIT refused(code);
    else if (isServerFailure(error))
        Q_EMIT serviceFailed();
    Q_EMIT stateChanged(DictationState::error(message));
    release(session);
}

// Forgets a session that has drained or failed. Only the session's own fields go: a begin parked
// behind it keeps its recorded gesture and its audio, unless that begin is the one that started
// this session and never got to hand its audio over.
void DictationController::release(const std::shared_ptr<Session> &session)
{
    if (m_session == session)
        m_session.reset();
    session->liveCoordinator.reset();
    session->finishing = false;
    session->discarding = false;
    if (session->handingOver) {
        session->handingOver = false;
        dropParkedBegin();
    } else if (!m_beginIsParked) {
        // No begin waits for this session any more (a repeated begin may have taken over its
        // hand-over): a gesture still recorded was meant for it and must not end the next one.
        m_parkedGestureEnd = ParkedGestureEnd::none;
    }
}

// A repeated begin while a parked one is still starting its session: the parked audio is
// dropped and the starting session no longer has anything to hand over.
void DictationController::abandonHandOver()
{
    m_beginIsParked = false;
    m_parkedAudio.clear();
    if (m_session)
        m_session->handingOver = false;
}

void DictationController::dropParkedBegin()
{
    m_beginIsParked = false;
    m_parkedGestureEnd = ParkedGestureEnd::none;
    m_parkedAudio.clear();
}

} // namespace Quillora

#include "moc_DictationController.cpp"
