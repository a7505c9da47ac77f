/*
 * Paints and animates the small widgets of a key recorder row and gives the row its clickable
 * well. The ring and the dot each keep one number, a progress or an opacity, which their paint
 * handlers read, so a change shows through update(). Show and hide events start and stop the dot's
 * pulse. The well leaves its painting to a Ground child, whose focus state follows both the
 * capturing flag and the keyboard focus.
 */
#include "app/KeyRecorder/RecorderParts.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Cards.h"
#include "app/Kit/WindowShell.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quillora {

// --- ConfirmRing ---------------------------------------------------------------------------------

ConfirmRing::ConfirmRing(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ConfirmRing::setProgress(double progress)
{
    // An unchanged value costs no repaint. The value is stored as given and clamped to 0 to 1 only
    // for painting, so progress() can return a number outside that range.
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void ConfirmRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 2-wide pen falls outside the path: the inset of 1 makes the circle 14 across,
    // and its stroke just fits the 16 by 16 widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(Look::color(style::surface().strokeQuiet), 2));
    p.drawEllipse(circle);
    const double fraction = std::clamp(m_progress, 0.0, 1.0);
    if (fraction <= 0)
        return;
    // A progress of 0.25 gives a span of -1440 sixteenths, a quarter turn from the top to the
    // right.
    QPen arc(Look::color(style::surface().white), 2);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // From the top, clockwise (Qt's angles run anticlockwise in sixteenths of a degree).
    p.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}

// --- BreathingDot --------------------------------------------------------------------------------

BreathingDot::BreathingDot(QWidget *parent)
    : QWidget(parent)
    , m_pulse(new QVariantAnimation(this))
{
    setFixedSize(6, 6);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pulse->setStartValue(0.35);
    m_pulse->setEndValue(0.95);
    m_pulse->setDuration(900);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    // stop() does not emit finished, so hiding the dot ends the loop instead of turning it round.
    // One leg takes 900 ms, a full breath 1800 ms.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        // Back and forth for as long as the dot is on screen.
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
}

bool BreathingDot::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void BreathingDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Look::options().reduceMotion || !Look::animationsEnabled()) {
        m_opacity = 0.95;
        update();
        return;
    }
    // A pulse hidden on its way back keeps its backward direction; without this reset it would
    // restart from the bright end.
    m_pulse->setDirection(QAbstractAnimation::Forward);
    m_pulse->start();
}

void BreathingDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse->stop();
    m_opacity = 0.35;
}

void BreathingDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = Look::color(style::surface().white);
    fill.setAlphaF(fill.alphaF() * m_opacity);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
}

// --- RecorderWell --------------------------------------------------------------------------------

RecorderWell::RecorderWell(QWidget *parent)
    : QAbstractButton(parent)
    , m_ground(new Ground(Ground::Kind::Well, 8))
    , m_content(new QHBoxLayout)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(44);
    setMaximumWidth(320);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_ground);
    // The ground covers the whole button, so clicks must pass through it to reach the button.
    m_ground->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Widgets added through content() therefore become children of the ground, not of the button.
    m_ground->setLayout(m_content);
    m_content->setContentsMargins(12, 0, 12, 0);
    m_content->setSpacing(4);
}

QSize RecorderWell::sizeHint() const
{
    return { 320, 44 };
}

void RecorderWell::setCapturing(bool capturing)
{
    m_capturing = capturing;
    syncRing();
}

void RecorderWell::syncRing()
{
    // Losing the focus during a capture leaves the ring on, and so does ending a capture while
    // focused.
    m_ground->setFocused(m_capturing || hasFocus());
}

void RecorderWell::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    syncRing();
}

void RecorderWell::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    syncRing();
}

void RecorderWell::paintEvent(QPaintEvent *)
{
    // The ground child paints the well; the button itself has no face.
}

void RecorderWell::keyPressEvent(QKeyEvent *event)
{
    // Return acts on its release, like Space: a recording started on the press would take the
    // Return key still going down as the first key of the new binding.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        setDown(true);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace Quillora

#include "moc_RecorderParts.cpp"
