#pragma once

// The notebook room: a 232-point index column (search, the grouped note list, the footer with
// the note actions and the notes folder) beside the page column (the open note, or the
// first-open view, with the status line over it and the notice bar along its foot). The room
// keeps no state of its own: it reads the notebook model and calls it. It starts the notebook
// the first time it is shown, and answers the window's note commands while it is current.

#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Notebook/SelectionBar.h"
#include "Editor/PageScale.h"
#include "Notes/NotesFolder.h"
#include "app/Shell/NoteCommands.h"
#include "app/Shell/RoomView.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;

namespace Quillora {

class PageFindBar;
class WordsRoute;

class DictationKeyLabel;
class IconButton;
class IndexingBand;
class NoteBodyTextView;
class NoteCapturePage;
class NoteFolderTroubleView;
class NoteSearchEmptyView;
class NoteSearchField;
class NotebookFirstOpenView;
class NotesPreferences;
class PageEditor;
class QuickOpenPalette;
class StatusLineView;
class WindowActions;

class NotebookRoom final : public RoomView {
    Q_OBJECT
public:
    static constexpr int indexWidth = 232;
    static constexpr int footerHeight = 32;
    // How long an export waits for the open page's save before copying the file.
    static constexpr int saveWaitMs = 5000;

    struct Dependencies {
        // The notes folder and its state; none shows a ready folder at the model's root.
        NotesPreferences *preferences = nullptr;
        // The key to hold, for the first-open view and the status line.
        DictationKeyLabel *dictationKey = nullptr;
        // Whether dictation is fully ready (permissions and speech model).
        std::function<bool()> isCaptureReady;
        // Shows a file or folder in the desktop's file manager.
        std::function<void(const QString &path)> reveal;
        // Settings when onboarding is complete with an account, else onboarding.
        std::function<void()> setUp;
        // The rename and export dialogs.
        NoteCommands::Seams seams;
        // The window's menu actions: the room answers the note commands while it is current.
        WindowActions *actions = nullptr;
        // The application that last received a dictation, and the running ones by id with their
        // names; none leaves "Send to Last App" disabled.
        std::function<std::optional<QString>()> lastInsertionApp;
        std::function<QHash<QString, QString>()> runningApps;
        // Brings the application forward and types the text there once it is active (nothing
        // when it never is).
        std::function<void(const QString &appID, const QString &text)> sendText;
        // Where Add to Dictionary and Make a Snippet… take the page's selected text; none
        // leaves them disabled.
        WordsRoute *wordsRoute = nullptr;
        // Where the words of a note that could not be saved are copied before the window may
        // close without them (a folder of its own beside the other per-user files).
        QString rescueFolder;
    };

    NotebookRoom(NotebookModel &model, Dependencies dependencies, QWidget *parent = nullptr);
    ~NotebookRoom() override;

    NotebookModel &model() const { return m_model; }
    QWidget *indexColumn() const { return m_index; }
    QWidget *pageColumn() const { return m_page; }
    NoteSearchField *searchField() const { return m_search; }
    NoteListView *list() const { return m_list; }
    IndexingBand *standaloneBand() const { return m_band; }
    NoteSearchEmptyView *emptySearch() const { return m_emptySearch; }
    NoteFolderTroubleView *folderTrouble() const { return m_trouble; }
    IconButton *newNoteButton() const { return m_newNote; }
    IconButton *moreButton() const { return m_moreButton; }
    QMenu *moreMenu() const { return m_moreMenu; }
    QAbstractButton *folderButton() const { return m_folderButton; }
    NotebookFirstOpenView *firstOpen() const { return m_firstOpen; }
    NoteBodyTextView *pageView() const;
    // The page has the keyboard focus of the active window: a dictation now is spoken into it.
    bool pageHasFocus() const;
    PageEditor *pageEditor() const { return m_view.isNull() ? nullptr : m_editor.get(); }
    StatusLineView *statusLine() const { return m_status; }
    NoticeBarView *noticeBar() const { return m_notice; }
    QuickOpenPalette *quickOpen() const { return m_quickOpen; }
    PageFindBar *findBar() const { return m_find; }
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

protected:
    void didActivate(bool first) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page's formatting bar sends its selection through the room.
    class PageSend final : public SelectionSend {
    public:
        explicit PageSend(NotebookRoom &room)
            : m_room(room)
        {
        }
        std::optional<QString> sendTargetName() const override;
        void sendSelection() override;

    private:
        NotebookRoom &m_room;
    };

    QWidget *buildIndex();
    QWidget *buildPage();
    void registerCommands();
    void syncStates();
    void syncFolder();
    void rebuildPage();
    // The one page view, made with its editor when the first note opens and kept for every note
    // after it.
    NoteBodyTextView *pageWidget();
    void layoutPage();
    void applyLook();
    void syncQuickOpen();
    NotesFolderState folderState() const;
    QString root() const;

    NotebookModel &m_model;
    Dependencies m_deps;
    NoteRoomActions m_actions;
    QWidget *m_index = nullptr;
    QWidget *m_page = nullptr;
    NoteSearchField *m_search = nullptr;
    NoteListView *m_list = nullptr;
    IndexingBand *m_band = nullptr;
    NoteSearchEmptyView *m_emptySearch = nullptr;
    NoteFolderTroubleView *m_trouble = nullptr;
    IconButton *m_newNote = nullptr;
    IconButton *m_moreButton = nullptr;
    QMenu *m_moreMenu = nullptr;
    QAbstractButton *m_folderButton = nullptr;
    NotebookFirstOpenView *m_firstOpen = nullptr;
    // The page while a note is open on it (none otherwise), and the page itself.
    QPointer<NoteBodyTextView> m_view;
    NoteBodyTextView *m_pageWidget = nullptr;
    PageSend m_pageSend { *this };
    PageFindBar *m_find = nullptr;
    std::unique_ptr<PageEditor> m_editor;
    std::unique_ptr<NoteCapturePage> m_capture;
    std::optional<QUuid> m_pageNote;
    bool m_caretToEnd = false;
    // The user chose to close without the words that could not be saved (they are copied).
    bool m_closingAnyway = false;
    // The copies rescueUnsavedWork made, by the note's title and words they hold.
    QHash<std::pair<QString, QString>, QString> m_rescued;
    // Keys typed on the first-open page while the note they start is being made; the new page
    // receives them as typing once it is open.
    struct TypedKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::optional<QList<TypedKey>> m_typedAhead;
    StatusLineView *m_status = nullptr;
    NoticeBarView *m_notice = nullptr;
    QuickOpenPalette *m_quickOpen = nullptr;
};

} // namespace Quillora
