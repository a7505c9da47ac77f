#include "app/Kit/Delegates/RowHover.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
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

double RowHover::amount(const QModelIndex &index) const
{
    for (const Lit &lit : m_rows) {
        if (lit.row == index)
            return lit.value;
    }
    return 0;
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

bool RowHover::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Only a pointer that moves lights a row: a list shown under a resting pointer waits for it.
    case QEvent::HoverMove:
        setPointer(m_view.indexAt(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setPointer({});
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RowHover::retarget()
{
    // Rows whose model row went away fade no more.
    std::erase_if(m_rows, [](const Lit &lit) { return !lit.row.isValid(); });
    const auto wanted = [this](const QPersistentModelIndex &row) {
        return row.isValid() && (row == m_pointer || row == m_held);
    };
    for (const QPersistentModelIndex &row : { m_pointer, m_held }) {
        if (row.isValid() && std::none_of(m_rows.cbegin(), m_rows.cend(), [&](const Lit &lit) {
                return lit.row == row;
            }))
            m_rows.push_back(Lit { row, 0, 0, 0, 0 });
    }
    const bool reduce = Look::options().reduceMotion;
    bool changed = false;
    int longest = 0;
    for (Lit &lit : m_rows) {
        const double to = wanted(lit.row) ? 1.0 : 0.0;
        lit.from = lit.value;
        if (lit.to != to)
            changed = true;
        lit.to = to;
        lit.ms = lit.from == to ? 0 : style::Motion::hoverMs(to > 0, reduce);
        longest = std::max(longest, lit.ms);
    }
    if (!changed)
        return;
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
    for (Lit &lit : m_rows) {
        const double progress = lit.ms <= 0 ? 1.0 : std::min(1.0, elapsedMs / lit.ms);
        lit.value = lit.from + (lit.to - lit.from) * curve.valueForProgress(progress);
        repaint(lit.row);
    }
    // A row that has gone dark keeps no state.
    std::erase_if(m_rows, [](const Lit &lit) { return lit.to == 0 && lit.value == 0; });
}

void RowHover::repaint(const QPersistentModelIndex &row) const
{
    if (row.isValid())
        m_view.viewport()->update(m_view.visualRect(row));
}

} // namespace Quillora

#include "moc_RowHover.cpp"
