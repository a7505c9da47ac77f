#pragma once

// The one owner of the user's vocabulary words, corrections and snippets while the application
// runs. Every edit writes its file at once; a failed write keeps the edit in memory and its text
// for the rooms to show. Deletions are tombstones, so the next sync can tell the service. After
// each edit that reached the disk the model asks for a sync (syncWanted); the sync service
// listens and hands the merged rows back through adopt().
//
// Main thread only. Setters of whole values notify only when the value changes; edits always do.

#include "Base/SerialWriter.h"
#include "Base/NotNull.h"
#include "Words/Snippet.h"
#include "Words/WordList.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

template<typename T> class QFuture;
template<typename T> class QPromise;

namespace Quillora {

class Clock;

class WordsModel final : public QObject {
    Q_OBJECT

public:
    // The pause after the last edit before its sync starts.
    static constexpr double syncDelay = 0.8;

    // Loads "words.json" and "snippets.json" from `directory`; missing or unreadable files give
    // empty lists and no error text.
    explicit WordsModel(QString directory, SharedNotNull<Clock> clock, QObject *parent = nullptr);
    ~WordsModel() override;

    // Every row, tombstones included (for the sync).
    const WordList &storedList() const { return m_storedList; }
    const QList<Snippet> &storedSnippets() const { return m_storedSnippets; }
    const std::optional<QString> &dictionaryWriteError() const { return m_dictionaryWriteError; }
    const std::optional<QString> &snippetWriteError() const { return m_snippetWriteError; }

    // The rows not deleted, in stored order; disabled ones included.
    WordList list() const;
    QList<Snippet> snippets() const;
    std::optional<VocabularyEntry> word(const QUuid &id) const;
    std::optional<CorrectionPair> correction(const QUuid &id) const;
    std::optional<Snippet> snippet(const QUuid &id) const;

    // Edits. Texts are stored as given. New rows go to the front. A set on an unknown id does
    // nothing at all; a remove of one still rewrites its file and asks for a sync.
    QUuid addWord(const QString &phrase);
    void setWord(const QUuid &id, const QString &phrase);
    void removeWord(const QUuid &id);
    QUuid addCorrection(const QString &heard, const QString &written);
    void setCorrection(const QUuid &id, const QString &heard, const QString &written);
    void removeCorrection(const QUuid &id);
    QUuid addSnippet(const QString &trigger, const QString &expansion);
    void setSnippet(const QUuid &id, const QString &trigger, const QString &expansion);
    void setSnippetMatchesInsideSentence(const QUuid &id, bool matchesInsideSentence);
    void removeSnippet(const QUuid &id);

    // The merged rows of a successful sync replace the stored ones and both files are written.
    // The future says whether both writes succeeded, and `onceWritten` runs right after them
    // when they did: the sync keeps the service's reply as its baseline only when the rows it
    // describes are on disk. With writes in the background, the rows are first compared with
    // the stored ones on a worker (at ten thousand words that comparison is a long stretch), and
    // only then replace them here, once the event loop runs: an edit or a sign-out that came
    // meanwhile wins, the rows are dropped and the future says false. The writes and
    // `onceWritten` then run on the writer, after every write already on its way and before any
    // asked for later (a sign-out waits for them), and the future is done once they are; wait
    // for it with the event loop running. Otherwise all of it is done on return. The write-error
    // texts are not touched.
    QFuture<bool> adopt(const WordList &list, const QList<Snippet> &snippets,
                        std::function<void()> onceWritten = {});
    // Sign-out: both lists become empty and both files are emptied. A file that cannot be written
    // is removed instead, so the next start cannot bring the signed-out account's rows back.
    // Returns false when a file still holds rows; the caller reports it.
    bool clearForSignOut();
    // Whether a file may still hold rows of a signed-out account: its clear failed and no write
    // of that file has succeeded since.
    bool holdsSignedOutRows() const { return m_wordsFileStale || m_snippetsFileStale; }
    // Writes the files whose clear failed again, with the rows held now. True when none is left.
    bool retryClear();

    // Edits write their file on a worker thread instead and report the outcome (the error text,
    // the wish to sync) when it is done, so the main thread pays for no encoding or disk. Each
    // file has at most one write in flight: the edits made meanwhile wait and are written
    // together once it is done, so a burst of edits costs one write (and one copy of the rows)
    // per write, not per edit. A sync's rows go to the worker too, in the same order; the
    // sign-out's writes still happen at once, after every write in flight and waiting. Edits
    // still waiting when the model goes are written then. Off by default.
    void setWritesInBackground(bool background);
    // Waits for the writes in flight (a sync's rows among them), writes the edits waiting
    // behind them and applies every outcome.
    void flushWrites();
    bool isWriting() const;

