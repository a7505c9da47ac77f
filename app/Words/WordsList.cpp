#include "app/Words/WordsList.h"

#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Words/WordsPage.h"

#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace Quillora {

WordsList::WordsList(Hooks hooks, QWidget *parent)
    : QListView(parent)
    , m_hooks(std::move(hooks))
{
    RowDelegate::prepareList(*this);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_cluster = new IconCluster(viewport());
    m_edit = new IconButton(QStringLiteral("pencil"), QStringLiteral("Edit"));
    m_cluster->addButton(m_edit);
    m_menu = new QMenu;
    QAction *remove = m_menu->addAction(QStringLiteral("Delete"));
    m_cluster->addButton(makeClusterMenu(m_menu));
    m_cluster->hide();
    connect(m_edit, &QAbstractButton::clicked, this, [this] {
        if (m_clusterRow.isValid())
            Q_EMIT editRequested(m_clusterRow);
    });
    connect(remove, &QAction::triggered, this, [this] {
        if (m_clusterRow.isValid()) {
            const QModelIndex row = m_clusterRow;
            hideCluster();
            Q_EMIT removeRequested(row);
        }
    });
    Look::onChange(viewport(), [view = viewport()] { view->update(); });
}

QRect WordsList::column(const QRect &row) const
{
    const int width = std::max(0, std::min(columnWidth, row.width() - 2 * sidePadding));
    return QRect(row.left() + sidePadding, row.top(), width, row.height());
}

QWidget *WordsList::widgetFor(const QString &key) const
{
    const auto found = m_widgets.constFind(key);
    return found == m_widgets.constEnd() ? nullptr : found->second.data();
}

bool WordsList::isPainted(const QModelIndex &index) const
{
    return m_hooks.widgetSignature(index).isEmpty();
}

std::optional<QString> WordsList::reconcileIndex(const QModelIndex &index,
                                                 QAbstractItemDelegate *delegate)
{
    const QString signature = m_hooks.widgetSignature(index);
    const QString key = index.data(WordsListRoles::key).toString();
    const auto found = m_widgets.find(key);
    const bool has = found != m_widgets.end() && found->second;
    if (signature.isEmpty()) {
        if (has) {
            // The view deletes it later; until then it must not show or take the focus. The
            // focus it held stays in the list rather than jumping to the next control.
            if (found->second->isAncestorOf(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
            const int before = heightOf(index, found->second);
            const bool resized = before < 0 || before != heightOf(index, nullptr);
            found->second->hide();
            setIndexWidget(index, nullptr);
            m_widgets.erase(found);
            if (delegate && resized)
                Q_EMIT delegate->sizeHintChanged(index);
        }
        return std::nullopt;
    }
    if (has && found->first == signature)
        return key;
    if (has) {
        if (found->second->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        found->second->hide();
    }
    QWidget *widget = m_hooks.makeWidget(index);
    const int before = heightOf(index, has ? found->second.data() : nullptr);
    setIndexWidget(index, widget);
    m_widgets.insert(key, { signature, widget });
    // Measured in the list, where it takes the list's font and style.
    if (delegate && (before < 0 || before != heightOf(index, widget)))
        Q_EMIT delegate->sizeHintChanged(index);
    return key;
}

// A row that keeps its height keeps the layout: telling the view otherwise lays out every item
// again, ten thousand in a long dictionary, for one row that opened or closed.
int WordsList::heightOf(const QModelIndex &index, QWidget *widget) const
{
    const auto *rows = qobject_cast<WordsListDelegate *>(itemDelegate());
    return rows ? rows->heightOf(index, widget) : -1;
}

void WordsList::doItemsLayout()
{
    ++m_layouts;
    QListView::doItemsLayout();
}

void WordsList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles)
{
    // The list view lays every item out again after any change of data, in case a height
    // changed. One row that keeps its height is only painted again.
    if (topLeft == bottomRight && topLeft.isValid()) {
        const int height = heightOf(topLeft, isPainted(topLeft) ? nullptr : indexWidget(topLeft));
        if (height >= 0 && visualRect(topLeft).height() == height) {
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void WordsList::reconcile()
{
    if (!model())
        return;
    QSet<QString> seen;
    auto *delegate = qobject_cast<QAbstractItemDelegate *>(itemDelegate());
    const int rows = model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (const auto key = reconcileIndex(model()->index(row, 0), delegate))
            seen.insert(*key);
    }
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_widgets.erase(it);
    }
    settleCluster();
}

void WordsList::reconcileRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    reconcileIndex(model()->index(row, 0), qobject_cast<QAbstractItemDelegate *>(itemDelegate()));
    settleCluster();
}

void WordsList::dropWidget(const QString &key)
{
    const auto found = m_widgets.find(key);
    if (found == m_widgets.end())
        return;
    if (QWidget *widget = found->second) {
        if (widget->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        widget->hide();
    }
    m_widgets.erase(found);
}

void WordsList::settleCluster()
{
    if (m_clusterRow.isValid() && !m_hooks.isRow(m_clusterRow))
        hideCluster();
    m_cluster->raise();
    placeCluster();
}

void WordsList::widgetResized(QWidget *widget)
{
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        if (it->second != widget)
            continue;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (indexWidget(index) == widget) {
                Q_EMIT itemDelegate()->sizeHintChanged(index);
                return;
            }
        }
    }
}

void WordsList::showClusterOn(const QModelIndex &index)
{
    if (!index.isValid() || !m_hooks.isRow(index)) {
        hideCluster();
        return;
    }
    m_clusterRow = index;
    RowHover::attach(*this)->hold(index);
    placeCluster();
}

void WordsList::hideCluster()
{
    if (!m_cluster)
        return;
    // The cluster stays while one of its buttons has the keyboard focus.
    if (m_cluster->isAncestorOf(QApplication::focusWidget()))
        return;
    m_clusterRow = QPersistentModelIndex();
    RowHover::attach(*this)->hold({});
    m_cluster->hide();
}

void WordsList::placeCluster()
{
    // The view lays itself out while it is being set up, before the cluster exists.
    if (!m_cluster)
        return;
    if (!m_clusterRow.isValid()) {
        m_cluster->hide();
        return;
    }
    const QRect row = visualRect(m_clusterRow);
    const QRect col = column(row);
    const QSize size = m_cluster->sizeHint();
    const int rowHeight = int(style::rowMetrics(RowDensity::Dense).minHeight);
    m_cluster->setGeometry(col.right() + 1 - size.width(),
                           row.top() + (rowHeight - size.height()) / 2, size.width(),
                           size.height());
    m_cluster->show();
    m_cluster->raise();
}

void WordsList::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index != QModelIndex(m_clusterRow))
        showClusterOn(index);
}

