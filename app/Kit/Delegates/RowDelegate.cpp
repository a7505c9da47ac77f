/*
 * Paints a list row in one pass, from the model's roles and from the fade fractions that RowHover
 * keeps for the view. The paint method blends two whole looks, the row unselected and the row as
 * Here, each of them already part way through its hover fade. It then cuts a content box down from
 * both sides to place the meta, the resting text and the title. The static colour helpers keep no
 * state, so they give the same answer for the same mark, fraction and style. A view without a
 * RowHover still paints, but its rows switch between looks at once.
 */
#include "app/Kit/Delegates/RowDelegate.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QListView>

namespace Quillora {

RowDelegate::RowDelegate(RowDensity density, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_density(density)
{
}

RowDelegate *RowDelegate::install(QListView &view, RowDensity density)
{
    // The view is the parent because setItemDelegate takes no ownership; the delegate is deleted
    // along with the view.
    auto *delegate = new RowDelegate(density, &view);
    view.setItemDelegate(delegate);
    prepareList(view);
    // Lets the view measure one row and reuse its size. This holds only while sizeHint ignores the
    // index.
    view.setUniformItemSizes(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    return delegate;
}

void RowDelegate::prepareList(QListView &view)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setMouseTracking(true);
    view.viewport()->setAttribute(Qt::WA_Hover);
    RowHover::attach(view);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows paint their own ground; the view shows the page behind them.
    view.setAutoFillBackground(false);
    view.viewport()->setAutoFillBackground(false);
}

void RowDelegate::paintRowGrounds(QListView &view, const QRect &exposed, const QColor &ground)
{
    QAbstractItemModel *model = view.model();
    if (!model || model->rowCount() == 0)
        return;
    // Starting at the first exposed row avoids walking a long list from its top. Where no row lies
    // at that point the walk starts at row 0, and the test on rect.bottom() skips what is above.
    QModelIndex index = view.indexAt(QPoint(0, exposed.top()));
    int row = index.isValid() ? index.row() : 0;
    QPainter p(view.viewport());
    const int width = view.viewport()->width();
    for (; row < model->rowCount(); ++row) {
        const QRect rect = view.visualRect(model->index(row, 0));
        // Rows run downwards, so the first one below the exposed area ends the walk.
        if (rect.top() > exposed.bottom())
            break;
        if (view.isRowHidden(row) || rect.bottom() < exposed.top())
            continue;
        p.fillRect(QRect(0, rect.top(), width, rect.height()).intersected(exposed), ground);
    }
}

QColor RowDelegate::fill(RowMark mark, bool hovered)
{
    const auto &s = style::surface();
    // Keeps the quiet fill's red, green and blue at alpha 0, so a fade from clear to quiet changes
    // the alpha alone. Mixing from transparent black would darken the colour on the way.
    const auto clear = [&] {
        QColor c = Look::color(s.fillQuiet);
        c.setAlpha(0);
        return c;
    };
    switch (mark) {
    case RowMark::None:
        return hovered ? Look::color(s.fillQuiet) : clear();
    case RowMark::Here:
    case RowMark::Quiet:
        return Look::color(hovered ? s.fillHover : s.fillQuiet);
    // A dormant row stays clear under the pointer too, though markOpacity still gives it a faint
    // mark.
    case RowMark::Dormant:
        return clear();
    }
    return clear();
}

double RowDelegate::markOpacity(RowMark mark, bool hovered)
{
    switch (mark) {
    case RowMark::Here:
        return 0.85;
    case RowMark::Quiet:
    case RowMark::Dormant:
        return 0.35;
    case RowMark::None:
        return hovered ? 0.35 : 0;
    }
    return 0;
}

// Mixes each channel in a straight line; `share` is not clamped here, so callers keep it between 0
// and 1. From alpha 0 to alpha 0.2, a share of 0.5 gives 0.1.
QColor RowDelegate::mixed(const QColor &from, const QColor &to, double share)
{
    const auto mix = [share](float a, float b) { return a + (b - a) * float(share); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QColor RowDelegate::fillAt(RowMark mark, double lit)
{
    // Rows at rest are most of a list's paint.
    if (lit <= 0)
        return fill(mark, false);
    if (lit >= 1)
        return fill(mark, true);
    return mixed(fill(mark, false), fill(mark, true), lit);
}

// An unmarked row half lit gets 0 + (0.35 - 0) * 0.5 = 0.175. The other marks have the same
// opacity at both ends, so `lit` does not change them.
double RowDelegate::markOpacityAt(RowMark mark, double lit)
{
    const double from = markOpacity(mark, false);
    return from + (markOpacity(mark, true) - from) * lit;
}

RowMark RowDelegate::markOf(const QModelIndex &index, bool selected)
{
    if (selected)
        return RowMark::Here;
    // A model that does not answer this role gets no mark. The number is checked before the cast,
    // with None and Dormant as the bounds, so a mark added to the enum after Dormant would be read
    // as None until this test is widened.
    const QVariant mark = index.data(RowRoles::mark);
    if (!mark.isValid())
        return RowMark::None;
    const int value = mark.toInt();
    if (value < int(RowMark::None) || value > int(RowMark::Dormant))
        return RowMark::None;
    return RowMark(value);
}

// The height comes from the density alone, which the uniform row sizes set in install depend on.
// The width falls back to 320 when the option carries none.
QSize RowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320,
                 int(style::rowMetrics(m_density).minHeight));
}

void RowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    const auto &s = style::surface();
    const auto metrics = style::rowMetrics(m_density);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    // Focus counts as hover here for views without a RowHover; where there is one, it lights the
    // focused row itself and this flag is not used.
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver) || focused;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRectF row(option.rect);
    // The pointer's row and the keyboard's current row light up and go dark as they fade, and a
    // row a press or a key selects turns to its Here look the same way.
    const double lit = RowHover::of(option, index, hovered);
    const double chosen = RowHover::selectedOf(option, index, selected);
    // Both looks are worked out whatever the selection is, because a row that has just lost it
    // still shows part of its Here look. Choosing one by `selected` would make the fade jump.
    const RowMark unselected = markOf(index, false);
    const RowMark here = markOf(index, true);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(row, mixed(fillAt(unselected, lit), fillAt(here, lit), chosen));

