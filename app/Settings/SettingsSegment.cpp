/*
 * Draws a segmented control and turns input on it into requests. The segments sit side by side on
 * a track that holds them as children and takes the keyboard. Each segment paints itself from its
 * current flag, its fault flag and a hover fade. Neither type moves the choice: a click or an
 * arrow key only signals, and the owner answers with setCurrent(). Ticking one segment does not
 * untick another, so the owner must also clear the old one.
 */
#include "app/Settings/SettingsSegment.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

namespace {
constexpr int segmentHeight = 28;
constexpr int segmentSide = 12;
// Equals trackRadius minus trackPadding (8 − 2), so a segment's corners run parallel to the
// track's; change the three together.
constexpr double segmentRadius = 6;
constexpr double trackRadius = 8;
constexpr int trackPadding = 2;

QFont segmentFont()
{
    return style::systemFont(13, QFont::DemiBold);
}
} // namespace

SettingsSegment::SettingsSegment(const QString &title, bool isCurrent, bool hasFault,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_current(isCurrent)
    , m_fault(hasFault)
    , m_hover(new Fade(this))
{
    // Set before syncAccessibility(), which copies text() into the accessible name.
    setText(title);
    setObjectName(title);
    // The track takes the keyboard; a segment is reached by the arrows or the pointer.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // A screen reader's choice clicks the segment, as the pointer does.
    Accessibility::markChoice(this);
    syncAccessibility();
}

void SettingsSegment::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    syncAccessibility();
    update();
}

QColor SettingsSegment::underlineColor() const
{
    const auto &s = style::surface();
    // Being current outranks a fault: a current segment with a fault gets the accent. With neither
    // flag this still returns the accent, but underlineOpacity() is 0 and nothing is drawn.
    return Look::color(!m_current && m_fault ? s.fault : s.accent);
}

double SettingsSegment::underlineOpacity() const
{
    return m_current || m_fault ? 1.0 : 0.0;
}

QColor SettingsSegment::backgroundColor() const
{
    const auto &s = style::surface();
    if (m_current)
        return Look::color(s.accentQuiet);
    QColor c = Look::color(s.fillQuiet);
    // Hover scales the fill's own alpha instead of replacing it: an alpha of 0.08 halfway through
    // the fade gives 0.04, and at rest 0 lets the track show through.
    c.setAlphaF(float(c.alphaF() * m_hover->value()));
    return c;
}

int SettingsSegment::lastHoverMs() const
{
    return m_hover->lastDurationMs();
}

QSize SettingsSegment::sizeHint() const
{
    // Measured with the same font paintEvent() draws with, not the widget's font(). A title 50
    // wide gives 50 + 2 × 12 = 74.
    return QSize(QFontMetrics(segmentFont()).horizontalAdvance(text()) + 2 * segmentSide,
                 segmentHeight);
}

void SettingsSegment::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Paint::rounded(QRectF(rect()), segmentRadius), backgroundColor());
    const QFontMetrics metrics(segmentFont());
    const double bar = Look::isPaper() ? 1.5 : 2.0;
    // Title and underline stacked 4 apart, centred in the segment.
    const double block = metrics.height() + 4 + bar;
    // With a text height of 16 and a bar of 2 the block is 22, so top is 3: the title spans 3 to
    // 19 and the underline 23 to 25, leaving 3 below.
    const double top = (height() - block) / 2;
    p.setFont(segmentFont());
    p.setPen(Look::color(m_current ? s.textPrimary : s.textQuiet));
    const QRectF title(segmentSide, top, width() - 2 * segmentSide, metrics.height());
    p.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (underlineOpacity() > 0) {
        QColor c = underlineColor();
        c.setAlphaF(float(c.alphaF() * underlineOpacity()));
        p.fillRect(QRectF(segmentSide, title.bottom() + 4, title.width(), bar), c);
    }
}

void SettingsSegment::enterEvent(QEnterEvent *event)
{
    // The segment hover changes in 0.12 s either way, shortened under reduce motion.
    m_hover->setTarget(1, style::Motion::scaledMs(0.12, Look::options().reduceMotion));
    QAbstractButton::enterEvent(event);
}

void SettingsSegment::leaveEvent(QEvent *event)
{
    m_hover->setTarget(0, style::Motion::scaledMs(0.12, Look::options().reduceMotion));
    QAbstractButton::leaveEvent(event);
}

void SettingsSegment::syncAccessibility()
{
    // Must precede setChecked(), which a button that is not checkable ignores. The checked state
    // only mirrors m_current.
    setCheckable(true);
    setChecked(m_current);
    setAccessibleName(text());
    setAccessibleDescription(m_fault ? QStringLiteral("Needs attention") : QString());
}

SettingsSegmentTrack::SettingsSegmentTrack(const QString &label,
                                           const QList<SettingsSegment *> &segments,
                                           QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
{
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(trackPadding, trackPadding, trackPadding, trackPadding);
    row->setSpacing(0);
    for (SettingsSegment *segment : segments) {
        // From here the track owns the segment and deletes it with itself.
        segment->setParent(this);
        row->addWidget(segment, 0, Qt::AlignVCenter);
    }
    // Holds the track at its layout's size hint, 28 + 2 × 2 = 32 high.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSegmentTrack::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.fillPath(Paint::rounded(box, trackRadius), Look::color(s.ink600));
    Paint::strokeInside(p, box, trackRadius, 1, Look::color(s.strokeQuiet));
    // The ring is inset by 4 and its radius reduced by the same 4, keeping its corners parallel to
    // the track's.
    if (hasFocus())
        Paint::focusRing(p, box.adjusted(4, 4, -4, -4), trackRadius - 4, Look::color(s.focusRing));
}

void SettingsSegmentTrack::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int delta = event->key() == Qt::Key_Left ? -1 : 1;
        // Right to left the sign flips: Left gives −1 and is emitted as +1, since the next segment
        // then lies to the left.
        Q_EMIT stepped(layoutDirection() == Qt::RightToLeft ? -delta : delta);
        event->accept();
        return;
    }
    // Other keys, Up and Down included, go to the base class, which leaves them for the parent.
    QWidget::keyPressEvent(event);
}

void SettingsSegmentTrack::focusInEvent(QFocusEvent *event)
{
    // paintEvent() reads hasFocus() to decide on the ring, so a focus change has to schedule a
    // repaint.
    update();
    QWidget::focusInEvent(event);
}

void SettingsSegmentTrack::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace Quillora

#include "moc_SettingsSegment.cpp"
