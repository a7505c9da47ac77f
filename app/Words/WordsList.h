#pragma once

#include "Base/NotNullFunction.h"
#include "app/Kit/Delegates/ElidedTexts.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <optional>

class QMenu;

namespace Quillora {

class IconCluster;
class IconButton;

namespace WordsListRoles {
// The item's stable key (a QString).
inline constexpr int key = Qt::UserRole + 40;
} // namespace WordsListRoles

// The one list of a words room: a view over a keyed model of mixed items, painted by the room's
// delegate. Real widgets only where they are wanted: the few items that are cards or headers,
// the open row's editor (each an index widget, padded to the page's column), and one action
// cluster that moves to the hovered or focused row, so its buttons keep keyboard focus and
// accessible names without a widget per row.
class WordsList final : public QListView {
    Q_OBJECT
public:
    struct Hooks {
        // A text that changes whenever the item's widget must be made anew; empty for an item
        // that the delegate paints.
        NotNullFunction<QString(const QModelIndex &)> widgetSignature;
        NotNullFunction<QWidget *(const QModelIndex &)> makeWidget;
        // Whether the item is a row with the Edit / More cluster.
        NotNullFunction<bool(const QModelIndex &)> isRow;
    };

    static constexpr int columnWidth = 520;
    static constexpr int sidePadding = 48;

    explicit WordsList(Hooks hooks, QWidget *parent = nullptr);

    // The page column inside a row of the viewport.
    QRect column(const QRect &row) const;
    // Makes, keeps or drops the items' widgets after the model changed.
    void reconcile();
    // The same for the item at `row` alone, after only it changed.
    void reconcileRow(int row);
    // Drops the widget of the item with `key` before its row leaves the model.
    void dropWidget(const QString &key);
    // The widget of the item with `key`, if it has one.
    QWidget *widgetFor(const QString &key) const;
    // Whether the item at `index` is one the delegate paints, without a widget: told by the room
    // at the cost of a look at its row, where asking the view costs a persistent index.
    bool isPainted(const QModelIndex &index) const;
    // An item widget's height changed.
    void widgetResized(QWidget *widget);
    IconCluster *cluster() const { return m_cluster; }
    // The row the cluster stands on, if any.
    QPersistentModelIndex clusterRow() const { return m_clusterRow; }
    // Puts the cluster on `index` (as a hover would).
    void showClusterOn(const QModelIndex &index);
    // How many times every item has been laid out so far.
    int layoutsOfEveryItem() const { return m_layouts; }
    void doItemsLayout() override;

Q_SIGNALS:
    // A row was clicked in its column, or Return was pressed on it.
    void rowActivated(const QModelIndex &index);
    // The cluster's Edit, and its menu's Delete, for the row it stands on.
    void editRequested(const QModelIndex &index);
    void removeRequested(const QModelIndex &index);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void placeCluster();
    void hideCluster();
    void settleCluster();
    // Reconciles the item at `index`; returns its key when it keeps a widget.
    std::optional<QString> reconcileIndex(const QModelIndex &index,
                                          QAbstractItemDelegate *delegate);
    // The height of the item at `index` shown as `widget` (null: painted); -1 when the
    // delegate cannot tell.
    int heightOf(const QModelIndex &index, QWidget *widget) const;

    Hooks m_hooks;
    QHash<QString, QPair<QString, QPointer<QWidget>>> m_widgets;
    IconCluster *m_cluster = nullptr;
    IconButton *m_edit = nullptr;
    QMenu *m_menu = nullptr;
    QPersistentModelIndex m_clusterRow;
    int m_layouts = 0;
};

// The base of a room's delegate: items with a widget are as tall as it; the others ask the room.
class WordsListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit WordsListDelegate(WordsList *list);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    // The height of the item at `index` shown as `widget`, or painted when that is null.
    int heightOf(const QModelIndex &index, QWidget *widget) const;

protected:
    // The height of an item the delegate paints; O(1).
    virtual int paintedHeight(const QModelIndex &index) const = 0;
    WordsList *list() const { return m_list; }
    // How lit the row is, 0 to 1, as its hover fades: the row under the pointer and the row the
    // action cluster sits on light up.
    double litOf(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The row's kit ground (hover fill, the mark of an open row) inside the page column.
    static void paintRowGround(QPainter *painter, const QRect &column, double lit, bool open);
    // `text` cut to `width` in `font`, as QFontMetrics cuts it; kept between paints.
    QString elided(const QString &text, const QFont &font, Qt::TextElideMode mode, int width) const
    {
        return m_elided.text(text, font, mode, width);
    }

private:
    int heightAt(const QModelIndex &index, QWidget *widget, int width) const;

    WordsList *m_list;
    mutable ElidedTexts m_elided;
};

} // namespace Quillora
