#pragma once

// The note list of the notebook room: one QListView over the keyed rows, painted by a delegate
// (never a widget per row). Hovering a row shows its pin, rename and "More" actions; the context
// menu and "More" offer the note menu; Up and Down step the selection, Return renames; a row
// dragged out is its note file.

#include "app/Kit/Rows.h"
#include "app/Notebook/NoteListModel.h"
#include "app/Notebook/NoteRowText.h"
#include "Notebook/PageStatus.h"

#include <QtCore/QPersistentModelIndex>
#include <QtGui/QColor>
#include <QtGui/QRegion>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <optional>

class QMenu;

namespace Quillora {

class FadingPicture;
class RowAction;
class RowHover;
class RowMenu;

// What the room does for a note beyond the model: the window's rename and export and the file
// manager. The room's commands answer, so every verb of the note menu leads somewhere.
class NoteRoomActions {
public:
    virtual ~NoteRoomActions() = default;
    virtual void renameNote(const QUuid &id) = 0;
    virtual void exportNote(const QUuid &id) = 0;
    // Shows a file or folder in the desktop's file manager.
    virtual void reveal(const QString &path) = 0;
};

// Fills `menu` with the note menu for `id` (none: every entry disabled) and performs the chosen
// verb on that note. Each entry shows the key its File menu entry has (the window's key does the
// work); Delete is marked destructive.
void fillNoteMenu(QMenu &menu, NotebookModel &model, std::optional<QUuid> id,
                  NoteRoomActions &actions);
void performNoteVerb(const NoteMenuItem &item, NotebookModel &model, const QUuid &id,
                     NoteRoomActions &actions);

class NoteRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int headerHeight = 28;
    static constexpr int titleHeight = 20;
    static constexpr int previewHeight = 17;
    static constexpr int lineSpacing = 4;

    NoteRowDelegate(NotebookModel &model, QListView *list);

    // Whether the row's actions show (hover or keyboard); the quick-open palette has none.
    bool showsActions = true;
    // The row the hover actions sit on, painted as hovered.
    QPersistentModelIndex actionsRow;
    // Whether the list holding the rows counts as focused and its window as key.
    std::function<bool()> isListFocused;
    std::function<bool()> isWindowKey;

    RowMark markFor(bool selected) const;

    // How one note row looks now: its gutter mark and hover, whether it is the selection in a
    // key window (the title in the primary colour), whether it keeps room for the hover actions
    // and whether its time rests in the trailing slot (fading out as the row lights up).
    struct NoteLook {
        RowMark mark = RowMark::None;
        // How far the row shows hovered, 0 (resting) to 1, part way while its hover fades.
        double lit = 0;
        bool strongTitle = false;
        bool showsActions = true;
        bool showsTime = true;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        // The part of the row's surroundings being painted; empty for all of it. A line of text
        // outside it is not drawn.
        QRegion exposed;
    };
    // Paints one note row: the list's rows and the quick-open palette's are the same row. The
    // row's text is laid out in `texts`, or afresh without them.
    static void paintNote(QPainter &p, const QRect &rect, const NoteRow &row, const NoteLook &look,
                          NoteRowTexts &texts);
    static void paintNote(QPainter &p, const QRect &rect, const NoteRow &row, const NoteLook &look);
    // The rows' text as laid out when they were painted last.
    const NoteRowTexts &texts() const { return m_texts; }
    // What of a row at `rect` must be painted again to show `item`, against what the row showed
    // when it was painted last: nothing when it shows the same, its preview line when only the
    // preview or its matches differ, all of it otherwise (a row not painted lately, a header).
    QRegion staleArea(const NoteListItem &item, const QRect &rect) const;
    // The same against the rows' text as `texts` keeps it.
    static QRegion staleArea(const NoteRowTexts &texts, const NoteListItem &item,
                             const QRect &rect);
    // The region the list is painting now; empty outside a paint.
    QRegion exposed;
    // While the rows cover the whole viewport: the ground each row fills under what it exposes,
    // in the list's own painter rather than one of its own.
    std::optional<QColor> ground;

    // A row's height: it follows from its kind alone.
    static int rowHeight(const NoteListItem &item);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    static void paintHeader(QPainter &p, const QRect &rect, const QString &title);
    // The same, its text laid out in `text` (again only when the title or the box changed).
    static void paintHeader(QPainter &p, const QRect &rect, const QString &title,
                            RowTextLine &text);
    static void paintBand(QPainter &p, const QRect &rect, const IndexingProgress &progress);

private:
    NotebookModel &m_model;
    QListView *m_list;
    // Painting keeps what it laid out.
    mutable NoteRowTexts m_texts;
    mutable QCache<QString, RowTextLine> m_headers { 16 };
};

class NoteListView final : public QListView {
    Q_OBJECT
public:
    NoteListView(NotebookModel &model, NoteRoomActions &actions, QWidget *parent = nullptr);

    NoteListModel *items() const { return m_items; }
    NoteRowDelegate *delegate() const { return m_delegate; }
    // The hover actions: pin, rename, More.
    RowAction *pinButton() const { return m_pin; }
    RowAction *unpinButton() const { return m_unpin; }
    RowAction *renameButton() const { return m_rename; }
    RowMenu *moreButton() const { return m_more; }
    QWidget *actionsCluster() const { return m_cluster; }
    QPersistentModelIndex actionsRow() const { return m_delegate->actionsRow; }
    // The title of the header pinned at the top while its section scrolls under it.
    QString pinnedTitle() const;
    // Shows the hover actions on `index` (none hides them).
    void showActionsOn(const QModelIndex &index);
    // Builds the menu the row's context menu shows (tests read it without opening it).
    void fillMenuFor(QMenu &menu, const QModelIndex &index);
    // The list as it was before the search text changed, indexing began or ended, or a section
    // header came or went, fading out over the new rows on the settle curve over 0.12 s
    // (0.072 s under reduce motion).
    FadingPicture *change() const { return m_change; }
    static constexpr double changeSeconds = 0.12;
    // The rows' hover fades: the row under the pointer and the row the actions sit on.
    RowHover *hover() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void refresh();
    void coverViewport();
    void followSelection();
    void placeOverlays();
    std::optional<QUuid> idAt(const QModelIndex &index) const;

    NotebookModel &m_model;
    NoteRoomActions &m_actions;
    NoteListModel *m_items;
    NoteRowDelegate *m_delegate;
    QWidget *m_cluster;
    RowAction *m_pin;
    RowAction *m_unpin;
    RowAction *m_rename;
    RowMenu *m_more;
    QMenu *m_moreMenu;
    QWidget *m_pinned;
    QString m_pinnedTitle;
    RowTextLine m_pinnedText;
    bool m_syncing = false;
    FadingPicture *m_change;
    RowHover *m_hover;
    // What the rows showed last: the search they answered and whether indexing was under way.
    QString m_shownQuery;
    bool m_shownIndexing = false;
    // The selection the list followed last: the rows are painted again when it changes.
    std::optional<QUuid> m_followed;
    // Rows came, went or moved since the list was painted last: the view lays them out again
    // and paints all of it.
    bool m_rowsMoved = false;
    // While a refresh puts the model's rows in: the changed rows it reported so far, in runs from
    // the top, and what they painted stale. The runs of one refresh come top to bottom, so each
    // is placed from where the one before ended, and the list repaints once, after the last.
    struct ChangedRuns {
        int row = -1;
        QRect rect;
        QRegion stale;
    };
    std::optional<ChangedRuns> m_changedRuns;
};

} // namespace Quillora
