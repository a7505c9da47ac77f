#pragma once

// The state of the notebook room: the loaded notes and their list, the selection, search and
// pins, the open page with its draft and autosave, the note actions, and what happens when
// other programs change the notes folder. No widgets: the room's views read it and call it.
//
// It is where the user's words live between a keystroke and the disk, so every path keeps them:
// the draft is written 2 s after the last edit (checked every 0.5 s) and on every event that
// takes the page away; a failed write keeps the draft dirty and in memory; leaving a note, a
// reload, a trash or an outside change never drops a draft that has not reached the disk.
//
// Main thread only. Store and index work runs on their worker threads; results are applied here.

#include "History/CaptureRouter.h" // NoteTarget
#include "Base/NotNull.h"
#include "NoteSearch.h"
#include "NotesFolderSync.h"
#include "QuickOpenModel.h"
#include "SaveScheduler.h"

#include "Notes/NoteDeletion.h"
#include "Notes/NoteGrouping.h"
#include "Notes/NoteStore.h"
#include "Notes/StreamingCapture.h"
#include "Notes/WriteFence.h"

#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace Quillora {

class NoteIndex;

// The page editor as the model sees it: the app's text view implements it. The page's text
// reaches the model by one road: the page pushes it through `NotebookModel::edit` with a revision
// of its own, and the model hands the page back only drafts it did not push (see draftRevision()).
class NotebookPage {
public:
    virtual ~NotebookPage();
    // Pushes the page's edits that have not reached the model yet, now, through
    // `NotebookModel::edit`; nothing when every edit has been pushed.
    virtual void flush() = 0;
    // Whether the page is still there to write into (its view has not gone).
    virtual bool isOpen() const = 0;
    // Inserts a finished dictation at the caret as one undoable edit; false when it cannot.
    virtual bool insertDictation(const QString &text) = 0;

    // A live dictation into the page: where its words start (a character offset of the page's
    // text, after the paragraph break that opens a paragraph of their own when the caret stands
    // in a table or rule), nothing when the page cannot take one. Until it ends the page refuses
    // every other change.
    virtual std::optional<std::int64_t> beginLiveCapture() = 0;
    // Replaces the live span; `final` consumes dictated Markdown and ends the dimmed tail.
    virtual bool applyLive(const StreamingEdit &edit, bool final) = 0;
    // Ends it: kept as one undo step, or cancelled (the page as it was, nothing to undo).
    virtual void endLiveCapture(bool cancelled) = 0;
    // The page has the keyboard focus of the active window: a dictation now is spoken into it.
    virtual bool hasKeyboardFocus() const = 0;
};

struct IndexingProgress final {
    qsizetype done = 0;
    qsizetype total = 0;
    friend bool operator==(const IndexingProgress &, const IndexingProgress &) = default;
};

struct NotebookEnvironment final {
    QString root; // the notes folder
    std::shared_ptr<NoteFileSystem> fileSystem;
    std::optional<QString> indexPath; // nothing: in memory
    SharedNotNull<Clock> clock = Clock::system();
    // Where the pinned ids and the page step are kept (the small user preferences); the model
    // does not own it. None keeps them for this run only.
    PreferenceStore *defaults = nullptr;
    bool watchFolder = true;
    // The user's home folder: its default notes folder ("Documents/Quillora Notes") is made when
    // missing, so a first run finds a notebook rather than a missing folder. None makes nothing.
    std::optional<QString> home;
    // Receives a dictation that could not be written into a note, so it is never dropped (the
    // app hands it to the history). Called on the main thread.
    std::function<void(const QString &text)> rescueDictation;
    // How many of the notes written last a search looks at first, so a large notebook shows its
    // first rows before every match is scored.
    int recentSearchSpan = NoteSearch::defaultRecentSpan;
    // How many notes a re-index reads and writes at a time: one transaction of the index each.
    static constexpr int defaultIndexBatch = 1000;
    int indexBatch = defaultIndexBatch;
};