    // The same two steps as the fill: first along `lit` within each look, then along `chosen`
    // between them. An unmarked row fully lit and half selected gets 0.35 + (0.85 - 0.35) * 0.5 =
    // 0.6.
    const double restingOpacity = markOpacityAt(unselected, lit);
    const double opacity = restingOpacity + (markOpacityAt(here, lit) - restingOpacity) * chosen;
    if (opacity > 0) {
        const double w = Look::isPaper() ? 1.5 : 2.0;
        // Centres the mark between the paddings, not in the whole row. With a height of 40,
        // paddings of 4 and 6 and a mark of 20, (40 - 4 - 6 - 20) / 2 = 5, so it starts 9 below
        // the row's top.
        const double top = row.top() + style::rowTopPadding
            + (row.height() - style::rowTopPadding - metrics.bottomPadding - metrics.markHeight)
                / 2;
        const double x = rtl ? row.right() - m_inset - w : row.left() + m_inset;
        QColor c = Look::color(s.markInk);
        // Scales the ink's own alpha, so a translucent ink stays translucent at full opacity.
        c.setAlphaF(c.alphaF() * float(opacity));
        painter->fillRect(QRectF(x, top, w, metrics.markHeight), c);
    }

    // The content box: inside the insets and the gutter, above the bottom padding.
    QRectF box = row.adjusted(m_inset, style::rowTopPadding, -m_inset, -metrics.bottomPadding);
    const double gutter = style::rowGutter + style::rowGutterSpacing;
    box = rtl ? box.adjusted(0, 0, -gutter, 0) : box.adjusted(gutter, 0, 0, 0);

