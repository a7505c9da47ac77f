#pragma once

// The index column of the notebook room, 232 points wide: the search field, the grouped note
// list (or, in its place, the indexing band, the empty-search message and the folder-trouble
// block) and the footer with New note, the note actions and the notes folder.

#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookJoins.h"

#include <QtWidgets/QWidget>

class QAbstractButton;
class QMenu;

namespace Quillora {

class FieldView;
class IconButton;
class IndexingBand;
class NoteFolderTroubleView;
class NoteSearchEmptyView;
class NoteSearchField;
class NotebookModel;

class NotebookIndexPane final : public QWidget {
    Q_OBJECT
public:
    static constexpr int indexWidth = 232;
    static constexpr int footerHeight = 32;

    // `actions` are the note verbs of the list's row menu and the footer's More menu.
    NotebookIndexPane(NotebookModel &model, const NotebookJoins &joins, NoteRoomActions &actions,
                      QWidget *parent = nullptr);

    NoteSearchField *searchField() const { return m_search; }
    NoteListView *list() const { return m_list; }
    IndexingBand *standaloneBand() const { return m_band; }
    NoteSearchEmptyView *emptySearch() const { return m_emptySearch; }
    NoteFolderTroubleView *folderTrouble() const { return m_trouble; }
    IconButton *newNoteButton() const { return m_newNote; }
    IconButton *moreButton() const { return m_moreButton; }
    QMenu *moreMenu() const { return m_moreMenu; }
    QAbstractButton *folderButton() const { return m_folderButton; }

    // Which of the list's stand-ins shows, after the notes, the search or the folder changed.
    void syncStates();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFolder();

    NotebookModel &m_model;
    NotebookJoins m_joins;
    NoteRoomActions &m_actions;
    FieldView *m_field = nullptr;
    NoteSearchField *m_search = nullptr;
    NoteListView *m_list = nullptr;
    IndexingBand *m_band = nullptr;
    NoteSearchEmptyView *m_emptySearch = nullptr;
    NoteFolderTroubleView *m_trouble = nullptr;
    IconButton *m_newNote = nullptr;
    IconButton *m_moreButton = nullptr;
    QMenu *m_moreMenu = nullptr;
    QAbstractButton *m_folderButton = nullptr;
};

} // namespace Quillora