class NotebookModel final : public QObject {
    Q_OBJECT

public:
    static inline const QString pinnedNotesKey
        = QStringLiteral("dev.brackwater.quillora.pinnedNotes");
    static inline const QString documentStepKey
        = QStringLiteral("dev.brackwater.quillora.documentStep");
    static constexpr qsizetype pageSize = 200;
    static constexpr int searchLimit = NoteSearch::limit;
    static constexpr double tickSeconds = 0.5;
    static constexpr double typingSeconds = 2.0;
    static constexpr double caretSeconds = 0.2;
    static constexpr double trashNoticeSeconds = 8.0;

    explicit NotebookModel(NotebookEnvironment environment, QObject *parent = nullptr);
    ~NotebookModel() override;

    // State.
    const QList<NoteRecord> &notes() const { return m_notes; }
    const QList<NoteGroup> &groups() const { return m_groups; }
    std::optional<QUuid> selection() const { return m_selection; }
    const QString &query() const { return m_query; }
    // Whether `query` filters the list: it holds a word to look for. Blank text, or text of only
    // punctuation, leaves the list unfiltered (and so never "finds nothing").
    static bool searches(const QString &query);
    bool isSearching() const { return searches(m_query); }
    // Whether `query` refines the search `shown` key by key: both search, and one is the start of
    // the other (a letter typed or taken back). Its results take the place of the shown ones in
    // the list, row by row.
    static bool refines(const QString &query, const QString &shown);
    const NotePins &pins() const { return m_pins; }
    std::optional<QUuid> pageFocusNote() const { return m_pageFocusNote; }
    const QString &draft() const { return m_draft; }
    // The page's revision the draft came from, when a push of the page made it; none when the
    // model set the draft itself (another note, the file's version, words kept from a failed
    // save). Read on draftChanged(): a page shows only drafts that are not its own.
    std::optional<quint64> draftRevision() const { return m_draftRevision; }
    bool isDraftDirty() const { return m_isDraftDirty; }
    int caretOffset() const { return m_caretOffset; }
    const std::optional<QString> &selectedText() const { return m_selectedText; }
    bool isTyping() const { return m_isTyping; }
    int stepIndex() const { return m_stepIndex; }
    std::optional<IndexingProgress> indexing() const { return m_indexing; }
    const std::optional<NoticeKind> &notice() const { return m_notice; }
    const std::optional<QString> &saveFailureReason() const { return m_saveFailureReason; }
    // The words not yet in their files, by the title of their note: the open page's draft while
    // it waits to be saved, and the text of notes the page left behind after a failed save.
    QList<std::pair<QString, QString>> unsavedWork() const;
    // The words of a note the page left behind after its save failed; none when its file has them.
    std::optional<QString> unsavedText(const QUuid &id) const
    {
        const auto found = m_unsaved.constFind(id);
        return found == m_unsaved.cend() ? std::nullopt : std::optional<QString>(found->text);
    }
    // Another program changed or removed the open note's file while the page held words not yet
    // saved, and the page asks which to keep: until the user answers, nothing of the page is
    // written to that file (the other program's version stays on disk). The notice bar shows the
    // question; another notice may cover it for a while, and when that one goes the question is
    // back, still unanswered.
    bool asksAboutDisk() const;
    // Words that a close now would leave nowhere but in memory: a note's the page left after its
    // save failed or while its question was open, or the open page's after its own save failed or
    // while it asks. Words merely waiting for the autosave are not among them (closing saves them).
    bool keepsWordsOffDisk() const;
    // Whether the last save of the open page failed (its words are still on the page only).
    bool pageSaveFailed() const { return m_pageSaveFailed && m_isDraftDirty; }
    // The titles of the notes whose words are kept off the disk because of that question: the
    // open note's while it is asked, and those of notes the page left with it unanswered (their
    // words wait in memory, as a failed save's do, and the question comes back with them).
    QStringList heldForDisk() const;
    bool hasLoaded() const { return m_hasLoaded; }
    bool hasMoreNotes() const { return m_hasMoreNotes; }
    bool isLoadingMoreNotes() const { return m_isLoadingMoreNotes; }
    const std::optional<NoteTrashReceipt> &lastTrashed() const { return m_lastTrashed; }
    bool isTickerRunning() const { return m_ticker.isActive(); }
    // Whether nothing started by the model is still waiting for the store or the index.
    bool isIdle() const { return m_pending == 0 && m_search->isIdle() && m_quickOpen->isIdle(); }
    QString root() const;
    // The notes folder's name, as the user knows it.
    QString folderName() const;

