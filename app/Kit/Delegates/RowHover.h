#pragma once

#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>

#include <vector>

class QAbstractItemView;
class QStyleOptionViewItem;
class QVariantAnimation;

namespace Quillora {

// The hover fades of a list whose rows a delegate paints: no widget per row, so the list keeps
// which rows are lit (under the pointer, or held lit by the list, as the row its action buttons
// sit on) and how far each is through its fade, the row lighting up and the row going dark, all
// stepped by one animation. A row eases in over 0.12 s and out over 0.18 s along the quick curve
// (times 0.6 under reduce motion); the delegate reads the fraction when it paints.
class RowHover final : public QObject {
    Q_OBJECT
public:
    // Follows the pointer over `view`'s rows from now on; a view has at most one.
    static RowHover *attach(QAbstractItemView &view);
    static RowHover *find(const QWidget *view);
    // How lit the row of `index` painted with `option` is, 0 to 1: its fade when the view has
    // one, else `litNow` at once.
    static double of(const QStyleOptionViewItem &option, const QModelIndex &index, bool litNow);

    // How lit the row of `index` is, 0 to 1.
    double amount(const QModelIndex &index) const;
    // The row the list keeps lit besides the one under the pointer (none: only the pointer's).
    void hold(const QModelIndex &index);
    // The running or last fade; none before the first eased change.
    QVariantAnimation *animation() const { return m_animation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit RowHover(QAbstractItemView &view);
    void setPointer(const QModelIndex &index);
    void retarget();
    void step(double elapsedMs);
    void repaint(const QPersistentModelIndex &row) const;

    struct Lit {
        QPersistentModelIndex row;
        double from = 0;
        double to = 0;
        double value = 0;
        int ms = 0;
    };

    QAbstractItemView &m_view;
    QPersistentModelIndex m_pointer;
    QPersistentModelIndex m_held;
    std::vector<Lit> m_rows;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace Quillora
