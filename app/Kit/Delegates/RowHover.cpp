#include "app/Kit/Delegates/RowHover.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QVariantAnimation>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyleOptionViewItem>

#include <algorithm>

namespace Quillora {

RowHover::RowHover(QAbstractItemView &view)
    : QObject(&view)
    , m_view(view)
{
    view.viewport()->setAttribute(Qt::WA_Hover);
    view.viewport()->installEventFilter(this);
    view.installEventFilter(this);
    follow();
}

RowHover *RowHover::attach(QAbstractItemView &view)
{
    if (RowHover *existing = find(&view))
        return existing;
    return new RowHover(view);
}

RowHover *RowHover::find(const QWidget *view)
{
    return view ? view->findChild<RowHover *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

double RowHover::of(const QStyleOptionViewItem &option, const QModelIndex &index, bool litNow)
{
    if (const RowHover *hover = find(option.widget))
        return hover->amount(index);
    return litNow ? 1.0 : 0.0;
}

double RowHover::selectedOf(const QStyleOptionViewItem &option, const QModelIndex &index,
                            bool selectedNow)
{
    return faded(option, index, selectedNow, &Moving::selected);
}

double RowHover::focusOf(const QStyleOptionViewItem &option, const QModelIndex &index,
                         bool focusedNow)
{
    return faded(option, index, focusedNow, &Moving::focused);
}

double RowHover::faded(const QStyleOptionViewItem &option, const QModelIndex &index, bool now,
                       Fade Moving::*fade)
{
    if (const RowHover *hover = find(option.widget)) {
        if (const Moving *row = hover->moving(index))
            return (row->*fade).value;
    }
    return now ? 1.0 : 0.0;
}

const RowHover::Moving *RowHover::moving(const QModelIndex &index) const
{
    for (const Moving &row : m_rows) {
        if (row.row == index)
            return &row;
    }
    return nullptr;
}

double RowHover::amount(const QModelIndex &index) const
{
    const Moving *row = moving(index);
    return row ? row->lit.value : 0;
}

double RowHover::selectedAmount(const QModelIndex &index) const
{
    // A row at rest keeps no entry: it shows what the selection says.
    const Moving *row = moving(index);
    return row ? row->selected.value : (isSelected(index) ? 1.0 : 0.0);
}

double RowHover::focusAmount(const QModelIndex &index) const
{
    const Moving *row = moving(index);
    return row ? row->focused.value : (index.isValid() && index == m_focus ? 1.0 : 0.0);
}

bool RowHover::isSelected(const QModelIndex &index) const
{
    const QItemSelectionModel *selection = m_view.selectionModel();
    return index.isValid() && selection && selection->isSelected(index);
}

void RowHover::hold(const QModelIndex &index)
{
    if (m_held == index)
        return;
    m_held = index;
    retarget();
}

void RowHover::setPointer(const QModelIndex &index)
{
    if (m_pointer == index)
        return;
    m_pointer = index;
    retarget();
}

void RowHover::follow()
{
    QItemSelectionModel *selection = m_view.selectionModel();
    if (selection == m_followed)
        return;
    disconnect(m_selectionWatch);
    disconnect(m_currentWatch);
    m_followed = selection;
    if (!selection)
        return;
    m_selectionWatch = connect(selection, &QItemSelectionModel::selectionChanged, this,
                               &RowHover::selectionChanged);
    m_currentWatch
        = connect(selection, &QItemSelectionModel::currentChanged, this, &RowHover::refreshFocus);
}

void RowHover::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The selection has changed already: a row new to the list starts from where it was.
    for (const QModelIndex &index : deselected.indexes()) {
        if (!moving(index))
            track(index).selected.settle(1);
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (!moving(index))
            track(index).selected.settle(0);
    }
    retarget();
}

void RowHover::refreshFocus()
{
    follow();
    // The view paints its current row as focused while it has the keyboard focus.
    const bool hasFocus = m_view.hasFocus() || m_view.viewport()->hasFocus();
    const QModelIndex focus = hasFocus ? m_view.currentIndex() : QModelIndex();
    if (m_focus == focus)
        return;
    // Both rows start from how they look now, before the focus moves.
    for (const QModelIndex &row : { QModelIndex(m_focus), focus }) {
        if (row.isValid())
            track(row);
    }
    m_focus = focus;
    retarget();
}

bool RowHover::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Only a pointer that moves lights a row: a list shown under a resting pointer waits for it.
    case QEvent::HoverMove:
        follow();
        setPointer(m_view.indexAt(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setPointer({});
        break;
    // Before the view takes the press or the key, so the change of selection it makes is seen.
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        follow();
        break;
    // Read once the focus has settled, from the event loop: a view losing the focus as it is
    // torn down is no longer a list to read, and with it goes this object and the call.
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        QMetaObject::invokeMethod(this, &RowHover::refreshFocus, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

RowHover::Moving &RowHover::track(const QModelIndex &index)
{
    for (Moving &row : m_rows) {
        if (row.row == index)
            return row;
    }
    Moving row;
    row.row = index;
    row.selected.settle(isSelected(index) ? 1 : 0);
    row.focused.settle(index.isValid() && index == m_focus ? 1 : 0);
    m_rows.push_back(row);
    return m_rows.back();
}

void RowHover::retarget()
{
    // Rows whose model row went away fade no more.
    std::erase_if(m_rows, [](const Moving &row) { return !row.row.isValid(); });
    for (const QPersistentModelIndex &row : { m_pointer, m_held, m_focus }) {
        if (row.isValid())
            track(row);
    }
    const auto lit = [this](const QPersistentModelIndex &row) {
        return row.isValid() && (row == m_pointer || row == m_held || row == m_focus) ? 1.0 : 0.0;
    };
    const auto selected = [this](const Moving &row) { return isSelected(row.row) ? 1.0 : 0.0; };
    const auto focused = [this](const Moving &row) { return row.row == m_focus ? 1.0 : 0.0; };
    const bool changed = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Moving &row) {
        return row.lit.to != lit(row.row) || row.selected.to != selected(row)
            || row.focused.to != focused(row);
    });
    if (!changed)
        return;
    // Every row goes on from where it stands now, on the one clock started again.
    const bool reduce = Look::options().reduceMotion;
    int longest = 0;
    const auto aim = [&](Fade &fade, double to) {
        fade.from = fade.value;
        fade.to = to;
        fade.ms = fade.from == to ? 0 : style::Motion::hoverMs(to > fade.from, reduce);
        longest = std::max(longest, fade.ms);
    };
    for (Moving &row : m_rows) {
        aim(row.lit, lit(row.row));
        aim(row.selected, selected(row));
        aim(row.focused, focused(row));
    }
    if (m_animation)
        m_animation->stop();
    if (longest <= 0 || !Look::animationsEnabled()) {
        step(longest);
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        // Each row eases on its own time along the curve; the clock itself runs evenly.
        m_animation->setStartValue(0.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { step(value.toDouble()); });
    }
    // Back to its start before its length changes, so the change steps no row to its end.
    m_animation->setCurrentTime(0);
    m_animation->setEndValue(double(longest));
    m_animation->setDuration(longest);
    m_animation->start();
}

void RowHover::step(double elapsedMs)
{
    const QEasingCurve curve = style::Motion::quick();
    const auto move = [&](Fade &fade) {
        const double progress = fade.ms <= 0 ? 1.0 : std::min(1.0, elapsedMs / fade.ms);
        fade.value = fade.from + (fade.to - fade.from) * curve.valueForProgress(progress);
    };
    for (Moving &row : m_rows) {
        move(row.lit);
        move(row.selected);
        move(row.focused);
        repaint(row.row);
    }
    // A row that has come to rest unlit keeps no state: it shows its selection and focus as
    // they are.
    std::erase_if(m_rows, [](const Moving &row) {
        return row.lit.to == 0 && row.lit.value == 0 && row.selected.value == row.selected.to
            && row.focused.value == row.focused.to;
    });
}

void RowHover::repaint(const QPersistentModelIndex &row) const
{
    if (row.isValid())
        m_view.viewport()->update(m_view.visualRect(row));
}

} // namespace Quillora

#include "moc_RowHover.cpp"