    const QString meta = index.data(RowRoles::meta).toString();
    if (!meta.isEmpty()) {
        const QRectF metaBox = rtl
            ? QRectF(box.right() - style::rowMetaWidth, box.top(), style::rowMetaWidth,
                     box.height())
            : QRectF(box.left(), box.top(), style::rowMetaWidth, box.height());
        painter->setFont(style::font(style::TypeStyle::Numeral));
        painter->setPen(Look::color(s.textQuiet));
        painter->drawText(metaBox, Qt::AlignLeading | Qt::AlignVCenter, meta);
        // Only a row with a meta gives up this width; in a row without one the title starts at the
        // gutter.
        box = rtl ? box.adjusted(0, 0, -style::rowMetaWidth, 0)
                  : box.adjusted(style::rowMetaWidth, 0, 0, 0);
    }

    const QString resting = index.data(RowRoles::restingMeta).toString();
    // The resting text fades as the row lights up.
    if (!resting.isEmpty() && lit < 1) {
        const QRectF slot = rtl
            ? QRectF(box.left(), box.top(), style::rowSlotWidth, 28)
            : QRectF(box.right() - style::rowSlotWidth, box.top(), style::rowSlotWidth, 28);
        painter->setFont(style::font(style::TypeStyle::Numeral));
        painter->setPen(Look::color(s.textQuiet));
        painter->setOpacity(1 - lit);
        painter->drawText(slot, Qt::AlignTrailing | Qt::AlignVCenter, resting);
        // The painter's opacity would otherwise carry over to the title, the subtitle and the
        // focus ring.
        painter->setOpacity(1);
    }
    // The text stops short of the trailing slot either way, so it does not jump on hover.
    box = rtl ? box.adjusted(style::rowSlotWidth, 0, 0, 0)
              : box.adjusted(0, 0, -style::rowSlotWidth, 0);

    const QString title = index.data(RowRoles::title).toString();
    const QString subtitle = index.data(RowRoles::subtitle).toString();
    const QFont titleFont = style::font(style::TypeStyle::Body);
    const QFont subtitleFont = style::font(style::TypeStyle::Secondary);
    const int flags = int(Qt::AlignLeading) | Qt::AlignVCenter | Qt::TextSingleLine;
    // A dense row drops its subtitle even when the model has one, and the title is centred in the
    // whole box.
    if (subtitle.isEmpty() || m_density == RowDensity::Dense) {
        painter->setFont(titleFont);
        painter->setPen(Look::color(s.textBody));
        painter->drawText(
            box, flags,
            QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, int(box.width())));
    } else {
        // The title takes exactly one body line from the top and the subtitle gets whatever height
        // is left.
        const double titleHeight = style::typeMetrics(style::TypeStyle::Body).lineHeight;
        const QRectF titleBox(box.left(), box.top(), box.width(), titleHeight);
        const QRectF subtitleBox(box.left(), box.top() + titleHeight, box.width(),
                                 box.height() - titleHeight);
        painter->setFont(titleFont);
        painter->setPen(Look::color(s.textBody));
        painter->drawText(
            titleBox, flags,
            QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, int(titleBox.width())));
        painter->setFont(subtitleFont);
        painter->setPen(Look::color(s.textQuiet));
        painter->drawText(subtitleBox, int(Qt::AlignLeading) | Qt::AlignTop | Qt::TextSingleLine,
                          QFontMetrics(subtitleFont)
                              .elidedText(subtitle, Qt::ElideRight, int(subtitleBox.width())));
    }

    // Drawn last, so that the ring lies over the fill and the text. At full focus it has half the
    // alpha of its colour, and half way through the fade a quarter.
    if (const double ringOpacity = RowHover::focusOf(option, index, focused); ringOpacity > 0) {
        QColor ring = Look::color(s.focusRing);
        ring.setAlphaF(ring.alphaF() * 0.5f * float(ringOpacity));
        painter->setPen(QPen(ring, 1));
        painter->setBrush(Qt::NoBrush);
        // The half pixel inset centres the 1 wide pen within the row's outermost pixels; on the
        // edge itself, antialiasing would spread the line over two pixels and half of it would
        // fall outside the row.
        painter->drawRect(row.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Pairs with the save above, so no font, pen or render hint reaches the next row. A return
    // added in between would have to restore too.
    painter->restore();
}

} // namespace Quillora

#include "moc_RowDelegate.cpp"
