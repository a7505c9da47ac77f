#include "Words/VocabularySync.h"

#include "Base/Json.h"
#include "Base/Worker.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Words/VocabularyExchange.h"
#include "Words/VocabularyMirror.h"
#include "Words/WordsModel.h"

#include <QCoro/QCoroFuture>

#include <utility>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

struct Rows {
    WordList list;
    QList<Snippet> snippets;
};

Rows rowsOf(const VocabularyWire &wire, const QDateTime &now)
{
    Rows rows;
    for (const VocabularyWire::Hint &hint : wire.hints)
        rows.list.vocabulary.append(VocabularyCodec::entry(hint, now));
    for (const VocabularyWire::Correction &correction : wire.corrections)
        rows.list.corrections.append(VocabularyCodec::correction(correction, now));
    for (const VocabularyWire::Snip &snip : wire.snippets)
        rows.snippets.append(VocabularyCodec::snippet(snip, now));
    return rows;
}

VocabularyWire changesOf(const Rows &current, const Rows &lastSynced)
{
    VocabularyWire wire;
    for (const VocabularyEntry &entry :
         VocabularyMirror::changes(current.list.vocabulary, lastSynced.list.vocabulary))
        wire.hints.append(VocabularyCodec::wire(entry));
    for (const CorrectionPair &pair :
         VocabularyMirror::changes(current.list.corrections, lastSynced.list.corrections))
        wire.corrections.append(VocabularyCodec::wire(pair));
    for (const Snippet &snippet : VocabularyMirror::changes(current.snippets, lastSynced.snippets))
        wire.snippets.append(VocabularyCodec::wire(snippet));
    return wire;
}

// The last synced rows and what changed since, as one sync sends them.
struct Measured {
    Rows lastSynced;
    VocabularyWire changes;
};

} // namespace

VocabularySyncStateStore::VocabularySyncStateStore(QString directory)
    : m_file(
        std::move(directory), filename, { .maximumBytes = WordStore::maximumFileBytes },
        [](const QByteArray &bytes) { (void)VocabularyWire::fromJson(Json::parseObject(bytes)); })
{
}

VocabularyWire VocabularySyncStateStore::load() const
{
    return m_file
        .load(
            [](const QByteArray &bytes) {
                return VocabularyWire::fromJson(Json::parseObject(bytes));
            },
            VocabularyWire())
        .value;
}

void VocabularySyncStateStore::save(const VocabularyWire &wire) const
{
    try {
        m_file.save(Json::serializeCompact(wire.toJson()));
    } catch (const Error &) {
        // Logged by the file store; the previous baseline stays, so rows are merely sent again.
    }
}

bool VocabularySyncStateStore::clear() const
{
    if (m_file.remove())
        return true;
    try {
        m_file.save(Json::serializeCompact(VocabularyWire().toJson()));
        return true;
    } catch (const Error &) {
        return false;
    }
}