    // What a sync's rows changed of the stored list, told just before its storedListChanged:
    // the vocabulary entries that came, went or differ, or none when the entries left also
    // changed their order; and whether any correction pair changed.
    struct Merge {
        std::optional<QSet<QUuid>> words;
        bool corrections = false;
    };

Q_SIGNALS:
    void storedListChanged();
    // A sync's rows replaced the stored list: a listener can change the rows `merge` names and
    // leave the others, instead of reading every row again at the storedListChanged that follows.
    void storedListMerged(const Quillora::WordsModel::Merge &merge);
    void storedSnippetsChanged();
    void dictionaryWriteErrorChanged();
    void snippetWriteErrorChanged();
    // An edit reached the disk: a sync is wanted after `delaySeconds`.
    void syncWanted(double delaySeconds);

private:
    // What a sync's rows change of the stored ones.
    struct Comparison {
        Merge merge;
        bool snippets = false;
        bool any() const { return !merge.words || !merge.words->isEmpty() || merge.corrections; }
    };
    static Comparison compare(const WordList &storedList, const QList<Snippet> &storedSnippets,
                              const WordList &list, const QList<Snippet> &snippets);
    // Puts a sync's rows in place of the stored ones and tells what changed.
    void replaceRows(const WordList &list, const QList<Snippet> &snippets,
                     const Comparison &comparison);
    // Puts a sync's compared rows in place, unless the stored rows changed since `revision`.
    void putInPlace(quint64 revision, const WordList &list, const QList<Snippet> &snippets,
                    const QFuture<Comparison> &compared, std::function<void()> onceWritten,
                    std::shared_ptr<QPromise<bool>> promise);
    // Writes the stored rows as a sync's, on the writer after every write on its way.
    void writeAdopted(std::function<void()> onceWritten, std::shared_ptr<QPromise<bool>> promise);
    template<typename Row> static Row *find(QList<Row> &rows, const QUuid &id);
    void wordsEdited();
    void snippetsEdited();
    bool writeWords(std::optional<QString> &error);
    bool writeSnippets(std::optional<QString> &error);
    void setError(std::optional<QString> &field, std::optional<QString> value,
                  void (WordsModel::*changed)());

    // The background writes of one file.
    enum class File { words, snippets };
    struct Lane {
        // A write is on the worker.
        bool writing = false;
        // Edits made since the last write took its rows.
        bool waiting = false;
        // A start is posted to the event loop.
        bool scheduled = false;
    };
    struct Outcome {
        File file;
        std::optional<QString> error;
        // The write of a sync's rows, not of an edit: no lane, no error text, no sync wanted.
        bool adopted = false;
    };
    Lane &lane(File file) { return file == File::words ? m_wordsLane : m_snippetsLane; }
    void queueWrite(File file);
    void startWrite(File file);
    // Called on the worker when a write is done.
    void report(Outcome outcome);
    void collectOutcomes();
    void written(const Outcome &outcome);

    SharedNotNull<Clock> m_clock;
    WordStore m_wordStore;
    SnippetStore m_snippetStore;
    WordList m_storedList;
    QList<Snippet> m_storedSnippets;
    std::optional<QString> m_dictionaryWriteError;
    std::optional<QString> m_snippetWriteError;
    bool m_wordsFileStale = false;
    bool m_snippetsFileStale = false;
    // Edits write on the writer, not at once.
    bool m_inBackground = false;
    Lane m_wordsLane;
    Lane m_snippetsLane;
    // Writes of a sync's rows on the worker whose outcome has not been applied yet.
    int m_adoptedWrites = 0;
    // Counts every change of the stored rows, so a sync's rows compared off this thread are
    // put in place only over the rows they were compared with.
    quint64 m_revision = 0;
    // Outcomes the worker reported and the main thread has not applied yet.
    QMutex m_outcomesLock;
    QList<Outcome> m_outcomes;
    // One job at a time, so writes keep their order. Last: it stops, its jobs done, before
    // anything they touch goes.
    SerialWriter m_writer;
};

} // namespace Quillora
