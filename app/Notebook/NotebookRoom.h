#pragma once

// The notebook room: the index column beside the page column, with the quick-open palette over
// both while it is shown. The room keeps no state of its own: it reads the notebook model and
// calls it. It starts the notebook the first time it is shown, answers the window's note commands
// while it is current, and asks before the window closes over words that could not be saved.

#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookIndexPane.h"
#include "app/Notebook/NotebookJoins.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Notebook/SelectionBar.h"
#include "app/Shell/RoomView.h"

#include "Editor/PageScale.h"
#include "Notebook/PageStatus.h"
#include "Notes/NotesFolder.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <memory>

class QAbstractButton;
class QMenu;

namespace Quillora {

class IconButton;
class IndexingBand;
class NoteBodyTextView;
class NoteEditorView;
class NoteFolderTroubleView;
class NoteListView;
class NoteSearchEmptyView;
class NoteSearchField;
class NotebookCommands;
class NotebookFirstOpenView;
class NotebookIndexPane;
class NotebookModel;
class NoticeBarView;
class PageEditor;
class PageFindBar;
class QuickOpenPalette;
class StatusLineView;

class NotebookRoom final : public RoomView {
    Q_OBJECT
public:
    static constexpr int indexWidth = NotebookIndexPane::indexWidth;
    static constexpr int footerHeight = NotebookIndexPane::footerHeight;
    // How long an export waits for the open page's save before copying the file.
    static constexpr int saveWaitMs = 5000;

    NotebookRoom(NotebookModel &model, const NotebookJoins &joins, QWidget *parent = nullptr);
    ~NotebookRoom() override;

    NotebookModel &model() const { return m_model; }
    NotebookIndexPane *index() const { return m_index; }
    QWidget *indexColumn() const;
    NoteEditorView *pageColumn() const { return m_pageColumn; }
    NoteSearchField *searchField() const;
    NoteListView *list() const;
    IndexingBand *standaloneBand() const;
    NoteSearchEmptyView *emptySearch() const;
    NoteFolderTroubleView *folderTrouble() const;
    IconButton *newNoteButton() const;
    IconButton *moreButton() const;
    QMenu *moreMenu() const;
    QAbstractButton *folderButton() const;
    NotebookFirstOpenView *firstOpen() const;
    // The page's text view while a note is open on it; none otherwise.
    NoteBodyTextView *textView() const;
    // The page has the keyboard focus of the active window: a dictation now is spoken into it.
    bool pageHasFocus() const;
    // The editor of the page while a note is open on it; none otherwise.
    PageEditor *editor() const;
    StatusLineView *statusLine() const;
    NoticeBarView *noticeBar() const;
    QuickOpenPalette *quickOpen() const { return m_quickOpen; }
    PageFindBar *findBar() const;
    // The page geometry now: the same numbers for the page, the status line and the first-open
    // view.
    PageMetrics pageMetrics() const;

    // The window's note commands, as the menu and the row menu call them.
    void renameNote(const QUuid &id);
    void exportNote(const QUuid &id);
    void focusSearch();
    // The send command's title and state now.
    SendTargetState sendTarget() const;
    // Types the page's selection into the application that last received a dictation.
    void sendSelectionToLastApp();
    // The pill's notebook end: the last note open with the caret at its end.
    void openLastNoteForWriting();

    QWidget *initialFocus() const override;
    QString titleForWindow() const override;
    bool allowsClose() const override;
    std::optional<CloseTrouble> closeTrouble() override;
    void windowWillClose() override;
    // Copies the words not yet saved into the rescue folder, one file per note, the folder and the
    // files the owner's alone; the folder when every one was written, none otherwise. Words
    // already copied as they are now are not copied again, and a copy is there whole or not at
    // all (never an empty file on a full disk).
    std::optional<QString> rescueUnsavedWork();
    // The close question's last sentence: where the unsaved words were copied (the folder
    // rescueUnsavedWork gave), if anywhere.
    static QString whereTheWordsAre(const std::optional<QString> &folder);

protected:
    void didActivate(bool first) override;

private:
    // The question before the window goes while words are kept off the disk for another
    // program's version of their note: no retry, the words copied aside.
    CloseTrouble diskTrouble();

    NotebookModel &m_model;
    NotebookJoins m_joins;
    std::unique_ptr<NotebookCommands> m_commands;
    NotebookIndexPane *m_index = nullptr;
    NoteEditorView *m_pageColumn = nullptr;
    QuickOpenPalette *m_quickOpen = nullptr;
    // The user chose to close without the words that could not be saved (they are copied).
    bool m_closingAnyway = false;
    // The copies rescueUnsavedWork made, by the note's title and words they hold.
    QHash<std::pair<QString, QString>, QString> m_rescued;
};

} // namespace Quillora
