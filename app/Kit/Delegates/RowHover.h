#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>

#include <vector>

class QAbstractItemView;
class QItemSelection;
class QItemSelectionModel;
class QStyleOptionViewItem;
class QVariantAnimation;

namespace Quillora {

// The motion of a list whose rows a delegate paints: no widget per row, so the list keeps, for
// each row that is changing, how far it is through each of its fades, all stepped by one
// animation that runs only while something moves. A row lights up when the pointer is over it,
// the list holds it lit (the row its action buttons sit on) or it has the keyboard focus; a
// press or a key that selects a row fades its selected look in, and the row it leaves fades out;
// the keyboard focus fades as it moves from row to row. Each fade eases in over 0.12 s and out
// over 0.18 s along the quick curve (times 0.6 under reduce motion); the delegate reads the
// fractions when it paints.
class RowHover final : public QObject {
    Q_OBJECT
public:
    // Follows the pointer, the selection and the keyboard focus over `view`'s rows from now on;
    // a view has at most one.
    static RowHover *attach(QAbstractItemView &view);
    static RowHover *find(const QWidget *view);
    // How lit the row of `index` painted with `option` is, 0 to 1: its fade when the view has
    // one, else `litNow` at once.
    static double of(const QStyleOptionViewItem &option, const QModelIndex &index, bool litNow);
    // How far the row has turned to its selected look, 0 to 1; `selectedNow` at once without a
    // fade.
    static double selectedOf(const QStyleOptionViewItem &option, const QModelIndex &index,
                             bool selectedNow);
    // How far the row shows the keyboard focus, 0 to 1; `focusedNow` at once without a fade.
    static double focusOf(const QStyleOptionViewItem &option, const QModelIndex &index,
                          bool focusedNow);

    // How lit the row of `index` is, 0 to 1.
    double amount(const QModelIndex &index) const;
    double selectedAmount(const QModelIndex &index) const;
    double focusAmount(const QModelIndex &index) const;
    // The row the list keeps lit besides the one under the pointer (none: only the pointer's).
    void hold(const QModelIndex &index);
    // The running or last fade; none before the first eased change.
    QVariantAnimation *animation() const { return m_animation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Fade {
        double from = 0;
        double to = 0;
        double value = 0;
        int ms = 0;
        void settle(double at) { from = to = value = at; }
    };
    struct Moving {
        QPersistentModelIndex row;
        Fade lit;
        Fade selected;
        Fade focused;
    };

    // The row's `fade` as it stands, or `now` at once when the view has no motion or the row is
    // at rest.
    static double faded(const QStyleOptionViewItem &option, const QModelIndex &index, bool now,
                        Fade Moving::*fade);

    explicit RowHover(QAbstractItemView &view);
    // Joins the view's current selection model, which the view replaces with its model.
    void follow();
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void refreshFocus();
    void setPointer(const QModelIndex &index);
    bool isSelected(const QModelIndex &index) const;
    const Moving *moving(const QModelIndex &index) const;
    // The row's entry, made at its present look when it has none.
    Moving &track(const QModelIndex &index);
    void retarget();
    void step(double elapsedMs);
    void repaint(const QPersistentModelIndex &row) const;

    QAbstractItemView &m_view;
    QPersistentModelIndex m_pointer;
    QPersistentModelIndex m_held;
    QPersistentModelIndex m_focus;
    std::vector<Moving> m_rows;
    QPointer<QItemSelectionModel> m_followed;
    QMetaObject::Connection m_selectionWatch;
    QMetaObject::Connection m_currentWatch;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace Quillora