VocabularySyncService::VocabularySyncService(WordsModel *model,
                                             std::shared_ptr<VocabularyExchange> exchange,
                                             QString stateDirectory, SharedNotNull<Clock> clock,
                                             QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_exchange(std::move(exchange))
    , m_stateDirectory(stateDirectory)
    , m_state(std::move(stateDirectory))
    , m_clock(std::move(clock))
{
    connect(m_model, &WordsModel::syncWanted, this, &VocabularySyncService::scheduleSync);
    connect(m_model, &WordsModel::storedListChanged, this, [this] { ++m_edits; });
    connect(m_model, &WordsModel::storedSnippetsChanged, this, [this] { ++m_edits; });
}

VocabularySyncService::~VocabularySyncService()
{
    m_lifetime.end();
    m_debounceTimer.cancel();
    m_debounce.cancel();
}

void VocabularySyncService::scheduleSync(double seconds)
{
    m_debounceTimer.cancel();
    // The new request is in place before the old one is cancelled: cancelling abandons the
    // exchange a debounced sync may be waiting for, and its failure path may ask for a rerun.
    CancelSource previous = std::exchange(m_debounce, CancelSource());
    const CancelToken token = m_debounce.token();
    m_debounceTimer = m_clock->schedule(seconds, this, [this, token] {
        if (!token.isCancelled())
            run(token);
    });
    previous.cancel();
}

QCoro::Task<> VocabularySyncService::syncNow()
{
    const CancelToken never;
    co_await run(never);
}

bool VocabularySyncService::settleSignOut()
{
    if (!m_clearPending)
        return true;
    const bool modelCleared = m_model->retryClear();
    const bool stateCleared = m_state.clear();
    m_clearPending = !(modelCleared && stateCleared);
    return !m_clearPending;
}

bool VocabularySyncService::resetForSignOut()
{
    m_debounceTimer.cancel();
    m_debounce.cancel();
    // The exchange under way belongs to the account that is leaving: its reply must not be
    // merged into the emptied lists nor become the next account's baseline.
    ++m_generation;
    if (m_inFlight)
        m_inFlight->cancel();
    m_inFlight.reset();
    m_isSyncing = false;
    m_again = false;

    const bool modelCleared = m_model->clearForSignOut();
    const bool stateCleared = m_state.clear();
    m_clearPending = !(modelCleared && stateCleared);
    if (m_clearPending) {
        DiagnosticsLog::always(u"vocabulary · the signed-out account's words could not be "
                               u"cleared from disk; syncing waits until they are"_s);
    }
    return !m_clearPending;
}

void VocabularySyncService::finish()
{
    m_inFlight.reset();
    m_isSyncing = false;
    if (m_again) {
        m_again = false;
        scheduleSync(rerunDelay);
    }
}

QCoro::Task<> VocabularySyncService::run(CancelToken cancel)
{
    if (!m_exchange->isSignedIn())
        co_return;
    if (m_isSyncing) {
        m_again = true;
        co_return;
    }
    if (!settleSignOut())
        co_return;
    m_isSyncing = true;

    const Lifetime::Watch alive = m_lifetime.watch();
    const quint64 generation = m_generation;
    CancelSource inFlight;
    m_inFlight = inFlight;
    const std::size_t hook = cancel.onCancel([inFlight]() mutable { inFlight.cancel(); });

    // The baseline is read and compared with the lists off the window's thread: at ten thousand
    // words that is a long stretch, while the lists' copies are shared until written.
    Rows current { m_model->storedList(), m_model->storedSnippets() };
    const QDateTime now = m_clock->now();
    const QString stateDirectory = m_stateDirectory;
    QFuture<Measured> measuring = onWorker<Measured>([current, now, stateDirectory] {
        Measured measured;
        measured.lastSynced = rowsOf(VocabularySyncStateStore(stateDirectory).load(), now);
        measured.changes = changesOf(current, measured.lastSynced);
        return measured;
    });
    Measured measured = co_await measuring;
    if (!alive || generation != m_generation) {
        cancel.removeCallback(hook);
        co_return; // signed out meanwhile: the flags already belong to whoever comes next
    }
    const Rows &lastSynced = measured.lastSynced;
    const VocabularyWire &changes = measured.changes;
    std::optional<VocabularyWire> reply;
    try {
        const std::shared_ptr<VocabularyExchange> exchange = m_exchange;
        const CancelToken token = inFlight.token();
        reply = co_await exchange->sync(changes, token);
    } catch (...) {
        // Any failure is dropped: the lists and the baseline stay, so the same rows go next time.
    }
    cancel.removeCallback(hook);
    if (!alive || generation != m_generation)
        co_return; // signed out meanwhile: the flags already belong to whoever comes next

    if (reply) {
        // The answer is read and merged off the window's thread too, with the lists as they are
        // now: edits made while the request was out take part in the merge.
        Rows local { m_model->storedList(), m_model->storedSnippets() };
        const quint64 edits = m_edits;
        const QDateTime at = m_clock->now();
        VocabularyWire answer = *reply;
        QFuture<Rows> merging = onWorker<Rows>([answer, local, lastSynced, at] {
            const Rows server = rowsOf(answer, at);
            return Rows {
                WordList {
                    VocabularyMirror::merge(server.list.vocabulary, local.list.vocabulary,
                                            lastSynced.list.vocabulary),
                    VocabularyMirror::merge(server.list.corrections, local.list.corrections,
                                            lastSynced.list.corrections),
                },
                VocabularyMirror::merge(server.snippets, local.snippets, lastSynced.snippets),
            };
        });
        Q_EMIT mergeStarted();
        Rows merged = co_await merging;
        if (!alive || generation != m_generation)
            co_return;
        if (edits != m_edits) {
            // An edit landed while the merge ran and is not in it: nothing is adopted, and the
            // next sync sends the same rows again with the edit.
            m_again = true;
        } else {
            // The reply becomes the baseline only when the rows it describes reached the disk;
            // otherwise the next sync measures against the old baseline and sends them again.
            // Both are written on the model's worker, in order with its other writes, so a
            // sign-out (which waits for them) is never overtaken by either. The sync lasts
            // until they are done: the next one measures against the baseline this one leaves.
            const VocabularySyncStateStore state = m_state;
            const VocabularyWire baseline = *reply;
            QFuture<bool> writing = m_model->adopt(merged.list, merged.snippets,
                                                   [state, baseline] { state.save(baseline); });
            co_await writing;
            if (!alive || generation != m_generation)
                co_return;
        }
        // What this sync leaves behind (the baseline it measured against, the account's answer,
        // the lists as they stood before the merge) is the whole vocabulary several times over.
        // The futures' copies go first, so that the last references are the ones handed over.
        measuring = QFuture<Measured>();
        merging = QFuture<Rows>();
        releaseOnWorker(std::move(current), std::move(measured), std::move(reply), std::move(local),
                        std::move(answer), std::move(merged));
    }
    finish();
}

} // namespace Quillora

#include "moc_VocabularySync.cpp"
