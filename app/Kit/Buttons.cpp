/*
 * Sizes, colours and paints a text button in three looks. Pointer, press and focus events move the
 * targets of three fades; painting reads the fades' current values and blends colours, scale,
 * underline and ring from them. Room for the focus ring is part of the widget's size but not of
 * its body, so measuring, hit testing and drawing have to agree on the same margin.
 */
#include "app/Kit/Buttons.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Paint.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace Quillora {

using Kind = style::TextButtonStyle::Kind;

// Blends each channel, alpha included, on its own: red 0.2 and 0.6 at t 0.25 give 0.3. A t at or
// beyond either end returns that end's colour unchanged.
QColor mix(const QColor &a, const QColor &b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor c;
    c.setRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
              lerp(a.alphaF(), b.alphaF()));
    return c;
}

TextButton::TextButton(const QString &text, style::TextButtonStyle look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_hover(new Fade(this))
    , m_press(new Fade(this))
    , m_focus(new Fade(this))
{
    setText(text);
    setAccessibleName(text);
    setAttribute(Qt::WA_Hover);
    // A quiet button takes focus from the Tab key but not from a click, or its underline would
    // stay after the pointer had left.
    setFocusPolicy(look.kind == Kind::Quiet ? Qt::TabFocus : Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt also sends these when a held pointer slides off the body and back, so the press fade
    // follows that too.
    connect(this, &QAbstractButton::pressed, this, &TextButton::syncPress);
    connect(this, &QAbstractButton::released, this, &TextButton::syncPress);
}

QFont TextButton::labelFont() const
{
    switch (m_look.kind) {
    case Kind::Primary:
        return style::systemFont(13, QFont::DemiBold);
    case Kind::Secondary:
        return style::systemFont(13, QFont::Medium);
    case Kind::Quiet:
        return style::font(m_look.quietType);
    }
    return style::systemFont(13, QFont::Medium);
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    const double textWidth = std::ceil(fm.horizontalAdvance(text()));
    // The 4 extra points hold the underline: a label 15.6 high gives a hint of 20, and the line
    // ends at round(18.6) = 19.
    if (m_look.kind == Kind::Quiet)
        return QSize(int(textWidth), int(std::ceil(fm.height())) + 4);
    // With the default metrics a label 61.3 wide becomes 62 + 36 + 8 = 106 wide and 32 + 8 = 40
    // high.
    const double room = m_look.ringRoom * 2;
    return QSize(int(textWidth + m_look.padding * 2 + room), int(m_look.height + room));
}

QRectF TextButton::bodyRect() const
{
    if (m_look.kind == Kind::Quiet)
        return QRectF(rect());
    return QRectF(rect()).adjusted(m_look.ringRoom, m_look.ringRoom, -m_look.ringRoom,
                                   -m_look.ringRoom);
}

bool TextButton::hitButton(const QPoint &pos) const
{
    // Clicks in the ring's room miss the button, while the corners just outside the rounded shape
    // still count, as the test uses the plain rectangle.
    return bodyRect().contains(pos);
}

QColor TextButton::restColor() const
{
    const auto &s = style::surface();
    switch (m_look.kind) {
    case Kind::Primary:
        return Look::color(s.markInk);
    case Kind::Secondary:
        return Look::color(s.fillQuiet);
    case Kind::Quiet:
        return Look::color(s.textQuiet);
    }
    return {};
}

QColor TextButton::hoverColor() const
{
    const auto &s = style::surface();
    switch (m_look.kind) {
    case Kind::Primary:
        return Look::color(s.markInkHover);
    case Kind::Secondary:
        return Look::color(s.fillHover);
    case Kind::Quiet:
        return Look::color(s.textBody);
    }
    return {};
}

// Disabled wins over pressed, and pressed over hover. The pressed colour appears at once; the
// press fade drives only the scale.
QColor TextButton::stateColor() const
{
    const auto &s = style::surface();
    if (!isEnabled()) {
        return m_look.kind == Kind::Quiet ? Look::color(s.textDisabled) : Look::color(s.ink500);
    }
    if (isDown()) {
        switch (m_look.kind) {
        case Kind::Primary:
            return Look::color(s.markInkPressed);
        case Kind::Secondary:
            return Look::color(s.fillPressed);
        case Kind::Quiet:
            return Look::color(s.textPrimary);
        }
    }
    // A quiet button has no ring: the keyboard's focus shows it as the pointer does.
    const double revealed = m_look.kind == Kind::Quiet
        ? std::max(m_hover->value(), m_focus->value())
        : m_hover->value();
    return mix(restColor(), hoverColor(), revealed);
}

int TextButton::lastHoverMs() const
{
    return m_hover->lastDurationMs();
}

int TextButton::lastPressMs() const
{
    return m_press->lastDurationMs();
}

void TextButton::syncPress()
{
    const bool down = isDown() && isEnabled();
    // The primary look eases its press over 0.09 s; the secondary one changes at once.
    const int ms = m_look.kind == Kind::Primary
        ? style::Motion::scaledMs(0.09, Look::options().reduceMotion)
        : 0;
    m_press->setTarget(down ? 1.0 : 0.0, ms);
    update();
}

void TextButton::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = bodyRect();
    const QColor state = stateColor();

    if (m_look.kind == Kind::Quiet) {
        p.setFont(labelFont());
        p.setPen(state);
        const QFontMetricsF fm(labelFont());
        const QRectF textRect(0, 0, fm.horizontalAdvance(text()), fm.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
        // The underline, 3 points below the label, only under the pointer or with the keyboard's
        // focus, and enabled.
        const double revealed = std::max(m_hover->value(), m_focus->value());
        if (isEnabled() && revealed > 0) {
            QColor line = state;
            line.setAlphaF(line.alphaF() * float(revealed));
            const double w = Paint::hairlineWidth(this);
            // On whole device pixels, so the one-pixel line stays crisp.
            const double y = std::round(textRect.bottom() + 3) - w;
            p.fillRect(QRectF(textRect.left(), y, textRect.width(), w), line);
        }
        return;
    }

    const bool enabled = isEnabled();
    // A full press gives 0.98 with the default metrics, half way 0.99. A disabled button is drawn
    // at full size.
    const double scale = enabled ? 1.0 - (1.0 - m_look.pressedScale) * m_press->value() : 1.0;
    p.save();
    // Moves the origin to the body's centre and back, so the button shrinks towards its middle and
    // not its top left corner.
    p.translate(body.center());
    p.scale(scale, scale);
    p.translate(-body.center());
    p.setPen(Qt::NoPen);
    p.setBrush(state);
    p.drawPath(Paint::rounded(body, m_look.radius));
    if (m_look.kind == Kind::Secondary && enabled) {
        const QColor stroke
            = mix(Look::color(s.strokeQuiet), Look::color(s.strokeHover), m_hover->value());
        Paint::strokeInside(p, body, m_look.radius, 1, stroke);
    }
    p.setFont(labelFont());
    if (m_look.kind == Kind::Primary)
        p.setPen(enabled ? Look::color(s.markGround) : Look::color(s.textDisabled));
    else
        p.setPen(enabled ? Look::color(s.textBody) : Look::color(s.textDisabled));
    p.drawText(body, Qt::AlignCenter, text());
    // Undoes the scaling first, so the focus ring keeps its size while the body is pressed.
    p.restore();

    if (enabled) {
        QColor ring = Look::color(s.focusRing);
        ring.setAlphaF(ring.alphaF() * float(m_focus->value()));
        Paint::focusRing(p, body, m_look.radius, ring);
    }
}

void TextButton::enterEvent(QEnterEvent *event)
{
    // Flips at once while the fade still runs, so isHovering() and the drawn colour can differ for
    // a moment.
    m_hovering = true;
    m_hover->hover(true);
    QAbstractButton::enterEvent(event);
}

void TextButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    m_hover->hover(false);
    QAbstractButton::leaveEvent(event);
}

void TextButton::focusInEvent(QFocusEvent *event)
{
    m_focus->setTarget(1.0, style::Motion::scaledMs(0.12, Look::options().reduceMotion));
    QAbstractButton::focusInEvent(event);
}

void TextButton::focusOutEvent(QFocusEvent *event)
{
    m_focus->setTarget(0.0, style::Motion::scaledMs(0.12, Look::options().reduceMotion));
    QAbstractButton::focusOutEvent(event);
}

void TextButton::changeEvent(QEvent *event)
{
    // Runs before the base class sees the change, when a held button may still be down; syncPress
    // therefore tests isEnabled() itself and lets the press go.
    if (event->type() == QEvent::EnabledChange)
        syncPress();
    QAbstractButton::changeEvent(event);
}

} // namespace Quillora

#include "moc_Buttons.cpp"
