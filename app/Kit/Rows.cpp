/*
 * Builds, lays out and paints a list row and the action buttons at its trailing edge. Hover and
 * focus changes all go through setRevealed(), which steers one Fade; the value of that fade, t,
 * then drives the row's fill, the opacity of its mark and, through showReveal(), the swap between
 * resting text and buttons. A row without an activation function ignores Space, takes no focus and
 * leaves clicks to QWidget. The buttons keep a hover fade of their own, apart from the row's.
 */
#include "app/Kit/Rows.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QMenu>

#include <cmath>

namespace Quillora {

namespace style {
// The values are minimum height, mark height and bottom padding, in that order. With the top
// padding of 8, a dense row keeps 44 - 8 - 8 = 28 points for its content, the height of the
// trailing slot; a two-line row keeps 56 - 8 - 7 = 41.
RowMetrics rowMetrics(RowDensity density)
{
    return density == RowDensity::Dense ? RowMetrics { 44, 24, 8 } : RowMetrics { 56, 32, 7 };
}
} // namespace style

namespace {

// The trailing slot: the resting text under the cluster; the two cross-fade as the row is
// revealed.
class TrailingSlot final : public QWidget {
public:
    TrailingSlot(const QString &resting, QWidget *parent)
        : QWidget(parent)
        , m_resting(resting)
    {
        setFixedWidth(int(style::rowSlotWidth));
    }
    // Written by Row::showReveal() as 1 - t. It is a plain field, so whoever sets it must also
    // call update().
    double restingOpacity = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_resting.isEmpty() || restingOpacity <= 0)
            return;
        QPainter p(this);
        p.setOpacity(restingOpacity);
        p.setFont(style::font(style::TypeStyle::Numeral));
        p.setPen(Look::color(style::surface().textQuiet));
        p.drawText(QRectF(0, 0, width(), 28), Qt::AlignTrailing | Qt::AlignVCenter, m_resting);
    }

private:
    QString m_resting;
};

} // namespace

Row::Row(const Options &options, QWidget *content, const QList<QAbstractButton *> &trailing,
         QWidget *parent)
    : Row(options, std::function<void()>(), content, trailing, parent)
{
}

// Needs a non-null `content`, which becomes a child of the row. The slot, the cluster and its
// opacity effect must all exist before the closing setRevealed(), because that call reaches each
// of them.
Row::Row(const Options &options, std::function<void()> activate, QWidget *content,
         const QList<QAbstractButton *> &trailing, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_activate(std::move(activate))
    , m_content(content)
    , m_reveal(new Fade(this))
{
    const auto metrics = style::rowMetrics(options.density);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(m_activate ? Qt::StrongFocus : Qt::NoFocus);
    if (m_activate)
        Accessibility::setDefaultAction(this, m_activate);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(int(metrics.minHeight));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(options.inset), int(style::rowTopPadding), int(options.inset),
                            int(metrics.bottomPadding));
    // No automatic spacing, so the gaps are just the ones added here: with an inset of 16 the
    // content starts at 16 + 2 + 10 = 28, or at 84 after a meta column of 56.
    row->setSpacing(0);
    const Qt::Alignment align = options.wraps ? Qt::AlignTop : Qt::AlignVCenter;
    row->addSpacing(int(style::rowGutter + style::rowGutterSpacing));
    if (!options.meta.isEmpty()) {
        auto *meta = new TokenLabel(options.meta, style::TypeStyle::Numeral,
                                    style::surface().textQuiet, this);
        meta->setFixedWidth(int(style::rowMetaWidth));
        row->addWidget(meta, 0, align);
    }
    content->setParent(this);
    row->addWidget(content, 1, align);

    auto *slot = new TrailingSlot(options.restingMeta, this);
    m_slot = slot;
    if (!trailing.isEmpty()) {
        // The cluster is a child of the slot, so the buttons lie over the resting text and move
        // with it.
        m_cluster = new IconCluster(slot);
        for (QAbstractButton *button : trailing)
            m_cluster->addButton(button);
        m_clusterFade = new QGraphicsOpacityEffect(m_cluster);
        m_cluster->setGraphicsEffect(m_clusterFade);
        m_cluster->setVisible(false);
    }
    connect(m_reveal, &Fade::valueChanged, this, &Row::showReveal);
    slot->setFixedHeight(28);
    // Only a wrapping row gives the slot a place in the layout, which narrows the content by its
    // 80 points. Otherwise resizeEvent() positions it.
    if (options.wraps)
        row->addWidget(slot, 0, Qt::AlignTop);
    setRevealed();
}

