/*
 * Runs one dictation on the recogniser and hands its transcript out as a stream. `startSession()`
 * settles permission, language and availability, then begins listening and connects the
 * recogniser's signals; `send()` feeds audio, and `endSession()` asks for the final result under a
 * watchdog. Partial results, ticks and the last flush go through `m_stabilizer` and
 * `emitUpdates()`. `m_continuation` is the open stream: `finish()` empties it, and callbacks that
 * come later find it empty and return. `m_hasRequest` stays set until `tearDown()` has cancelled
 * the recogniser.
 */
#include "app/Engines/Speech/OnDeviceTranscriber.h"
#include "Base/Later.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QPromise>

#include <QCoro/QCoroFuture>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Quillora {

OnDeviceSpeechError OnDeviceSpeechError::notAuthorized(const QString &status,
                                                       const QString &location)
{
    return OnDeviceSpeechError(Kind::notAuthorized,
                               u"Speech recognition is not authorized ("_s + status
                                   + u"). Grant it in "_s + location + u"."_s);
}

OnDeviceSpeechError OnDeviceSpeechError::recognizerUnavailable(const QString &languageName)
{
    return OnDeviceSpeechError(Kind::recognizerUnavailable,
                               u"The "_s + languageName
                                   + u" speech recognizer is unavailable right now."_s);
}

OnDeviceSpeechError OnDeviceSpeechError::languageUnavailable(const SpokenLanguage &language,
                                                             SpeechAssetState state)
{
    return OnDeviceSpeechError(Kind::languageUnavailable,
                               SpeechAssetTexts::headline(state, language));
}

OnDeviceSpeechError OnDeviceSpeechError::recognitionFailed(const QString &message)
{
    return OnDeviceSpeechError(Kind::recognitionFailed, u"Speech recognition failed: "_s + message);
}

OnDeviceSpeechError OnDeviceSpeechError::sessionAlreadyStarted()
{
    return OnDeviceSpeechError(Kind::sessionAlreadyStarted,
                               u"A dictation session is already running."_s);
}

OnDeviceSpeechError OnDeviceSpeechError::authorizationTimedOut()
{
    return OnDeviceSpeechError(Kind::authorizationTimedOut,
                               u"Speech recognition permission was requested but not answered. "
                               u"Grant it, then dictate again."_s);
}

OnDeviceSpeechError OnDeviceSpeechError::audioBufferAllocationFailed()
{
    return OnDeviceSpeechError(Kind::audioBufferAllocationFailed,
                               u"Could not build an audio buffer for the recognizer."_s);
}

namespace {

// Where the desktop's answer to the prompt and the time-out meet: the first one settles it, on
// whatever thread it arrives; the later one changes nothing.
class AuthorizationWaiter final {
public:
    AuthorizationWaiter() { m_promise.start(); }

    void settle(std::optional<PermissionState> status)
    {
        {
            // The lock covers the flag alone. The result is reported after it is released, so
            // nothing that runs in response to `finish()` runs under the lock.
            std::lock_guard lock(m_lock);
            if (m_didSettle)
                return;
            m_didSettle = true;
        }
        m_promise.addResult(status);
        m_promise.finish();
    }

    QFuture<std::optional<PermissionState>> value() { return m_promise.future(); }

private:
    std::mutex m_lock;
    bool m_didSettle = false;
    QPromise<std::optional<PermissionState>> m_promise;
};

} // namespace

