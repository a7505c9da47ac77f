/*
 * Sizes and paints the items of the history list: day headings, the loading indicator, the footer
 * and the dictation rows. `sizeHint` works a height out from an item's present state, and `paint`
 * draws in the rectangle the view made from it, so the two must agree on font, text and column
 * width. While a row opens or closes, `m_from` holds the height it started at and `m_progress` how
 * far it has come; both methods read them. `easeHeights` starts such a move, and each step of the
 * animation asks the view for new heights through `heightsMoved`.
 */
#include "app/History/HistoryList.h"

#include "History/HistoryCopy.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Style/Tokens.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <cmath>

namespace Quillora {

using namespace HistoryLayout;
using Kind = HistoryItem::Kind;

HistoryRoom::Delegate::Delegate(List *list, ListModel &items)
    : QStyledItemDelegate(list)
    , m_list(list)
    , m_items(items)
    , m_expansion(new QVariantAnimation(this))
{
    m_expansion->setStartValue(0.0);
    m_expansion->setEndValue(1.0);
    m_expansion->setEasingCurve(style::Motion::settle());
    connect(m_expansion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        heightsMoved();
    });
    // The starting heights are dropped last, because `heightsMoved` walks them to find the rows
    // that need their final height.
    connect(m_expansion, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        heightsMoved();
        m_from.clear();
    });
}

// Answers the height at this moment: for a row still on the move, the one between its start and
// its target.
int HistoryRoom::Delegate::heightAt(int row) const
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, m_list->viewport()->width(), 0);
    return sizeHint(option, m_items.index(row)).height();
}

// Takes the heights the rows had before, by dictation id; the targets are never passed, as
// `sizeHint` finds them from the items' present state. A row missing from `from` has its new
// height at once.
void HistoryRoom::Delegate::easeHeights(const QHash<QUuid, int> &from, int ms)
{
    // Stopping short of the end does not emit `finished`, so a move that interrupts another starts
    // from its own heights with nothing cleared behind it.
    m_expansion->stop();
    m_from = from;
    m_progress = 0;
    // Without animation the same end state is reached in one step, in the same order as when the
    // animation finishes.
    if (ms <= 0 || !Look::animationsEnabled()) {
        m_progress = 1;
        heightsMoved();
        m_from.clear();
        return;
    }
    m_expansion->setDuration(ms);
    m_expansion->start();
}

void HistoryRoom::Delegate::heightsMoved()
{
    for (auto it = m_from.cbegin(); it != m_from.cend(); ++it) {
        // A row that left the list during the move has no index any more and is passed over.
        const int at = m_items.indexOf(HistoryItem::rowKey(it.key()));
        if (at >= 0)
            Q_EMIT sizeHintChanged(m_items.index(at));
    }
}

QSize HistoryRoom::Delegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const int width
        = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : option.rect.width();
    // An item shown by a widget takes the widget's height, whatever its kind. `heightForWidth`
    // gives -1 where the height does not depend on the width, hence the fall back to the size
    // hint.
    if (QWidget *widget = m_list->indexWidget(index)) {
        const int height = widget->heightForWidth(width);
        return QSize(width, height > 0 ? height : widget->sizeHint().height());
    }
    const HistoryItem &item = m_items.row(index.row());
    switch (item.kind) {
    case Kind::day:
        return QSize(width, dayHeight);
    case Kind::more:
        return QSize(width, moreHeight);
    case Kind::footer:
        return QSize(width, 120);
    case Kind::row:
        break;
    }
    const int collapsed = int(HistoryRowMetrics::height);
    int height = collapsed;
    if (item.isExpanded) {
        // Only the one expanded row is measured.
        const QRect column = textColumn(QRect(0, 0, width, collapsed));
        // With no painter the text is only measured, and 0 sets no limit on its lines.
        const int text = layText(nullptr, {}, column.width(), shownText(item), textFont(), 0);
        // Short text must not make an open row lower than a closed one: if text and padding came
        // to 50 and the closed height were 60, the row would stay at 60.
        height = std::max(collapsed,
                          int(style::rowTopPadding) + text
                              + int(style::rowMetrics(RowDensity::TwoLine).bottomPadding));
    }
    // A row that opens or closes passes through the heights between.
    const auto from = m_from.constFind(item.dictation.id);
    // From 60 to a target of 140, a progress of 0.25 gives 60 + 80 * 0.25 = 80. At progress 1 the
    // target stands, even while `m_from` is still filled.
    if (from != m_from.cend() && m_progress < 1)
        height = int(std::lround(*from + (height - *from) * m_progress));
    return QSize(width, height);
}

