/*
 * Fills the cells of the style room by running the local model on one slot at a time. `prepare`
 * and `retry` queue slots and schedule a probe of the server; the probe either sets `m_identity`,
 * which lets `pump` start generations, or sets an outage and turns the queued slots into offline
 * cells. `run` streams a rewrite into its cell, has the guard vet it and caches the outcome, after
 * which `pump` takes the next slot. The coroutines can outlive the engine, so after a wait they
 * check the guard pointer and the closing token before touching members.
 */
#include "StyleRoom/StylePreviewEngine.h"

#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "Polish/PolishError.h"
#include "Polish/PolishGuard.h"
#include "Service/BoundedGet.h"
#include "Service/HttpExchange.h"
#include "Service/NetworkError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

#include <tuple>

using namespace Qt::StringLiterals;

namespace Quillora {

// Orders by transcript, then language identifier, then the register's numeric value, so slots that
// differ in one of these get cells of their own.
bool StylePreviewSlot::operator<(const StylePreviewSlot &other) const
{
    return std::tuple(transcript, language.identifier(), static_cast<int>(style))
        < std::tuple(other.transcript, other.language.identifier(), static_cast<int>(other.style));
}

QString StyleOutage::message() const
{
    switch (m_kind) {
    case Kind::notLocal:
        return u"Rewriting a sentence four times every time you open a tab is only honest when it "
               "costs nothing. Quillora is set to polish somewhere other than this computer, so "
               "these cards show your words as spoken instead. To watch each style rewrite them, "
               "start Quillora with "_s
            + ProviderSelection::polishVariable
            + u"=ollama and the local engine (Ollama) running."_s;
    case Kind::serverNotRunning:
        return u"Quillora polishes on your computer. These cards show your words as spoken \u2014 "
               u"start "
               "the local engine to watch each style rewrite them."_s;
    case Kind::modelNotPulled:
        return u"Ollama is running but `"_s + m_model
            + u"` is not on this computer yet. Pull it and the cards fill themselves in."_s;
    }
    return {};
}

StylePreviewCell StylePreviewCell::deterministic(QString text)
{
    StylePreviewCell cell(Kind::deterministic);
    cell.m_text = std::move(text);
    return cell;
}

StylePreviewCell StylePreviewCell::waiting(QString specimen)
{
    StylePreviewCell cell(Kind::waiting);
    cell.m_text = std::move(specimen);
    return cell;
}

StylePreviewCell StylePreviewCell::running(QString specimen, QString partial)
{
    StylePreviewCell cell(Kind::running);
    cell.m_text = std::move(specimen);
    cell.m_partial = std::move(partial);
    return cell;
}

StylePreviewCell StylePreviewCell::done(StylePreviewResult result)
{
    StylePreviewCell cell(Kind::done);
    cell.m_result = std::move(result);
    return cell;
}

StylePreviewCell StylePreviewCell::offline(QString specimen, StyleOutage outage)
{
    StylePreviewCell cell(Kind::offline);
    cell.m_text = std::move(specimen);
    cell.m_outage = std::move(outage);
    return cell;
}

StylePreviewCell StylePreviewCell::failed(QString specimen, StylePreviewFailure failure)
{
    StylePreviewCell cell(Kind::failed);
    cell.m_text = std::move(specimen);
    cell.m_failure = std::move(failure);
    return cell;
}

QString StylePreviewCell::text() const
{
    switch (m_kind) {
    case Kind::running:
        // Until the first words of the rewrite arrive, the card keeps showing the sample.
        return m_partial.isEmpty() ? m_text : m_partial;
    case Kind::done:
        return m_result->text;
    default:
        return m_text;
    }
}

// The text whose room the card should keep. While running it is the longer of sample and partial,
// counted in graphemes: with a sample of 80, a partial of 30 yields the sample and one of 95 the
// partial, so the room does not shrink when a rewrite begins.
QString StylePreviewCell::reservation() const
{
    switch (m_kind) {
    case Kind::running:
        return Text::graphemeCount(m_partial) > Text::graphemeCount(m_text) ? m_partial : m_text;
    case Kind::done:
        return m_result->text;
    default:
        return m_text;
    }
}

// Whether `text()` gives the words as spoken. A refused result counts as raw because `run` stores
// the transcript as its text, and a running cell stops being raw with its first partial text.
bool StylePreviewCell::isRaw() const
{
    switch (m_kind) {
    case Kind::deterministic:
        return false;
    case Kind::running:
        return m_partial.isEmpty();
    case Kind::done:
        return m_result->wasRefused();
    default:
        return true;
    }
}

// One generation: its stream and whether the watchdog cancelled it.
struct StylePreviewEngine::RunControl {
    // Shared by `run` and its watchdog, whose frames own it; `m_current` merely observes it.
    // `cancelled` tells `run` that the stream was stopped for stalling and did not end by itself.
    AsyncStream<QString> stream;
    bool cancelled = false;
    CancelSource stopWatchdog;
};

StylePreviewEngine::StylePreviewEngine(Configuration configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_cacheStore(m_configuration.cacheDirectory)
{
    // A network manager passed in stays the caller's; one is created and owned here when the
    // configuration brings none.
    if (!m_configuration.network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_configuration.network = m_ownNetwork.get();
    }
    m_polisher = std::make_unique<OllamaPolisher>(OllamaPolisher::defaultModel(),
                                                  m_configuration.baseURL, m_configuration.network);
    m_cache = m_cacheStore.load(m_configuration.clock->now());
    m_lastDelta = m_configuration.clock->uptime();
}

StylePreviewEngine::~StylePreviewEngine()
{
    // A generation suspended on the model's stream, and its watchdog suspended on the clock,
    // would otherwise keep their frames for the life of the process. Ended here, each resumes
    // while the members it reads still exist, sees the engine closing and returns.
    m_closing.cancel();
    m_queue.clear();
    // Yields nothing when no generation is in progress, since the coroutine frames are the owners
    // of the control.
    if (const auto control = m_current.lock()) {
        control->stopWatchdog.cancel();
        control->stream.cancel();
    }
}

// None both for a slot never asked for and for one still waiting in the queue, which gets its cell
// when it runs, is found in the cache or meets an outage.
std::optional<StylePreviewCell> StylePreviewEngine::cell(const StylePreviewSlot &slot) const
{
    const auto it = m_cells.find(slot);
    if (it == m_cells.end())
        return std::nullopt;
    return it->second;
}

void StylePreviewEngine::prepare(const QString &specimen, const SpokenLanguage &language,
                                 std::optional<StyleRegister> first)
{
    startEnsureIdentity();
    // Drops waiting slots of an earlier sample. A generation already running is left to finish,
    // and existing cells stay.
    std::erase_if(m_queue,
                  [&](const StylePreviewSlot &slot) { return slot.transcript != specimen; });
    // Queued ahead of the others. The loop below offers the same slot again, which `enqueue`
    // ignores because it is already queued or has a cell.
    if (first && runsModel(*first))
        enqueue({ *first, specimen, language });
    for (StyleRegister style : StyleRegisters::allCases) {
        if (runsModel(style))
            enqueue({ style, specimen, language });
    }
}

// The order matters: `enqueue` ignores a slot that still has a cell, so the old cell goes first.
// Resetting the identity keeps `pump` from starting the slot until a probe has confirmed the
// server and model again.
void StylePreviewEngine::retry(StyleRegister style, const QString &specimen,
                               const SpokenLanguage &language)
{
    const StylePreviewSlot slot { style, specimen, language };
    removeCell(slot);
    setOutage(std::nullopt);
    m_identity.reset();
    enqueue(slot);
    startEnsureIdentity();
}

void StylePreviewEngine::enqueue(const StylePreviewSlot &slot)
{
    // A cell of whatever kind blocks queueing, failed and offline ones included; it has to be
    // removed before the slot can run again.
    if (m_cells.contains(slot))
        return;
    if (std::find(m_queue.begin(), m_queue.end(), slot) != m_queue.end())
        return;
    // With the identity known, a cached result is shown at once, without waiting behind other
    // generations. Without it no key can be made, and `run` does the lookup later.
    if (m_identity) {
        if (const auto context = StylePreview::context(slot.style, slot.language)) {
            const auto key = StylePreviewKey::make(slot.transcript, *context, *m_identity);
            if (const auto result = m_cache.result(key)) {
                setCell(slot, StylePreviewCell::done(*result));
                return;
            }
        }
    }
    m_queue.push_back(slot);
    pump();
}

// The engine is the timer's context object, so the call is dropped if the engine is destroyed
// first.
void StylePreviewEngine::startEnsureIdentity()
{
    // After the caller returns, so the slots it queues are there to be drained or run.
    QTimer::singleShot(0, this, [this] { ensureIdentity(); });
}

// Three outcomes: `answered` false means no reply came; true without a body means a reply that is
// too large or has a status other than 200; true with a body is usable. `answered` must stay valid
// until the task ends, which holds because the caller awaits it. After its wait this touches no
// member, so it can finish once the engine is gone.
QCoro::Task<std::optional<QByteArray>> StylePreviewEngine::fetch(QString path, bool *answered)
{
    *answered = false;
    // Over a socket of its own: the server is on this computer and answers at once, sooner than
    // a limit on the network manager's read-ahead could follow the request.
    Http::BoundedReply reply;
    try {
        auto reading = Http::boundedGet(Http::appendingPath(m_configuration.baseURL, path),
                                        probeReplyCeiling, probeTimeout);
        reply = co_await std::move(reading);
    } catch (const Http::ReplyTooLargeError &) {
        // The server is up and answered, with nothing usable: read as a malformed answer.
        *answered = true;
        co_return std::nullopt;
    } catch (const Error &) {
        co_return std::nullopt;
    }
    *answered = true;
    if (reply.status != 200)
        co_return std::nullopt;
    co_return std::move(reply.body);
}

QCoro::Task<> StylePreviewEngine::ensureIdentity()
{
    // A known identity needs no probe, and a probe under way serves slots queued meanwhile, since
    // the queue is read when it ends.
    if (m_identity || m_isProbing)
        co_return;
    const PolishProvider provider = ProviderSelection::resolve(m_configuration.environment).polish;
    // Nothing is sent to the server when polishing is set to another provider.
    if (provider != PolishProvider::ollama) {
        setOutage(StyleOutage::notLocal(provider));
        drainIntoOutage();
        co_return;
    }
    setProbing(true);
    QPointer<StylePreviewEngine> guard(this);
    const CancelToken closing = m_closing.token();

    bool versionAnswered = false;
    // Named, not temporaries: GCC 12 may destroy the arguments of an inline co_await twice.
    auto versionFetch = fetch(u"api/version"_s, &versionAnswered);
    const auto versionBody = co_await std::move(versionFetch);
    if (!guard || closing.isCancelled())
        co_return;
    if (!versionAnswered) {
        // The outage is set before draining, because `drainIntoOutage` does nothing without one.
        setOutage(StyleOutage::serverNotRunning());
        drainIntoOutage();
        setProbing(false);
        co_return;
    }
    // A server that answers without a usable version is still up; the version only keys the
    // cache, so it is taken as empty.
    QString runtime;
    if (versionBody) {
        const QJsonValue version
            = QJsonDocument::fromJson(*versionBody).object().value(u"version"_s);
        if (version.isString())
            runtime = version.toString();
    }

    bool tagsAnswered = false;
    auto tagsFetch = fetch(u"api/tags"_s, &tagsAnswered);
    const auto tagsBody = co_await std::move(tagsFetch);
    if (!guard || closing.isCancelled())
        co_return;
    if (!tagsAnswered) {
        setOutage(StyleOutage::serverNotRunning());
        drainIntoOutage();
        setProbing(false);
        co_return;
    }
    // Entry by entry: a model the engine does not use may lack any field; only the default
    // model's entry must carry its digest.
    std::optional<QString> digest;
    if (tagsBody) {
        // Malformed JSON yields an empty object and then an empty array, so the loop does not run
        // and the model is reported as not pulled.
        const QJsonValue models = QJsonDocument::fromJson(*tagsBody).object().value(u"models"_s);
        for (const QJsonValue &entry : models.toArray()) {
            const QJsonObject model = entry.toObject();
            const QJsonValue name = model.value(u"name"_s);
            if (!name.isString() || name.toString() != OllamaPolisher::defaultModel())
                continue;
            if (model.value(u"digest"_s).isString())
                digest = model.value(u"digest"_s).toString();
            // Stops at the first entry with the right name, even when that entry has no digest.
            break;
        }
    }
    // The server answered, so whatever is missing, it is not down: without the model listed with
    // its digest, the model is what is missing.
    if (!digest) {
        setOutage(StyleOutage::modelNotPulled(OllamaPolisher::defaultModel()));
        drainIntoOutage();
        setProbing(false);
        co_return;
    }
    // Set before the offline cells are retired: `enqueue` needs the identity to look in the cache,
    // and `pump` to start a run.
    m_identity = StyleModelIdentity { OllamaPolisher::defaultModel(), *digest, runtime };
    setOutage(std::nullopt);
    retireOfflineCells();
    // Needed for slots queued before the identity was known; with no offline cells to retire,
    // nothing else would start them.
    pump();
    setProbing(false);
}

void StylePreviewEngine::pump()
{
    if (m_isRunning || !m_identity || m_queue.empty())
        return;
    const StylePreviewSlot slot = m_queue.front();
    m_queue.pop_front();
    // Set before the coroutine starts, as `run` can change a cell before its first wait, and a
    // slot handling that signal may call `prepare` and arrive here again.
    m_isRunning = true;
    QPointer<StylePreviewEngine> guard(this);
    // The lambda captures nothing and takes its state as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda, which is gone once this
    // statement ends, while the frame may still be suspended.
    [](QPointer<StylePreviewEngine> engine, CancelToken closing,
       StylePreviewSlot slot) -> QCoro::Task<> {
        auto running = engine->run(slot);
        co_await std::move(running);
        if (!engine || closing.isCancelled())
            co_return;
        // Reached after a cache hit, a failure or a success alike, so one failed slot does not
        // hold up the queue.
        engine->m_isRunning = false;
        engine->pump();
    }(guard, m_closing.token(), slot);
}

// Stops a generation that has gone quiet. The limit is on the silence since the last delta, not on
// the whole duration, so a slow but steady model may continue. The check follows a sleep, so a
// stall is noticed up to about one `watchdogInterval` after `stallLimit` has passed.
QCoro::Task<> StylePreviewEngine::watchdog(std::shared_ptr<RunControl> control, CancelToken stop)
{
    QPointer<StylePreviewEngine> guard(this);
    const CancelToken closing = m_closing.token();
    // A shared copy keeps the clock alive during the sleep, even if the engine goes away.
    const std::shared_ptr<Clock> clock = m_configuration.clock;
    while (!stop.isCancelled()) {
        co_await clock->sleep(watchdogInterval, stop);
        if (stop.isCancelled() || !guard || closing.isCancelled())
            co_return;
        // Monotonic time: a change of the wall clock neither fires nor delays the watchdog.
        if (clock->uptime() - m_lastDelta > stallLimit) {
            // Set before the stream is cancelled, so that `run` finds the flag when it resumes and
            // does not take the end of the stream for a finished rewrite.
            control->cancelled = true;
            control->stream.cancel();
            co_return;
        }
    }
}

namespace {

// The most of a rewrite in progress that its card shows: many times what a rewrite of the sample
// sentence runs to. A model that keeps writing past it leaves the card as it is, so laying the card
// out again never holds up the reading of what it writes; the whole text is still vetted.
constexpr qsizetype shownWhileRunning = 4096;

QString shownPart(const QString &text)
{
    if (text.size() <= shownWhileRunning)
        return text;
    // Sizes count UTF-16 units. If the unit at index 4095 is the first half of a surrogate pair,
    // the cut moves back to 4095 units so the pair is not split.
    qsizetype end = shownWhileRunning;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end);
}

} // namespace

QCoro::Task<> StylePreviewEngine::run(StylePreviewSlot slot)
{
    if (!m_identity)
        co_return;
    const auto context = StylePreview::context(slot.style, slot.language);
    if (!context)
        co_return;
    // Made before the generation begins, so the result is filed under the identity it started with
    // even if `m_identity` is reset meanwhile.
    const StylePreviewKey key = StylePreviewKey::make(slot.transcript, *context, *m_identity);
    // Slots queued before the identity was known get their first cache lookup here.
    if (const auto cached = m_cache.result(key)) {
        setCell(slot, StylePreviewCell::done(*cached));
        co_return;
    }
    setCell(slot, StylePreviewCell::running(slot.transcript, {}));
    // Restarts the silence count; otherwise the time since the previous generation would count as
    // a stall of this one.
    m_lastDelta = m_configuration.clock->uptime();

    QPointer<StylePreviewEngine> guard(this);
    const CancelToken closing = m_closing.token();
    auto control = std::make_shared<RunControl>();
    control->stream = m_polisher->polish(slot.transcript, *context);
    // Lets the destructor reach this generation and end it.
    m_current = control;
    // Not awaited: it runs beside the loop below until `stopWatchdog` is cancelled or it stops the
    // stream itself.
    watchdog(control, control->stopWatchdog.token());

    QString text;
    std::exception_ptr error;
    try {
        while (true) {
            auto next = control->stream.next();
            std::optional<QString> delta = co_await next;
            if (!guard || closing.isCancelled())
                co_return;
            // Tested before the end of the stream, so that a stalled rewrite becomes a failure and
            // its unfinished text is neither vetted nor cached.
            if (control->cancelled)
                throw CancelledError();
            if (!delta)
                break;
            text += *delta;
            // What came with this delta is shown with it: the card lays its text out again on
            // every change, once per delta would fall behind a model that writes quickly.
            while (const std::optional<QString> more = control->stream.nextBuffered())
                text += *more;
            m_lastDelta = m_configuration.clock->uptime();
            setCell(slot, StylePreviewCell::running(slot.transcript, shownPart(text)));
        }
    } catch (...) {
        // Kept for later so that success and failure both pass through the stop of the watchdog
        // below.
        error = std::current_exception();
    }
    control->stopWatchdog.cancel();
    if (!guard || closing.isCancelled())
        co_return;
    if (error) {
        // Classifying may also set an outage and turn the queued slots offline. This slot still
        // becomes failed, not offline, so a later successful probe does not requeue it; `retry`
        // does.
        const StylePreviewFailure failure = classify(error);
        setCell(slot, StylePreviewCell::failed(slot.transcript, failure));
        co_return;
    }
    const PolishVerdict verdict = PolishGuard::check(text, slot.transcript, false);
    StylePreviewResult result;
    if (const auto accepted = verdict.acceptedText()) {
        result = { *accepted, std::nullopt, m_configuration.clock->now() };
    } else {
        // A refusal is cached like an accepted rewrite, so the same key does not run the model
        // again just to be refused.
        result = { slot.transcript, verdict.rejection(), m_configuration.clock->now() };
    }
    setCell(slot, StylePreviewCell::done(result));
    m_cache.store(result, key);
    try {
        m_cacheStore.save(m_cache);
    } catch (const Error &) {
        // The result stays in memory for the life of the process.
    }
}

// Turns an error into the text of a failed cell and, where the cause concerns the server or the
// model itself, into an outage for the waiting slots too. Handlers are tried from top to bottom,
// so the specific types must stay above the general ones.
StylePreviewFailure StylePreviewEngine::classify(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return { StylePreviewFailure::Kind::tookTooLong, {} };
    } catch (const PolishError &polish) {
        if (polish.status() == 404) {
            setOutage(StyleOutage::modelNotPulled(OllamaPolisher::defaultModel()));
            // Without this reset the next `ensureIdentity` would return early and never notice
            // that the model has been pulled.
            m_identity.reset();
            drainIntoOutage();
            return { StylePreviewFailure::Kind::provider, u"The model hasn't been pulled yet."_s };
        }
        return { StylePreviewFailure::Kind::provider, polish.description() };
    } catch (const NetworkError &network) {
        // These four codes are read as a server that is down, which would fail the waiting slots
        // too. Other codes fail this slot alone, and the queue goes on.
        switch (network.code()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TimeoutError:
            setOutage(StyleOutage::serverNotRunning());
            m_identity.reset();
            drainIntoOutage();
            return { StylePreviewFailure::Kind::provider, u"The local model isn't running."_s };
        default:
            return { StylePreviewFailure::Kind::provider, network.description() };
        }
    } catch (const OllamaError &ollama) {
        return { StylePreviewFailure::Kind::provider, ollama.text() };
    } catch (const Error &other) {
        return { StylePreviewFailure::Kind::provider, other.description() };
    } catch (const std::exception &other) {
        return { StylePreviewFailure::Kind::provider, QString::fromUtf8(other.what()) };
    }
}