QSize Row::sizeHint() const
{
    // The layout's hint knows nothing of the density's minimum height, so a short content would
    // otherwise report too small a row.
    QSize hint = QWidget::sizeHint();
    hint.setHeight(std::max(hint.height(), int(style::rowMetrics(m_options.density).minHeight)));
    return hint;
}

// The same two widths as LeadingRule::width(); change both together to keep the bars alike.
double Row::markWidth() const
{
    return Look::isPaper() ? 1.5 : 2.0;
}

double Row::markOpacity() const
{
    switch (m_options.mark) {
    case RowMark::Here:
        return 0.85;
    case RowMark::Quiet:
    case RowMark::Dormant:
        return 0.35;
    case RowMark::None:
        // An unmarked row still shows a faint bar while revealed: none at t = 0, 0.175 at t = 0.5
        // and 0.35 at t = 1.
        return 0.35 * m_reveal->value();
    }
    return 0;
}

QColor Row::fill() const
{
    const auto &s = style::surface();
    const double t = m_reveal->value();
    // The quiet fill with alpha 0, not plain transparent black, so both ends of the mix share one
    // hue and the fade does not darken on its way.
    QColor clear = Look::color(s.fillQuiet);
    clear.setAlpha(0);
    switch (m_options.mark) {
    case RowMark::None:
        return mix(clear, Look::color(s.fillQuiet), t);
    case RowMark::Here:
    case RowMark::Quiet:
        return mix(Look::color(s.fillQuiet), Look::color(s.fillHover), t);
    case RowMark::Dormant:
        return clear;
    }
    return clear;
}

int Row::lastRevealMs() const
{
    return m_reveal->lastDurationMs();
}

double Row::clusterOpacity() const
{
    // isVisible() is also false while the window is not shown, so the answer is 0 then, whatever
    // the fade's value.
    return m_cluster && m_cluster->isVisible() ? m_reveal->value() : 0;
}

QVariantAnimation *Row::revealAnimation() const
{
    return m_reveal->animation();
}

// Call this after every change to what isRevealed() reads, the hover flag or the focus.
void Row::setRevealed()
{
    const bool revealed = isRevealed();
    if (m_cluster) {
        // Buttons fading out can no longer be clicked: clicks at their place reach the row.
        for (QWidget *button : m_cluster->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            button->setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
        m_cluster->move(m_slot->width() - m_cluster->width(), 0);
    }
    m_reveal->hover(revealed);
    // Applied at once rather than at the fade's next signal, so that a cluster about to fade in is
    // already visible at t = 0.
    showReveal(m_reveal->value());
}

void Row::showReveal(double t)
{
    // The resting text and the buttons cross-fade on the reveal's curve.
    static_cast<TrailingSlot *>(m_slot)->restingOpacity = 1 - t;
    m_slot->update();
    if (m_cluster) {
        // While fading out the row is no longer revealed but t is above 0, so the buttons stay
        // until the fade reaches 0.
        m_cluster->setVisible(isRevealed() || t > 0);
        m_clusterFade->setOpacity(t);
        // Fully shown, the cluster draws directly instead of through an offscreen layer.
        m_clusterFade->setEnabled(t < 1);
    }
}

void Row::resizeEvent(QResizeEvent *event)
{
    if (!m_options.wraps) {
        // The slot floats over the trailing edge; the content is not shortened for it.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a row 400 wide with an inset of 16, the slot of 80 starts at 304; right to left it
        // starts at 16.
        const int x = rtl ? int(m_options.inset) : width() - int(m_options.inset) - m_slot->width();
        m_slot->move(x, int(style::rowTopPadding));
        m_slot->raise();
    }
    QWidget::resizeEvent(event);
}

void Row::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), fill());
    const double opacity = markOpacity();
    if (opacity > 0) {
        const auto metrics = style::rowMetrics(m_options.density);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double w = markWidth();
        // The gutter sits in the row's padding box, the bar at its leading edge.
        const double top = m_options.wraps ? style::rowTopPadding
                                           : style::rowTopPadding
                + (height() - style::rowTopPadding - metrics.bottomPadding - metrics.markHeight)
                    / 2;
        const double x = rtl ? width() - m_options.inset - w : m_options.inset;
        QColor c = Look::color(style::surface().markInk);
        // Scales the token's own alpha instead of replacing it, so a translucent ink stays
        // translucent.
        c.setAlphaF(c.alphaF() * float(opacity));
        p.fillRect(QRectF(x, top, w, metrics.markHeight), c);
    }
}

