#pragma once

#include "History/HistoryListItems.h"
#include "app/Shell/RoomView.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace Quillora {

class DesktopActions;
class HistoryRoomModel;
class KeptRecordings;
class KeptRecordingsRetry;
class NotesPreferences;
class TextButton;
class WordsRoute;

// The history room: every dictation into another application, grouped by day with the newest
// first, searchable as the user types, one list view over the loaded rows however many there
// are; the blocks for an empty, switched-off or unreadable history; a notice bar with Undo.
class HistoryRoom final : public RoomView {
    Q_OBJECT
public:
    struct Actions {
        // The recordings of dictations that were heard but never transcribed; the room offers
        // to try them again while any are kept.
        KeptRecordings &keptRecordings;
        // Tries the kept recordings again.
        KeptRecordingsRetry &retry;
        // Shows the history's database in the file manager, when the history cannot be read.
        DesktopActions &desktop;
        // The path of the history database; empty for a history kept in memory.
        QString databasePath {};
    };

    // `preferences` hold the history switch and its retention; `route` takes a row's words to
    // the dictionary.
    HistoryRoom(HistoryRoomModel &model, NotesPreferences &preferences, WordsRoute &route,
                Actions actions, QWidget *parent = nullptr);
    ~HistoryRoom() override;

    HistoryRoomModel &model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const;
    HistoryListItems::Block block() const { return m_block; }
    QWidget *blockWidget(HistoryListItems::Block block) const;
    QWidget *noticeBar() const { return m_noticeBar; }
    QLabel *noticeLabel() const { return m_noticeText; }
    // The band over the list that offers to try the kept recordings again (hidden when none are).
    QWidget *keptBand() const { return m_keptBand; }
    QLabel *keptLabel() const { return m_keptText; }
    TextButton *keptRetry() const { return m_keptRetry; }
    // The title of the pinned header at the top of the list, while one shows.
    QString pinnedTitle() const;

    QWidget *initialFocus() const override;
    // The shell's search command while this room is current: the field takes the focus and keeps
    // its text.
    void focusSearch();

Q_SIGNALS:
    // "Save as note": the notebook makes a note with this body (the room asks for the notes room
    // itself).
    void noteRequested(const QString &body);

protected:
    void didActivate(bool first) override;

private:
    class List;
    class ListModel;
    class Delegate;

    // The steps the room is made of, in the order the constructor takes them.
    QWidget *makeSearchRow();
    QWidget *makeKeptBand();
    QWidget *makeBlocks();
    QWidget *makeUnreadableBlock();
    void makeList();
    QWidget *makeNoticeBar();
    void followLook();
    void answerModelQuestions();
    void connectControls();
    void followModel();

    void refresh();
    void rebuild();
    void appendPage(int section, int row);
    void syncTail();
    void buildEmptyBlock();
    void syncBlocks();
    void syncNotice();
    void syncKept();
    void markRow(const QUuid &id);
    void toggle(const Dictation &row);
    void toggleRaw(const Dictation &row);
    bool captures() const;
    void setCaptures(bool on);

    HistoryRoomModel &m_model;
    NotesPreferences &m_preferences;
    WordsRoute &m_route;
    Actions m_actions;
    QLineEdit *m_search;
    TextButton *m_clear;
    QStackedWidget *m_blocks;
    List *m_list;
    ListModel *m_items;
    QWidget *m_unreadable;
    QWidget *m_empty;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyDetail = nullptr;
    QWidget *m_switchRoom = nullptr;
    QCheckBox *m_switch = nullptr;
    QLabel *m_noMatch = nullptr;
    TextButton *m_clearSearch = nullptr;
    QWidget *m_band = nullptr;
    QLabel *m_bandText = nullptr;
    QCheckBox *m_bandSwitch = nullptr;
    // The notice last spoken and the dictations its Undo brings back: a second deletion while
    // "Deleted." stands is spoken again, the same notice seen twice is not.
    std::pair<QString, QList<QUuid>> m_announced;
    QWidget *m_keptBand = nullptr;
    QLabel *m_keptText = nullptr;
    TextButton *m_keptRetry = nullptr;
    // How many recordings the band counted last.
    qsizetype m_keptCount = 0;
    QWidget *m_noticeBar;
    QLabel *m_noticeText;
    TextButton *m_undo;
    HistoryListItems::Block m_block = HistoryListItems::Block::empty;
    QUuid m_markedExpanded;
    QUuid m_markedRaw;
};

} // namespace Quillora