    // The quick-open palette over the loaded notes.
    QuickOpenModel &quickOpen() { return *m_quickOpen; }

    std::optional<NoteRecord> selectedNote() const { return note(m_selection); }
    std::optional<NoteRecord> note(std::optional<QUuid> id) const;
    std::optional<QString> url(const QUuid &id) const;

    NoteStore &store() { return *m_store; }
    NoteIndex &index() { return m_search->index(); }
    WriteFence &fence() { return m_folderSync->fence(); }
    // Changes of the notes folder made by other programs.
    NotesFolderSync &folderSync() { return *m_folderSync; }

    // Loading.
    void load();
    void loadMoreNotes();

    // List, selection, search, pins, page size.
    void setSelection(std::optional<QUuid> id);
    void step(int by);
    void setQuery(const QString &query);
    void togglePin(const QUuid &id);
    void setStepIndex(int step);
    void setPageFocusNote(std::optional<QUuid> id);

    // The open page.
    // The page that shows the open note; a page that goes away ends a live dictation into it.
    void setPage(NotebookPage *page);
    // The open page has the keyboard focus of the active window (the window asks it where a
    // dictation goes).
    bool pageHasFocus() const { return m_page && m_page->hasKeyboardFocus(); }
    // The page's text as the page pushes it, with the page's revision of it.
    void edit(const QString &text, std::optional<quint64> revision = std::nullopt);
    void saveDraft(SaveTrigger trigger);
    // Try Again after a failed save: the open page, and the words of notes the page left after
    // their save failed, each into its own file.
    void saveAgain();
    void persist(const QString &text, const NoteRecord &note);
    void caretMoved(int offset, std::function<std::optional<QString>()> selection);
    // The answers to the question about another program's version of the open note: Reload shows
    // the file's words, Keep mine (and Save again, for a removed file) writes the page's over it,
    // Discard gives up the page's words of a removed note.
    void reloadOpenNoteFromDisk();
    void keepPageVersion();
    void discardDeletedNote();
    void clearNotice() { setNotice(std::nullopt); }
    static QString trimKeepingTrailingBreaks(const QString &text);

    // Note actions.
    // A new note made without text is blank until the user writes in it; left blank (another
    // note chosen, the window closed), it is deleted rather than left behind as an empty
    // "Untitled".
    void newNote(const QString &body = {});
    // The window is going away: a blank new note on the page goes with it.
    void leaveBlankNote();
    void duplicate(const QUuid &id);
    void renameSelected(const QString &name,
                        std::function<void(std::optional<QString>)> completion);
    void trash(const QUuid &id);
    void restore(const NoteTrashReceipt &receipt);

    // Dictation routed to a note.
    void writeDictation(const QString &text, NoteTarget target);
    // A live dictation into the open page: begin (false when there is no page or note to take
    // it), any number of updates, then one settle or cancel. Autosave waits until it ends; the
    // settled words are saved at once.
    bool beginStreamingCapture();
    void updateStreamingCapture(const PolishPreview &preview);
    void settleStreamingCapture(const QString &text);
    void cancelStreamingCapture();
    bool isCapturing() const { return m_live.has_value(); }

