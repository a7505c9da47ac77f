#pragma once

// Keeps the vocabulary words, corrections and snippets the same here and in the user's account:
// sends what changed here since the last successful sync, folds the account's whole vocabulary
// back into the words model, and keeps the service's reply as the baseline for the next sync.
// Debounced, one exchange at a time, silent on failure (the same changes go out next time).
//
// Main thread only.

#include "Base/Cancel.h"
#include "Base/NotNull.h"
#include "Base/Clock.h"
#include "Base/Coroutines.h"
#include "Storage/JsonFileStore.h"
#include "Words/VocabularyWire.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Quillora {

class VocabularyExchange;
class WordsModel;

// "vocab-synced.json": the reply of the last successful sync exactly as received (compact, with
// the message's ISO 8601 times). Read strictly: one bad row makes the whole file count as missing.
class VocabularySyncStateStore final {
public:
    static inline const QString filename = QStringLiteral("vocab-synced.json");

    explicit VocabularySyncStateStore(QString directory);

    QString filePath() const { return m_file.path(); }

    // The stored message, or an empty one.
    VocabularyWire load() const;
    // Reports nothing: a failure leaves the previous file in place.
    void save(const VocabularyWire &wire) const;
    // Forgets the baseline. When the file cannot be removed it is overwritten with an empty
    // message, which reads the same as none. False only when neither worked.
    bool clear() const;

private:
    mutable JsonFileStore m_file;
};

class VocabularySyncService final : public QObject {
    Q_OBJECT

public:
    static constexpr double rerunDelay = 0.05;

    // Follows the model's requests for a sync (after each saved edit). `stateDirectory` is the
    // folder of "vocab-synced.json". The model outlives the service.
    VocabularySyncService(WordsModel *model, std::shared_ptr<VocabularyExchange> exchange,
                          QString stateDirectory, SharedNotNull<Clock> clock,
                          QObject *parent = nullptr);
    ~VocabularySyncService() override;

    bool isSyncing() const { return m_isSyncing; }
    // A sync was asked for while one was under way; it runs shortly after.
    bool isRerunWanted() const { return m_again; }
    bool hasPendingSync() const { return m_debounceTimer.isActive(); }
    const VocabularySyncStateStore &state() const { return m_state; }

    // A sync after `seconds`, replacing one asked for earlier that has not finished: its wait
    // ends, and a request it already sent is abandoned.
    void scheduleSync(double seconds);
    // One sync now (or, while one runs, a rerun after it). Never throws.
    QCoro::Task<> syncNow();

    // Sign-out: the pending sync is cancelled, a reply still on its way will be dropped, the
    // words model is emptied and the baseline forgotten. Returns false when the previous
    // account's rows could not be cleared from disk; no sync runs until that has been done (it
    // is tried again before each sync), so they never reach the next account.
    bool resetForSignOut();
    // Whether a failed clear at sign-out is still holding syncs back.
    bool isHeldBySignOut() const { return m_clearPending; }

Q_SIGNALS:
    // The account's answer went to be merged with the lists off the window's thread; the merge
    // is adopted only if the lists are still the ones it started from when it comes back.
    void mergeStarted();

private:
    QCoro::Task<> run(CancelToken cancel);
    bool settleSignOut();
    void finish();

    WordsModel *m_model;
    std::shared_ptr<VocabularyExchange> m_exchange;
    // Where the baseline lives, for the worker that reads it while a sync measures its changes.
    QString m_stateDirectory;
    VocabularySyncStateStore m_state;
    SharedNotNull<Clock> m_clock;
    CancelSource m_debounce;
    ClockTimer m_debounceTimer;
    std::optional<CancelSource> m_inFlight;
    // Counts the model's changes, so a merge made off the window's thread knows whether the
    // lists it started from are still the model's.
    quint64 m_edits = 0;
    bool m_isSyncing = false;
    bool m_again = false;
    bool m_clearPending = false;
    // Bumped at sign-out: a sync that started before belongs to the account that left.
    quint64 m_generation = 0;
    Lifetime m_lifetime;
};

} // namespace Quillora
