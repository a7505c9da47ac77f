/*
 * Paints square symbol buttons and the rounded block that joins several of them. A button keeps
 * two independent fades: one moves its ink between the quiet and the hover colour, the other
 * cross-fades an old symbol into a new one, and paintEvent combines both with the pressed and
 * focused states. The cluster lays its buttons edge to edge and flags each IconButton, which then
 * draws its own separator, while the cluster supplies the ground, the border and the clipping.
 */
#include "app/Kit/IconButtons.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Paint.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

namespace {
const style::IconButtonStyle metrics;
} // namespace

IconButton::IconButton(const QString &symbol, const QString &label, bool isDestructive,
                       QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_destructive(isDestructive)
    , m_hover(new Fade(this))
{
    setToolTip(label);
    setAccessibleName(label);
    // Called from the constructor, this uses IconButton's own sizeHint; an override in a subclass
    // does not take part.
    setFixedSize(sizeHint());
    // Reached with Tab only: a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void IconButton::setSymbol(const QString &symbol, const QString &label, int crossfadeMs)
{
    // A call with the same symbol, or without a duration, takes the other branch and ends a
    // running cross-fade at once.
    if (symbol != m_symbol && crossfadeMs > 0) {
        if (!m_swap)
            m_swap = new Fade(this, 1);
        // Saved before m_symbol is overwritten below. If A is still fading into B when C arrives,
        // B becomes the old symbol and A is no longer drawn.
        m_previousSymbol = m_symbol;
        // From the start: the old symbol whole, the new one not yet there.
        m_swap->setTarget(0, 0);
        m_swap->setTarget(1, crossfadeMs);
    } else if (m_swap) {
        m_swap->setTarget(1, 0);
    }
    m_symbol = symbol;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

// Null until the first cross-faded swap creates it; paintEvent reads null as a finished swap.
Fade *IconButton::symbolFade() const
{
    return m_swap;
}

QSize IconButton::sizeHint() const
{
    return QSize(int(metrics.side), int(metrics.side));
}

void IconButton::setInCluster(bool inCluster)
{
    m_inCluster = inCluster;
    update();
}

int IconButton::lastHoverMs() const
{
    return m_hover->lastDurationMs();
}

// Disabled wins over hover, so a button switched off under the pointer does not keep its hover
// colour.
QColor IconButton::ink() const
{
    const auto &s = style::surface();
    if (!isEnabled())
        return Look::color(s.textDisabled);
    const QColor hovered = m_destructive ? Look::color(s.fault) : Look::color(s.textPrimary);
    return mix(Look::color(s.textQuiet), hovered, m_hover->value());
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_inCluster) {
        const double w = Paint::hairlineWidth(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The leading edge is the left one, or the right one in a right-to-left layout: with a
        // width of 28 and a hairline of 1, the line starts at 27.
        p.fillRect(QRectF(rtl ? width() - w : 0, 0, w, height()),
                   Look::color(style::surface().hairline));
    }
    QColor c = ink();
    // Dimmed before the symbols are split below, so a press in mid-swap dims both alike.
    if (isDown())
        c.setAlphaF(c.alphaF() * 0.7f);
    const double swap = m_swap ? m_swap->value() : 1.0;
    // The two alphas share the ink: at 0.25 the old symbol has 0.75 of it and the new one 0.25.
    // The old colour is copied before the new one is scaled.
    if (swap < 1) {
        QColor old = c;
        old.setAlphaF(old.alphaF() * (1 - swap));
        Icons::draw(p, QRectF(rect()), m_previousSymbol, metrics.symbolSize, old);
        c.setAlphaF(c.alphaF() * swap);
    }
    Icons::draw(p, QRectF(rect()), m_symbol, metrics.symbolSize, c);
    if (hasFocus()) {
        // The plain style's own focus mark: a ring inside the square.
        Paint::strokeInside(p, QRectF(rect()).adjusted(2, 2, -2, -2), 6, 1.5,
                            Look::color(style::surface().focusRing));
    }
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hover->hover(true);
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hover->hover(false);
    QAbstractButton::leaveEvent(event);
}

IconCluster::IconCluster(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setFixedHeight(int(metrics.side));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Takes any button, but only an IconButton is told to draw a separator. The cluster becomes the
// parent and so deletes the button with itself.
void IconCluster::addButton(QAbstractButton *button)
{
    if (auto *icon = qobject_cast<IconButton *>(button))
        icon->setInCluster(true);
    button->setParent(this);
    layout()->addWidget(button);
    // The width is fixed, so it must be set again after each addition: two buttons of 28 make 56.
    setFixedWidth(layout()->sizeHint().width());
}

// The mask follows the size, so each resize builds it anew; it clips the child buttons too.
void IconCluster::resizeEvent(QResizeEvent *event)
{
    // Clipped to its rounded shape, separators included.
    setMask(
        QRegion(Paint::rounded(QRectF(rect()), metrics.clusterRadius).toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void IconCluster::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.card));
    p.drawPath(Paint::rounded(r, metrics.clusterRadius));
    Paint::strokeInside(p, r, metrics.clusterRadius, 1, Look::color(s.hairline));
}

} // namespace Quillora

#include "moc_IconButtons.cpp"