// `m_corrections` and `m_stabilizer` read `m_configuration`, not the parameter, which has been
// moved from by then. This relies on `m_configuration` being declared before them in the class.
OnDeviceTranscriber::OnDeviceTranscriber(Configuration configuration, Parts parts, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_parts(std::move(parts))
    , m_corrections(CorrectionPass::prepare(m_configuration.corrections))
    , m_stabilizer(m_configuration.quietInterval)
{
    // The size test matters: `resize()` on a shorter list would fill it up with empty strings.
    if (m_configuration.contextualStrings.size() > maximumContextualStrings)
        m_configuration.contextualStrings.resize(maximumContextualStrings);
}

OnDeviceTranscriber::~OnDeviceTranscriber()
{
    // `startSession()` and `makeRecognizer()` hold watches on this lifetime across their awaits.
    // It ends before `tearDown()`, so whatever finishing the stream sets off already finds it
    // ended.
    m_lifetime.end();
    tearDown();
}

QString OnDeviceTranscriber::describe(PermissionState state)
{
    switch (state) {
    case PermissionState::notDetermined:
        return u"not determined"_s;
    case PermissionState::denied:
        return u"denied"_s;
    case PermissionState::restricted:
        return u"restricted"_s;
    case PermissionState::authorized:
        return u"authorized"_s;
    }
    return u"unknown status %1"_s.arg(int(state));
}

QCoro::Task<> OnDeviceTranscriber::ensureAuthorized()
{
    const PermissionState current = m_parts.permissions->speechRecognition();
    if (current == PermissionState::authorized)
        co_return;
    // The desktop is asked only while the question is open; a denied or restricted state fails at
    // once, without a prompt.
    if (current != PermissionState::notDetermined) {
        throw OnDeviceSpeechError::notAuthorized(
            describe(current),
            m_parts.permissions->words().location(Requirement::speechRecognition));
    }
    // Shared by the timer, the permission callback and this coroutine, so an answer that comes
    // after the time-out still finds a live waiter and is ignored there.
    auto waiter = std::make_shared<AuthorizationWaiter>();
    // The timer runs before the prompt is requested. Should the answer come during the request
    // itself, the future is already finished when it is awaited.
    ClockTimer timeout = m_parts.clock->schedule(m_configuration.authorizationTimeout, this,
                                                 [waiter] { waiter->settle(std::nullopt); });
    m_parts.permissions->requestSpeechRecognition(
        [waiter](PermissionState answer) { waiter->settle(answer); });
    QFuture<std::optional<PermissionState>> answered = waiter->value();
    const std::optional<PermissionState> status = co_await answered;
    timeout.cancel();
    // Only the timer settles with an empty value, so empty means nobody answered in time.
    if (!status)
        throw OnDeviceSpeechError::authorizationTimedOut();
    if (*status != PermissionState::authorized) {
        throw OnDeviceSpeechError::notAuthorized(
            describe(*status),
            m_parts.permissions->words().location(Requirement::speechRecognition));
    }
}

QCoro::Task<bool> OnDeviceTranscriber::waitForAvailability()
{
    // Local owners, because the loop uses both again after each pause without going through this
    // object.
    const std::shared_ptr<Clock> clock = m_parts.clock;
    const std::shared_ptr<SpeechRecognizer> recognizer = m_parts.recognizer;
    const double start = clock->uptime();
    for (;;) {
        // Availability is tested before the time, so there is one more look after the last pause.
        // Started at uptime 100.0, the loop gives up at the first look at or after 102.0.
        if (recognizer->availability().available)
            co_return true;
        if (clock->uptime() - start >= availabilityWait)
            co_return false;
        QCoro::Task<bool> pause = clock->sleep(availabilityPoll);
        co_await std::move(pause);
    }
}

QCoro::Task<> OnDeviceTranscriber::makeRecognizer()
{
    const Lifetime::Watch alive = m_lifetime.watch();
    QCoro::Task<> authorizing = ensureAuthorized();
    co_await std::move(authorizing);
    // The prompt can stay open for seconds and the transcriber may be gone by then. Returning here
    // is not success: `startSession()` tests its own watch before it goes on.
    if (!alive)
        co_return;
    const SpokenLanguage language = m_configuration.language;
    const SpeechAssetState state = m_parts.assets->state(language);
    switch (state) {
    case SpeechAssetState::installed: {
        // The catalogue and the recogniser are asked separately. A language the catalogue has as
        // installed but the recogniser does not list is reported as unsupported.
        if (!m_parts.recognizer->supportedLocales().contains(language.identifier()))
            throw OnDeviceSpeechError::languageUnavailable(language, SpeechAssetState::unsupported);
        QCoro::Task<bool> waiting = waitForAvailability();
        const bool available = co_await std::move(waiting);
        if (!available)
            throw OnDeviceSpeechError::recognizerUnavailable(language.displayName());
        co_return;
    }
    case SpeechAssetState::unsupported:
    case SpeechAssetState::installing:
        throw OnDeviceSpeechError::languageUnavailable(language, state);
    case SpeechAssetState::notInstalled:
    case SpeechAssetState::stalled:
        // This dictation fails rather than waiting for the install. The error carries
        // `installing`, the state after the request, not the one read above.
        m_parts.assets->requestInstall(language);
        throw OnDeviceSpeechError::languageUnavailable(language, SpeechAssetState::installing);
    }
}

QCoro::Task<AsyncStream<TranscriptUpdate>> OnDeviceTranscriber::startSession()
{
    // `m_hasRequest` is still false while the first call is suspended in its preparation;
    // `m_isStarting` covers that gap, so two starts cannot overlap.
    if (m_hasRequest || m_isStarting)
        throw OnDeviceSpeechError::sessionAlreadyStarted();
    const Lifetime::Watch alive = m_lifetime.watch();
    // Set before the first await, so that `send()` keeps audio arriving during the preparation
    // instead of dropping it.
    m_isStarting = true;
    m_earlyAudio.clear();
    try {
        QCoro::Task<> making = makeRecognizer();
        co_await std::move(making);
    } catch (...) {
        // Members are reset only while the object exists. With the flag cleared, a later call may
        // try again.
        if (alive) {
            m_isStarting = false;
            m_earlyAudio.clear();
        }
        throw;
    }
    if (!alive)
        throw OnDeviceSpeechError::recognizerUnavailable(m_configuration.language.displayName());
    // No await lies between here and setting `m_hasRequest`, so a `send()` on this thread finds
    // one of the two set and its audio is not lost in between.
    m_isStarting = false;
    const std::shared_ptr<SpeechRecognizer> recognizer = m_parts.recognizer;
    // The general language model listens: the expected phrases are hints, not the only
    // sentences the user may say, so they never become a grammar.
    if (recognizer->begin(m_configuration.language.identifier()) != ActionResult::ok) {
        m_earlyAudio.clear();
        throw OnDeviceSpeechError::recognizerUnavailable(m_configuration.language.displayName());
    }
    // From here on `tearDown()` has a recogniser session to cancel; when `begin()` fails, the flag
    // stays false and there is none.
    m_hasRequest = true;
    m_stabilizer = PartialStabilizer(m_configuration.quietInterval);
    m_lastCumulative.clear();
    m_sessionStart = m_parts.clock->uptime();
    m_isEnding = false;

    AsyncStream<TranscriptUpdate> updates;
    // Both are handles to one stream: what is yielded through `m_continuation` reaches the caller
    // who gets `updates`.
    m_continuation = updates;
    // Apart from the destructor this is the one route to `tearDown()`. `finish()` closes the
    // stream but neither disconnects nor cancels the recogniser.
    updates.onTermination(laterOn(this, &OnDeviceTranscriber::tearDown));
    // Kept for `tearDown()` to undo: the recogniser goes on to other dictations, whose results
    // must not arrive here.
    m_connections = {
        connect(recognizer.get(), &SpeechRecognizer::partial, this,
                [this](const QString &cumulative) { receive(cumulative, false); }),
        connect(recognizer.get(), &SpeechRecognizer::finalResult, this,
                [this](const QString &cumulative) { receive(cumulative, true); }),
        connect(recognizer.get(), &SpeechRecognizer::failed, this,
                [this](const QString &message) { receiveFailure(message); }),
    };
    scheduleTick();
    // Audio that arrived while the recogniser was being prepared, in its order.
    const QList<QByteArray> early = std::exchange(m_earlyAudio, {});
    // `m_isStarting` is false by now, otherwise `send()` would queue the chunks again. `send()`
    // awaits nothing itself, so newer audio does not slip in between them.
    for (const QByteArray &chunk : early) {
        QCoro::Task<> sending = send(chunk);
        co_await std::move(sending);
    }
    co_return updates;
}

QCoro::Task<> OnDeviceTranscriber::send(QByteArray audio)
{
    // Tested before `m_hasRequest`, which is still false during the preparation and would discard
    // the chunk.
    if (m_isStarting && !audio.isEmpty()) {
        m_earlyAudio.append(audio);
        co_return;
    }
    if (!m_hasRequest || m_isEnding || audio.isEmpty())
        co_return;
    // Whole 16-bit samples only; a trailing odd byte is dropped.
    const qsizetype frames = audio.size() / 2;
    // Empty audio has returned above, so this is a chunk of a single byte (1 / 2 = 0); it ends the
    // stream with an error.
    if (frames < 1) {
        finish(std::make_exception_ptr(OnDeviceSpeechError::audioBufferAllocationFailed()));
        co_return;
    }
    // A chunk of 5 bytes holds 2 samples, so 4 bytes are passed on.
    m_parts.recognizer->feed(audio.left(frames * 2));
}

QCoro::Task<> OnDeviceTranscriber::endSession()
{
    if (!m_hasRequest || m_isEnding)
        co_return;
    // Set before `end()` is called, so a failure reported in response already counts as the end in
    // `receiveFailure()`. It also turns a second `endSession()` into a no-op that leaves the
    // watchdog's time alone.
    m_isEnding = true;
    m_ticker.cancel();
    m_parts.recognizer->end();
    m_finalizationWatchdog.cancel();
    // Bound to this object: a transcriber that is gone is never touched.
    m_finalizationWatchdog = m_parts.clock->schedule(m_configuration.finalizationTimeout, this,
                                                     [this] { forceFinalize(); });
}

double OnDeviceTranscriber::sessionTime() const
{
    return m_parts.clock->uptime() - m_sessionStart;
}

void OnDeviceTranscriber::receive(const QString &cumulative, bool isFinal)
{
    if (!m_continuation)
        return;
    // The recogniser may revise any part of its text, so the corrections run over the whole
    // transcript each time. The corrected text is kept for `tick()` and for a forced end.
    m_lastCumulative = CorrectionPass::apply(m_corrections, cumulative);
    if (isFinal) {
        // The flush has to come before `finish()`, which empties `m_continuation`; after that
        // `emitUpdates()` drops everything.
        emitUpdates(m_stabilizer.flush(m_lastCumulative));
        finish();
        return;
    }
    emitUpdates(m_stabilizer.ingest(m_lastCumulative, sessionTime()));
}

void OnDeviceTranscriber::receiveFailure(const QString &message)
{
    if (!m_continuation)
        return;
    if (m_isEnding) {
        // A failure while ending counts as the end: what was heard stands.
        emitUpdates(m_stabilizer.flush(m_lastCumulative));
        finish();
        return;
    }
    // In the middle of a dictation the pending tail is not flushed; the stream ends with the
    // error.
    finish(std::make_exception_ptr(OnDeviceSpeechError::recognitionFailed(message)));
}

void OnDeviceTranscriber::scheduleTick()
{
    m_ticker.cancel();
    m_ticker = m_parts.clock->schedule(tickInterval, this, [this] { tick(); });
}

void OnDeviceTranscriber::tick()
{
    // Each tick offers the same text with a later time. With the default quiet interval of 0.9,
    // text that stopped at 3.0 is looked at around 3.2, 3.4, 3.6, 3.8 and 4.0, the last being the
    // first look after the interval has passed.
    if (!m_continuation || m_isEnding)
        return;
    // A tail settles during a pause in which the recogniser sends nothing.
    emitUpdates(m_stabilizer.ingest(m_lastCumulative, sessionTime()));
    // Tested again because the stream may have closed or the dictation begun to end while the
    // updates went out. Each timer fires once, so the ticking stops unless it is renewed here.
    if (m_continuation && !m_isEnding)
        scheduleTick();
}

void OnDeviceTranscriber::emitUpdates(const std::vector<TranscriptUpdate> &updates)
{
    if (!m_continuation)
        return;
    for (const TranscriptUpdate &update : updates)
        m_continuation->yield(update);
}

void OnDeviceTranscriber::forceFinalize()
{
    if (!m_continuation)
        return;
    // The final result did not come in time: the last transcript is taken as final and the stream
    // ends without an error.
    emitUpdates(m_stabilizer.flush(m_lastCumulative));
    finish();
}

void OnDeviceTranscriber::finish(std::exception_ptr error)
{
    m_ticker.cancel();
    m_finalizationWatchdog.cancel();
    if (!m_continuation)
        return;
    // The member is emptied before the stream is finished, so a `finish()` reached again through
    // `tearDown()` returns early and the stream is finished once.
    const AsyncStream<TranscriptUpdate> updates = *std::exchange(m_continuation, std::nullopt);
    if (error)
        updates.finish(error);
    else
        updates.finish();
}

void OnDeviceTranscriber::tearDown()
{
    // Does nothing to a stream already finished; one still open ends normally. All of `tearDown()`
    // may run twice, after the stream's end and from the destructor: the second time there are no
    // connections left and the flag is false.
    finish();
    // Disconnected before `cancel()`, so nothing the recogniser emits while cancelling comes back
    // to this object.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (std::exchange(m_hasRequest, false)) {
        // The recogniser serves the next dictation too: nothing more of this one may reach it.
        m_parts.recognizer->cancel();
    }
}

} // namespace Quillora

#include "moc_OnDeviceTranscriber.cpp"