    // Folder changes. `folder` may be the notebook's folder already (a notebook made after the
    // folder was recorded): the notes of `previous` are then brought across all the same.
    void adoptFolder(const QString &folder, const QString &previous, bool movingExistingNotes);
    // Where a move of the notes into a new folder is remembered while it runs ({"from", "into"}),
    // so that a move the application's end cut short is finished by the next notebook made.
    static inline const QString unfinishedMoveKey
        = QStringLiteral("dev.brackwater.quillora.notesFolderMove");
    static bool hasUnfinishedMove(const PreferenceStore &defaults);

Q_SIGNALS:
    void notesChanged();
    void groupsChanged();
    void selectionChanged();
    void queryChanged();
    void pinsChanged();
    void pageFocusNoteChanged();
    void draftChanged();
    void isDraftDirtyChanged();
    void caretChanged();
    void isTypingChanged();
    void stepIndexChanged();
    void indexingChanged();
    void noticeChanged();
    void saveFailureReasonChanged();
    void loadingChanged();
    void lastTrashedChanged();
    // A save ended or the page changed notes: keepsWordsOffDisk() may answer otherwise now.
    void wordsOffDiskChanged();
    // A trash that the window's undo manager should offer to undo ("Delete Note").
    void trashUndoable(const Quillora::NoteTrashReceipt &receipt);

private:
    class Pending;
    QCoro::Task<> loadTask();
    QCoro::Task<> loadMoreTask(NotePageCursor before);
    QCoro::Task<> reindex();
    // Reads the batches of notes in turn on the store's worker and writes each to the index while
    // the next one is read: their titles alone, or the whole notes with the progress told after
    // each batch. False when the model went away meanwhile.
    QCoro::Task<bool> indexBatches(QList<QStringList> batches, bool titlesOnly, qsizetype total);
    // Indexes these notes in one transaction; when the index refuses it, note by note.
    QCoro::Task<> upsertBatch(QList<NoteRecord> records);
    QCoro::Task<> refilter();
    // Adds the notes at these paths to the loaded ones (older notes a search or quick open found);
    // false when the model went away meanwhile.
    QCoro::Task<bool> loadFound(QStringList paths);
    // What a search's hits make, on the index's thread: the notes among them not loaded yet,
    // and the rows of the results when there are none (a refined search, mostly).
    struct FoundHits {
        // Kept only while rows are still to be made: once the notes found are loaded.
        QList<SearchHit> hits;
        // The loaded notes the rows were made from.
        QList<NoteRecord> notes;
        QStringList unloaded;
        std::optional<NoteGroup> results;
    };
    // Makes FoundHits of a search's hits, over the notes loaded when the search was asked for.
    std::function<FoundHits(QList<SearchHit>)> finding() const;
    // Lists the hits of the search `generation`; false when a later one took over meanwhile.
    QCoro::Task<bool> showHits(FoundHits found, quint64 generation);
    // Starts a search generation, stopping the one before; its token stops this one.
    CancelToken newSearch();
    // Quick open chose a note, loaded or not yet.
    QCoro::Task<> openFound(QUuid id, QString path);
    QCoro::Task<> persistTask(QString text, NoteRecord note, quint64 editsAtStart,
                              NoteOverwrite overwrite);
    // A save that could not write `text`: the words stay on the page, or wait aside when the page
    // has left the note; a file another program changed raises the question about it.
    void keepUnwritten(const QString &text, const NoteRecord &note, quint64 editsAtStart,
                       bool changedElsewhere);
    // Keeps the words of a note the page is not on, unless newer ones of it are kept already.
    void keepAside(const QUuid &id, const QString &text, quint64 edits);
    // Reload is the user's answer to the question; without it (the file changed under a page
    // with nothing unsaved) words the page holds meanwhile are kept and asked about.
    QCoro::Task<> reloadTask(QUuid id, quint64 editsAtStart, bool answer);
    QCoro::Task<> newNoteTask(QString body);
    QCoro::Task<> duplicateTask(NoteRecord note, std::optional<QString> body);
    QCoro::Task<> renameTask(NoteRecord note, QString name,
                             std::function<void(std::optional<QString>)> completion);
    QCoro::Task<> trashTask(NoteRecord note, std::optional<QUuid> next,
                            std::optional<QString> keptDraft);
    QCoro::Task<> restoreTask(NoteTrashReceipt receipt);
    QCoro::Task<> dictationTask(QString body);
    bool finishStreaming();
    bool pageIsGone();
    void keepPending(bool pending);
    QCoro::Task<> adoptTask(QString folder, QString previous, bool moving);
    void rememberMove(const QString &from, const QString &into);
    void forgetMove();