void WordsList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_hooks.isRow(index) && !indexWidget(index)
        && column(visualRect(index)).contains(event->position().toPoint()))
        Q_EMIT rowActivated(index);
}

void WordsList::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    if (!hasFocus())
        hideCluster();
}

void WordsList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
         || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier && current.isValid() && m_hooks.isRow(current)) {
        Q_EMIT rowActivated(current);
        return;
    }
    QListView::keyPressEvent(event);
}

void WordsList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (hasFocus())
        showClusterOn(current);
}

namespace {

// Holds back the repaints a widget and its viewport ask for while it lives.
class HeldRepaints {
public:
    explicit HeldRepaints(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *widget : widgets) {
            if (widget->testAttribute(Qt::WA_UpdatesDisabled))
                continue;
            widget->setAttribute(Qt::WA_UpdatesDisabled, true);
            m_held.append(widget);
        }
    }
    ~HeldRepaints()
    {
        for (QWidget *widget : std::as_const(m_held))
            widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    HeldRepaints(const HeldRepaints &) = delete;
    HeldRepaints &operator=(const HeldRepaints &) = delete;

private:
    QList<QWidget *> m_held;
};

} // namespace

// The list shows the keyboard focus on its current row alone, which the row's hover repaints as
// it fades. The view itself repaints the whole list at every change of focus: every row in
// view, and the cards and section heads among them, when Return closes a word and the focus
// comes back to the list. That repaint is held back; the current row is painted again.
void WordsList::focusInEvent(QFocusEvent *event)
{
    {
        const HeldRepaints held { this, viewport() };
        QListView::focusInEvent(event);
    }
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void WordsList::focusOutEvent(QFocusEvent *event)
{
    {
        const HeldRepaints held { this, viewport() };
        QListView::focusOutEvent(event);
    }
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void WordsList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeCluster();
}

void WordsList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeCluster();
}

void WordsList::updateGeometries()
{
    QListView::updateGeometries();
    verticalScrollBar()->setSingleStep(24);
    placeCluster();
}

WordsListDelegate::WordsListDelegate(WordsList *list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

QSize WordsListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const int width
        = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : option.rect.width();
    // The view asks every item at each layout, ten thousand of them in a long dictionary after
    // any row comes, goes or changes its height: the painted rows answer without looking for a
    // widget, which would make and drop a persistent index each.
    if (m_list->isPainted(index))
        return QSize(width, paintedHeight(index));
    return QSize(width, heightAt(index, m_list->indexWidget(index), width));
}

int WordsListDelegate::heightOf(const QModelIndex &index, QWidget *widget) const
{
    return heightAt(index, widget, m_list->viewport()->width());
}

int WordsListDelegate::heightAt(const QModelIndex &index, QWidget *widget, int width) const
{
    if (!widget)
        return paintedHeight(index);
    int height = widget->heightForWidth(width);
    if (height < 0)
        height = widget->sizeHint().height();
    return height;
}

double WordsListDelegate::litOf(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver)
        || QModelIndex(m_list->clusterRow()) == index;
    return RowHover::of(option, index, hovered);
}

void WordsListDelegate::paintRowGround(QPainter *painter, const QRect &column, double lit,
                                       bool open)
{
    const RowMark mark = open ? RowMark::Here : RowMark::None;
    painter->fillRect(column, RowDelegate::fillAt(mark, lit));
    const double opacity = RowDelegate::markOpacityAt(mark, lit);
    if (opacity <= 0)
        return;
    const auto metrics = style::rowMetrics(RowDensity::Dense);
    const double w = Look::isPaper() ? 1.5 : 2.0;
    const double top = column.top() + (metrics.minHeight - metrics.markHeight) / 2;
    QColor c = Look::color(style::surface().markInk);
    c.setAlphaF(c.alphaF() * float(opacity));
    painter->fillRect(QRectF(column.left(), top, w, metrics.markHeight), c);
}

} // namespace Quillora

#include "moc_WordsList.cpp"
