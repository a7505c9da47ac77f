#pragma once

// The history room's list: its model over the room model's items, the view with the row actions
// and the pinned day, and the delegate that paints the rows. Private to the room.

#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "Base/LocalCalendar.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Models/KeyedListModel.h"

#include <QtCore/QHash>
#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

class QMenu;
class QVariantAnimation;

namespace Quillora {

// The measures and text layout the list, its rows and the room's blocks share.
namespace HistoryLayout {

inline constexpr int gutter = 48;
inline constexpr int dayHeight = 28;
inline constexpr int moreHeight = 16 + 16 + 16;
inline constexpr int metaWidth = 56;
inline constexpr int appWidth = 88;
inline constexpr int slotWidth = 96;
inline constexpr int markRoom = 12;

QFont textFont();
// The text column of a row for a row rectangle.
QRect textColumn(const QRect &row);
// Lays `text` out in `width`, at most `maxLines` lines (0: all); the last kept line ends in an
// ellipsis when text was left out. Returns the height used; draws when a painter is given.
int layText(QPainter *painter, const QPoint &origin, int width, const QString &text,
            const QFont &font, int maxLines);
// The text a row shows: the raw transcript or the polished text.
QString shownText(const HistoryItem &item);

} // namespace HistoryLayout

class HistoryRoom::ListModel final : public KeyedListModel<HistoryItem> {
public:
    explicit ListModel(HistoryRoomModel &model, QObject *parent)
        : KeyedListModel(parent)
        , m_model(model)
    {
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && m_model.hasMore() && m_model.isIdle();
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!parent.isValid())
            m_model.loadMore(QDateTime::currentDateTime(), LocalCalendar::current());
    }

protected:
    QVariant rowData(const HistoryItem &item, int role) const override
    {
        if (role == Accessibility::headingRole)
            return item.kind == HistoryItem::Kind::day;
        if (role != Qt::DisplayRole)
            return {};
        switch (item.kind) {
        case HistoryItem::Kind::row:
            return HistoryListItems::accessibleLabel(item.dictation, LocalCalendar::current());
        case HistoryItem::Kind::day:
            return item.title;
        default:
            return {};
        }
    }

private:
    HistoryRoomModel &m_model;
};

// The list: one view over the items; the row actions are one cluster moved to the hovered row;
// the day of the topmost row stays pinned at the top of the viewport.
class HistoryRoom::List final : public QListView {
public:
    List(HistoryRoom *room, ListModel &items);
    QPersistentModelIndex clusterRow() const { return m_clusterRow; }
    QString pinnedTitle() const { return m_pinned->isVisible() ? m_pinnedTitle : QString(); }
    void placeOverlays();
    void showClusterOn(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    const Dictation *clusterDictation() const;
    void saveAsNote(const Dictation &row);
    void fillMenu(QMenu *menu, const QModelIndex &index);

    HistoryRoom *m_room;
    ListModel &m_items;
    QWidget *m_cluster = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_pinned = nullptr;
    QString m_pinnedTitle;
    QPersistentModelIndex m_clusterRow;
};

class HistoryRoom::Delegate final : public QStyledItemDelegate {
public:
    // A row opens and closes on the settle curve over 0.22 s (0.132 s under reduce motion).
    static constexpr double expandSeconds = 0.22;

    Delegate(List *list, ListModel &items);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The height the list gives the item at `row` now, in its motion or at rest.
    int heightAt(int row) const;
    // The rows of `from` ease from those heights to the ones they now have over `ms`.
    void easeHeights(const QHash<QUuid, int> &from, int ms);
    QVariantAnimation *expansion() const { return m_expansion; }

private:
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                  const HistoryItem &item) const;
    void heightsMoved();

    List *m_list;
    ListModel &m_items;
    LocalCalendar m_calendar = LocalCalendar::current();
    QVariantAnimation *m_expansion;
    QHash<QUuid, int> m_from;
    double m_progress = 1;
};

} // namespace Quillora