    // What a change by another program means for the list and the open page.
    void notesChangedElsewhere(const QStringList &relativePaths);
    // The new name of the open note when its file went and one of `relativePaths` holds the same
    // note (its front matter's id).
    std::optional<QString> movedElsewhere(const NoteRecord &open,
                                          const QStringList &relativePaths) const;
    void selectFrom(std::optional<QUuid> id, const std::optional<NoteRecord> &previous);
    void switchDraft(const std::optional<NoteRecord> &previous);
    // True when `note` is the blank new note and nothing was written on its page: it is taken out
    // of the list and its file deleted.
    bool discardIfBlank(const NoteRecord &note);
    QCoro::Task<> discardBlankTask(NoteRecord note);
    void flushPage();
    void beginTyping();
    void startTicking();
    void stopTicking();
    void tick();
    void regroup();
    // The saved note's row, wherever it stands, shows its new title and opening words; the list
    // keeps its order until it is next grouped.
    void refreshRow(const NoteRecord &saved);
    void afterWrite(const NoteRecord &saved);
    void putLoaded(const NoteRecord &record, const std::optional<QString> &replacingPath = {});
    void fail(const QString &reason);
    bool showsDiskQuestion() const;
    // The title of a note with these words not yet saved: its record's, else their own.
    QString titleOf(const QUuid &id, const QString &words) const;
    // Asks again about the open note's file: changed on disk, or gone.
    void askAboutDisk();
    void dismissTrashNoticeLater();
    double now() const { return m_clock->uptime(); }

    void setNotes(QList<NoteRecord> notes);
    void setGroups(QList<NoteGroup> groups);
    void setDraft(const QString &draft, std::optional<quint64> revision = std::nullopt);
    void setDirty(bool dirty);
    void setNotice(std::optional<NoticeKind> notice);
    void setSaveFailureReason(std::optional<QString> reason);
    void setIndexing(std::optional<IndexingProgress> indexing);

    NotebookEnvironment m_env;
    SharedNotNull<Clock> m_clock;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<NoteSearch> m_search;
    std::unique_ptr<NotesFolderSync> m_folderSync;
    SaveScheduler m_scheduler;
    NotebookPage *m_page = nullptr;
    std::optional<StreamingCapture> m_live;
    NoteCalendar::Calendar m_calendar;

    QList<NoteRecord> m_notes;
    QList<NoteGroup> m_groups;
    std::optional<QUuid> m_selection;
    std::optional<QUuid> m_blankNote;
    QString m_query;
    // The search whose results the list shows; empty while it shows every note.
    QString m_resultsQuery;
    NotePins m_pins;
    std::optional<QUuid> m_pageFocusNote;
    QString m_draft;
    std::optional<quint64> m_draftRevision;
    bool m_isDraftDirty = false;
    quint64 m_edits = 0; // counts edits, so a task can tell whether the user typed meanwhile
    int m_caretOffset = 0;
    std::optional<QString> m_selectedText;
    bool m_isTyping = false;
    int m_stepIndex = 2;
    std::optional<IndexingProgress> m_indexing;
    std::optional<NoticeKind> m_notice;
    std::optional<QString> m_saveFailureReason;
    bool m_hasLoaded = false;
    bool m_identitiesLearned = false; // the store knows where the index saw each note
    bool m_hasMoreNotes = false;
    bool m_isLoadingMoreNotes = false;
    std::optional<NotePageCursor> m_oldestLoaded;
    std::optional<NoteTrashReceipt> m_lastTrashed;
    // Notes on their way to the Trash or in it: nothing may write them back.
    std::set<QUuid> m_trashed;
    // Drafts of notes the page has left whose save failed, by note id, with the count of edits
    // they hold (so older words never replace newer ones).
    struct Unsaved final {
        QString text;
        quint64 edits = 0;
    };
    QHash<QUuid, Unsaved> m_unsaved;
    // Notes whose page words wait for the user's answer about another program's version of their
    // file (the open note's while the page asks, and those the page left unanswered, whose words
    // wait in m_unsaved): nothing is written over that version until the user answers. The notice
    // only shows the question; this is what holds the writes.
    QSet<QUuid> m_heldForDisk;
    // The last save of the open page failed; cleared by one that goes through or when the page
    // leaves the note.
    bool m_pageSaveFailed = false;

    ClockTimer m_ticker;
    ClockTimer m_typingJob;
    ClockTimer m_caretJob;
    ClockTimer m_trashNoticeJob;
    quint64 m_searchGeneration = 0;
    CancelSource m_searchCancel;
    int m_pending = 0;
    // Made last: it reads the loaded notes.
    std::unique_ptr<QuickOpenModel> m_quickOpen;
};

} // namespace Quillora