void StylePreviewEngine::drainIntoOutage()
{
    if (!m_outage)
        return;
    // The queue is emptied before cells change, so a slot that reacts to `cellsChanged` by
    // queueing more does not disturb this loop.
    const auto queued = std::exchange(m_queue, {});
    for (const StylePreviewSlot &slot : queued)
        setCell(slot, StylePreviewCell::offline(slot.transcript, *m_outage));
}

void StylePreviewEngine::retireOfflineCells()
{
    // Collected first because `removeCell` erases from `m_cells` and `enqueue` may insert into it,
    // which must not happen while iterating over it.
    std::vector<StylePreviewSlot> offline;
    for (const auto &[slot, cell] : m_cells) {
        if (cell.kind() == StylePreviewCell::Kind::offline)
            offline.push_back(slot);
    }
    for (const StylePreviewSlot &slot : offline) {
        removeCell(slot);
        enqueue(slot);
    }
}

void StylePreviewEngine::setCell(const StylePreviewSlot &slot, const StylePreviewCell &cell)
{
    const auto it = m_cells.find(slot);
    // An equal cell sends no signal. Once a running rewrite passes 4096 units, its shown part
    // stays the same, so further deltas end here without another layout.
    if (it != m_cells.end() && it->second == cell)
        return;
    m_cells.insert_or_assign(slot, cell);
    Q_EMIT cellsChanged();
}

void StylePreviewEngine::removeCell(const StylePreviewSlot &slot)
{
    if (m_cells.erase(slot) > 0)
        Q_EMIT cellsChanged();
}

void StylePreviewEngine::setOutage(const std::optional<StyleOutage> &outage)
{
    assignIfChanged(m_outage, outage, this, &StylePreviewEngine::outageChanged);
}

void StylePreviewEngine::setProbing(bool probing)
{
    assignIfChanged(m_isProbing, probing, this, &StylePreviewEngine::isProbingChanged);
}

} // namespace Quillora

#include "moc_StylePreviewEngine.cpp"