void Row::enterEvent(QEnterEvent *event)
{
    // Set before setRevealed(), which reads it through isRevealed().
    m_hovering = true;
    setRevealed();
    QWidget::enterEvent(event);
}

void Row::leaveEvent(QEvent *event)
{
    m_hovering = false;
    setRevealed();
    QWidget::leaveEvent(event);
}

void Row::focusInEvent(QFocusEvent *event)
{
    // Qt has already moved the focus when it sends this event, so hasFocus() gives the new state
    // here and in focusOutEvent().
    setRevealed();
    QWidget::focusInEvent(event);
}

void Row::focusOutEvent(QFocusEvent *event)
{
    setRevealed();
    QWidget::focusOutEvent(event);
}

void Row::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release, and only inside the row, so dragging off the row before letting go cancels
    // the click.
    if (m_activate && rect().contains(event->position().toPoint())
        && event->button() == Qt::LeftButton) {
        m_activate();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Row::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && m_activate) {
        m_activate();
        event->accept();
        return;
    }
    // Other keys are left to the parent widget.
    event->ignore();
}

// --- RowAction / RowMenu -------------------------------------------------------------------------

RowAction::RowAction(const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_hover(new Fade(this))
{
    setToolTip(title);
    setAccessibleName(title);
    setFixedWidth(int(style::rowButtonWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Tab reaches the button, but a click on it does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
}

QSize RowAction::sizeHint() const
{
    return QSize(int(style::rowButtonWidth), 28);
}

QColor RowAction::ink() const
{
    const auto &s = style::surface();
    return mix(Look::color(s.textQuiet), Look::color(s.textPrimary), m_hover->value());
}

void RowAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The cluster separator at the leading edge.
    const double w = Paint::hairlineWidth(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.fillRect(QRectF(rtl ? width() - w : 0, 0, w, height()),
               Look::color(style::surface().hairline));
    Icons::draw(p, QRectF(rect()), m_symbol, 13, ink());
}

void RowAction::enterEvent(QEnterEvent *event)
{
    m_hover->hover(true);
    QAbstractButton::enterEvent(event);
}

void RowAction::leaveEvent(QEvent *event)
{
    m_hover->hover(false);
    QAbstractButton::leaveEvent(event);
}

RowMenu::RowMenu(const QString &title, QMenu *menu, QWidget *parent)
    : RowAction(QStringLiteral("ellipsis"), title, parent)
    , m_menu(menu)
{
    // The button takes the menu as its child. The window flags are passed again because
    // setParent() without them would turn the popup into an embedded widget.
    if (m_menu)
        m_menu->setParent(this, m_menu->windowFlags());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Opens below the button and returns at once; popup() does not wait for a choice.
        if (m_menu)
            m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

} // namespace Quillora

#include "moc_Rows.cpp"
