#pragma once

#include "app/Kit/Rows.h"

#include <QtWidgets/QStyledItemDelegate>

class QListView;

namespace Quillora {

// The roles a list model answers for rows painted by RowDelegate.
namespace RowRoles {
// The row's text (also what assistive technology reads): Qt::DisplayRole.
inline constexpr int title = Qt::DisplayRole;
// The second line of a two-line row.
inline constexpr int subtitle = Qt::UserRole + 1;
// The meta column at the leading side (a time, a count).
inline constexpr int meta = Qt::UserRole + 2;
// The quiet text at the trailing edge while the row rests.
inline constexpr int restingMeta = Qt::UserRole + 3;
// A RowMark, as an int; selection paints the row as Here.
inline constexpr int mark = Qt::UserRole + 4;
} // namespace RowRoles

// Paints the kit's list row for each item of a QListView, so a long list is one view over a
// model, not a widget per row: the mark at the leading edge, the fill of a hovered, selected or
// marked row, the meta column, one or two lines of text and the resting text at the trailing
// edge. The colours and measures are the kit row's own.
class RowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RowDelegate(RowDensity density, QObject *parent = nullptr);

    RowDensity density() const { return m_density; }
    double inset() const { return m_inset; }
    void setInset(double inset) { m_inset = inset; }

    // Puts a delegate on `view` and sets the view up for it: no frame, hover tracked, uniform
    // row heights, pixel scrolling.
    static RowDelegate *install(QListView &view, RowDensity density);
    // What every list of painted rows shares: no frame, hover tracked and faded (a RowHover),
    // pixel scrolling, and the page showing behind the rows.
    static void prepareList(QListView &view);
    // Paints `ground` under the rows of `view` that reach into `exposed` (viewport coordinates),
    // full width: a room's decorative field may show around a list, never through its rows.
    static void paintRowGrounds(QListView &view, const QRect &exposed, const QColor &ground);

    // The row's fill for its state; transparent at rest.
    static QColor fill(RowMark mark, bool hovered);
    static double markOpacity(RowMark mark, bool hovered);
    // The same part way through a hover fade: `lit` runs from 0 (resting) to 1 (hovered).
    static QColor fillAt(RowMark mark, double lit);
    // The colour `share` of the way from `from` to `to`, alpha included.
    static QColor mixed(const QColor &from, const QColor &to, double share);
    static double markOpacityAt(RowMark mark, double lit);
    // The mark a row shows: Here while selected, else the model's.
    static RowMark markOf(const QModelIndex &index, bool selected);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    RowDensity m_density;
    double m_inset = 16;
};

} // namespace Quillora