void HistoryRoom::Delegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const auto &s = style::surface();
    const HistoryItem &item = m_items.row(index.row());
    const QRect rect = option.rect;
    painter->save();
    switch (item.kind) {
    case Kind::day:
        painter->fillRect(rect, Look::color(s.pageGround));
        painter->setFont(style::font(style::TypeStyle::Caption));
        painter->setPen(Look::color(s.textQuiet));
        painter->drawText(rect.adjusted(gutter, 0, -gutter, 0),
                          int(Qt::AlignLeft | Qt::AlignVCenter), item.title.toUpper());
        break;
    case Kind::more: {
        // The small loading indicator, centred, 16 above and below.
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(Look::color(s.textQuiet), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        // The pen is 2 wide and straddles the outline, so a ring of 14 covers 16; the extra 1
        // keeps its outer edge exactly 16 below the top.
        const QRect ring(rect.center().x() - 7, rect.top() + 16 + 1, 14, 14);
        // Angles count in sixteenths of a degree: from twelve o'clock, three quarters clockwise,
        // leaving the upper left open.
        painter->drawArc(ring, 90 * 16, -270 * 16);
        break;
    }
    case Kind::footer:
        break;
    case Kind::row:
        paintRow(painter, option, index, item);
        break;
    }
    painter->restore();
}

void HistoryRoom::Delegate::paintRow(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index, const HistoryItem &item) const
{
    const auto &s = style::surface();
    const QRect rect = option.rect;
    // A row on the move shows all its text, cut at its edge as it opens or closes.
    const bool moving = m_progress < 1 && m_from.contains(item.dictation.id);
    // Intersecting keeps the view's own clip; the `restore` in `paint` takes this one off again.
    painter->setClipRect(rect, Qt::IntersectClip);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver)
        || (m_list->clusterRow().isValid() && m_list->clusterRow().row() == index.row());
    const RowMark mark = item.isExpanded ? RowMark::Here : RowMark::None;
    const QRect ground = rect.adjusted(gutter, 0, -gutter, 0);
    const double lit = RowHover::of(option, index, hovered);
    painter->fillRect(ground, RowDelegate::fillAt(mark, lit));
    if (const double opacity = RowDelegate::markOpacityAt(mark, lit); opacity > 0) {
        const auto metrics = style::rowMetrics(RowDensity::TwoLine);
        QColor c = Look::color(s.markInk);
        c.setAlphaF(c.alphaF() * float(opacity));
        painter->fillRect(QRectF(ground.left(), rect.top() + style::rowTopPadding,
                                 Look::isPaper() ? 1.5 : 2.0, metrics.markHeight),
                          c);
    }
    const int top = rect.top() + int(style::rowTopPadding);
    const QFont numeral = style::font(style::TypeStyle::Numeral);
    // Time and app name have fonts of their own, but are centred in a line as tall as one of the
    // text's.
    const int lineHeight = QFontMetrics(textFont()).lineSpacing();
    painter->setFont(numeral);
    painter->setPen(Look::color(s.textQuiet));
    const int left = ground.left() + markRoom;
    painter->drawText(QRect(left, top, metaWidth, lineHeight),
                      int(Qt::AlignLeft | Qt::AlignVCenter),
                      ProvenanceLine::time(item.dictation.capturedAt, m_calendar));
    painter->setFont(style::font(style::TypeStyle::Secondary));
    const QString app
        = item.dictation.wasRescued ? HistoryCopy::rescuedApp : item.dictation.appName;
    painter->drawText(QRect(left + metaWidth, top, appWidth - 8, lineHeight),
                      int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                      QFontMetrics(painter->font()).elidedText(app, Qt::ElideRight, appWidth - 8));
    const QRect column = textColumn(rect);
    painter->setFont(textFont());
    painter->setPen(Look::color(s.textBody));
    // Width, text and font are those `sizeHint` measured with; a change to one here must be made
    // there too, or an open row cuts its text or leaves a gap.
    layText(painter, column.topLeft(), column.width(), shownText(item), textFont(),
            item.isExpanded || moving ? 0 : HistoryRowMetrics::lines);
    // The rule under the row, from the page's gutter on.
    painter->setPen(QPen(Look::color(s.hairline), 1));
    // `bottom()` is the last pixel line inside the row (top 100, height 60: 159), so the clip does
    // not cut the rule away.
    painter->drawLine(QPoint(rect.left() + gutter, rect.bottom()),
                      QPoint(rect.right(), rect.bottom()));
}

} // namespace Quillora
