/*
 * Draws the small fixed parts of a page: themed labels, separators, a wavy rule, the page card,
 * the back link and the page header. The painted widgets look their colours up in Look at each
 * paint, so a repaint is enough to follow the theme; TokenLabel instead stores a resolved colour
 * in its palette and has to refresh it. SignatureRule either redraws on a timer or paints a kept
 * pixmap. PageHeader puts TokenLabel and BackOverline together into one column.
 */
#include "app/Kit/Rules.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Paint.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>

#include <cmath>
#include <numbers>

namespace Quillora {

// --- TokenLabel ----------------------------------------------------------------------------------

TokenLabel::TokenLabel(const QString &text, style::TypeStyle type, const style::Pair &color,
                       QWidget *parent)
    : QLabel(text, parent)
    , m_color(&color)
{
    // Only the address of `color` is kept, here and in setToken(), so the pair must outlive the
    // label; never pass a temporary.
    setFont(style::font(type));
    // Angle brackets in a text show as typed. PageHeader switches its title to rich text itself.
    setTextFormat(Qt::PlainText);
    refresh();
    Look::onChange(this, [this] { refresh(); });
}

void TokenLabel::setToken(const style::Pair &color)
{
    m_color = &color;
    refresh();
}

void TokenLabel::setTokenFont(const QFont &font)
{
    setFont(font);
}

void TokenLabel::refresh()
{
    // Starts from the current palette, so that the other roles keep their colours.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Look::color(*m_color));
    pal.setColor(QPalette::Text, Look::color(*m_color));
    setPalette(pal);
}

void TokenLabel::changeEvent(QEvent *event)
{
    // A new application palette can displace the token's colour. The setPalette() in refresh()
    // sends a PaletteChange, not this event, so there is no loop.
    if (event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    QLabel::changeEvent(event);
}

// --- Hairline ------------------------------------------------------------------------------------

Hairline::Hairline(Qt::Orientation axis, QWidget *parent, std::optional<style::Pair> color)
    : QWidget(parent)
    , m_axis(axis)
    , m_color(color.value_or(style::surface().hairline))
{
    if (axis == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Layouts work in whole points, so the widget is 1 thick although the painted line may be
    // thinner: half a point on a screen with two pixels to the point.
    if (axis == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double Hairline::thickness() const
{
    return Paint::hairlineWidth(this);
}

QSize Hairline::sizeHint() const
{
    return m_axis == Qt::Horizontal ? QSize(10, 1) : QSize(1, 10);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Asked at every paint, because the window may have moved to a screen with another pixel
    // ratio.
    const double t = thickness();
    const QRectF r
        = m_axis == Qt::Horizontal ? QRectF(0, 0, width(), t) : QRectF(0, 0, t, height());
    p.fillRect(r, Look::color(m_color));
}

// --- LeadingRule ---------------------------------------------------------------------------------

LeadingRule::LeadingRule(double height, const style::Pair &color, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Hides QWidget::width(): inside this class a bare width() is the thickness of the bar, and the
// widget's own width has to be written QWidget::width().
double LeadingRule::width()
{
    return Look::isPaper() ? 1.5 : 2.0;
}

QSize LeadingRule::sizeHint() const
{
    // 2 is the larger of the two thicknesses. The thinner bar of 1.5 is centred in it with 0.25 to
    // spare on each side, and a fractional height is rounded up so the bar fits.
    return QSize(2, int(std::ceil(m_height)));
}

void LeadingRule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(m_color));
    const double w = width();
    const QRectF r((QWidget::width() - w) / 2, (height() - m_height) / 2, w, m_height);
    p.drawPath(Paint::rounded(r, 1));
}

// --- SignatureRule -------------------------------------------------------------------------------

SignatureRule::SignatureRule(double seed, bool live, QWidget *parent)
    : QWidget(parent)
    , m_seed(seed)
    , m_live(live)
{
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
}

// One point for each whole x from 0 to floor(width), both included: a width of 100.5 gives 101
// points, a negative one gives none. Two sines with wavelengths of 84 and 39 points are added; as
// the phase grows the first moves left and the second right, so the shape keeps changing. In the
// height of 3 the line swings 0.8 + 0.45 = 1.25 around 1.5, from 0.25 to 2.75, which just leaves
// room for the half-width of the 0.5 pen.
QList<QPointF> SignatureRule::wave(double width, double height, double phase)
{
    QList<QPointF> points;
    const double mid = height * 0.5;
    const int last = int(std::floor(width));
    points.reserve(last + 1);
    for (int x = 0; x <= last; ++x) {
        const double t = 2 * std::numbers::pi * x;
        points.append(QPointF(x,
                              mid + 0.8 * std::sin(0.55 * phase + t / 84)
                                  + 0.45 * std::sin(t / 39 - 0.31 * phase)));
    }
    return points;
}

bool SignatureRule::isRunning() const
{
    // The timer is first made when a live rule is shown, so it may still be null.
    return m_timer && m_timer->isActive();
}

void SignatureRule::showEvent(QShowEvent *event)
{
    if (m_live && !Look::options().reduceMotion) {
        // Made once and then reused each time the rule is shown again. Its 16 ms interval asks for
        // about 60 repaints a second.
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(16);
            connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        }
        m_timer->start();
    }
    QWidget::showEvent(event);
}

void SignatureRule::hideEvent(QHideEvent *event)
{
    // A hidden rule needs no repaints; showEvent() starts the timer again.
    if (m_timer)
        m_timer->stop();
    QWidget::hideEvent(event);
}

void SignatureRule::paintEvent(QPaintEvent *)
{
    const QColor colour = Look::color(style::surface().hairline);
    QPainter p(this);
    if (m_live && !Look::options().reduceMotion) {
        // Seconds since 1 January 2001, the reference date of the system's times.
        drawWave(p, size(), m_seed + QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0,
                 colour);
        return;
    }
    // An empty size would give a null pixmap, which cannot be painted on.
    if (size().isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The still wave is drawn again when the size, the pixel ratio or the colour differs from the
    // kept picture. At 300 by 3 points and a ratio of 2 the pixmap has 600 by 6 pixels, and its
    // device-independent size is 300 by 3 again. The first paint finds a null pixmap, which never
    // matches.
    if (m_drawn.deviceIndependentSize() != QSizeF(size()) || m_drawn.devicePixelRatio() != ratio
        || m_drawnColour != colour) {
        m_drawn = QPixmap(size() * ratio);
        // Set before the painter opens, so that drawWave() can work in points.
        m_drawn.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents, and the wave covers only a thin line of it.
        m_drawn.fill(Qt::transparent);
        QPainter drawing(&m_drawn);
        drawWave(drawing, size(), m_seed, colour);
        m_drawnColour = colour;
    }
    p.drawPixmap(0, 0, m_drawn);
}

void SignatureRule::drawWave(QPainter &p, QSize size, double phase, const QColor &colour)
{
    const auto points = wave(size.width(), size.height(), phase);
    // first() must not be called on an empty list.
    if (points.isEmpty())
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 0.5));
    p.drawPath(path);
}

// --- WindowDragArea ------------------------------------------------------------------------------

WindowDragArea::WindowDragArea(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    // Hands the drag to the window system. The handle belongs to the top-level window and is null
    // until its native window exists.
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
    QWidget::mousePressEvent(event);
}

// --- PageCard ------------------------------------------------------------------------------------

namespace {
constexpr double railMargin = 12;
constexpr double pageRadius = 12;
} // namespace

PageCard::PageCard(bool grained, QWidget *parent)
    : QWidget(parent)
    , m_grained(grained)
    , m_content(new QWidget(this))
{
}

// The card touches the leading edge and leaves 12 points on the other three sides. A widget of 800
// by 600 gives a card of 788 by 576 at (0, 12), or at (12, 12) right to left.
QRectF PageCard::cardRect() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRectF(rect()).adjusted(rtl ? railMargin : 0, railMargin, rtl ? 0 : -railMargin,
                                   -railMargin);
}

void PageCard::resizeEvent(QResizeEvent *event)
{
    m_content->setGeometry(cardRect().toRect());
    // The content is clipped to the card's rounded trailing corners.
    const QRectF local(QPointF(0, 0), cardRect().size());
    // A mask is in the widget's own coordinates, hence the rectangle at the origin rather than
    // cardRect(). It also keeps mouse events in the cut corners away from the content.
    m_content->setMask(
        QRegion(Paint::roundedTrailing(local, pageRadius, layoutDirection() == Qt::RightToLeft)
                    .toFillPolygon()
                    .toPolygon()));
    QWidget::resizeEvent(event);
}

void PageCard::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    // Fills the margins and what shows behind the rounded corners; the card is painted over it.
    p.fillRect(rect(), Look::color(s.ink900));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const QPainterPath shape
        = Paint::roundedTrailing(card, pageRadius, layoutDirection() == Qt::RightToLeft);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.pageGround));
    p.drawPath(shape);
    if (m_grained) {
        // The grain fills a plain rectangle, so it is clipped to the card's shape, and the restore
        // ends that clip.
        p.save();
        p.setClipPath(shape);
        Paint::grain(p, card);
        p.restore();
    }
}

// --- BackOverline --------------------------------------------------------------------------------

BackOverline::BackOverline(const QString &word, QWidget *parent)
    : QAbstractButton(parent)
    , m_word(word)
    , m_hover(new Fade(this))
{
    // The capitals are what is measured and painted; the tool tip and the accessible name keep the
    // word as given. "Library" shows as "LIBRARY" and is announced as "Back to Library".
    setText(word.toUpper());
    setToolTip(QStringLiteral("Back to ") + word);
    setAccessibleName(QStringLiteral("Back to ") + word);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize BackOverline::sizeHint() const
{
    const QFontMetricsF fm(style::font(style::TypeStyle::Caption));
    // A chevron of 9 and a gap of 4 come before the text, the same 13 points that paintEvent()
    // leaves. Rounding up keeps the last letter whole: 13 + 60.2 becomes 74.
    return QSize(int(std::ceil(9 + 4 + fm.horizontalAdvance(text()))), int(std::ceil(fm.height())));
}

QColor BackOverline::ink() const
{
    const auto &s = style::surface();
    // Focus gives the full ink at once, while hover eases towards it.
    const double t = hasFocus() ? 1.0 : m_hover->value();
    return mix(Look::color(s.textQuiet), Look::color(s.textPrimary), t);
}

void BackOverline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = ink();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left, the chevron moves to the right edge and points right, so it still points
    // back.
    const QRectF chevron(rtl ? width() - 9 : 0, (height() - 9) / 2.0, 9, 9);
    Icons::draw(p, chevron, rtl ? QStringLiteral("chevron.right") : QStringLiteral("chevron.left"),
                9, c);
    p.setFont(style::font(style::TypeStyle::Caption));
    p.setPen(c);
    const QRectF textRect
        = rtl ? QRectF(0, 0, width() - 13, height()) : QRectF(13, 0, width() - 13, height());
    p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

void BackOverline::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    m_hover->hover(true);
    QAbstractButton::enterEvent(event);
}

void BackOverline::leaveEvent(QEvent *event)
{
    m_hovering = false;
    m_hover->hover(false);
    QAbstractButton::leaveEvent(event);
}

void BackOverline::focusInEvent(QFocusEvent *event)
{
    // Focus runs no fade that would change the ink, so the repaint is asked for here.
    update();
    QAbstractButton::focusInEvent(event);
}

void BackOverline::focusOutEvent(QFocusEvent *event)
{
    update();
    QAbstractButton::focusOutEvent(event);
}

// --- PageHeader ----------------------------------------------------------------------------------

QString PageHeader::styledTitle(const QString &title)
{
    // Emphasis between single asterisks becomes italics; an unbalanced asterisk leaves the
    // whole title verbatim.
    QString html;
    bool open = false;
    for (const QChar c : title) {
        if (c == u'*') {
            html += open ? QStringLiteral("</i>") : QStringLiteral("<i>");
            open = !open;
        } else {
            // Each other character is escaped, so a title cannot bring in markup of its own; the
            // italics come from the asterisks alone.
            html += QString(c).toHtmlEscaped();
        }
    }
    // Still open after the last character means an odd number of asterisks. The half-built markup
    // is dropped and the title is returned escaped, with its asterisks showing.
    if (open)
        return title.toHtmlEscaped();
    return html;
}

// The title as a screen reader should hear it, by the same odd or even rule as styledTitle(): "*A*
// B" becomes "A B", while "A *B" stays as it is. Nothing is escaped, since the result is not
// markup.
QString PageHeader::plainTitle(const QString &title)
{
    // The markers styledTitle() turns into italics; an unbalanced one stays, as it shows.
    if (title.count(u'*') % 2 != 0)
        return title;
    QString plain = title;
    plain.remove(u'*');
    return plain;
}

PageHeader::PageHeader(const QString &overline, const QString &title, const QString &meta,
                       std::function<void()> back, QWidget *action, QWidget *parent)
    : QWidget(parent)
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 24);
    column->setSpacing(0);
    // Without a back function the overline is a plain label and m_back is not set here.
    if (back) {
        m_back = new BackOverline(overline, this);
        // The function is captured by copy, because the parameter is gone once the constructor
        // returns.
        connect(m_back, &QAbstractButton::clicked, this, [back] { back(); });
        column->addWidget(m_back, 0, Qt::AlignLeading);
    } else {
        auto *label
            = new TokenLabel(overline.toUpper(), style::TypeStyle::Caption, s.textQuiet, this);
        label->setAccessibleName(QString());
        column->addWidget(label);
    }
    column->addSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(24);
    // Created empty because TokenLabel starts in plain text; the markup goes in after the format
    // has been switched.
    auto *titleLabel = new TokenLabel(QString(), style::TypeStyle::Masthead, s.textPrimary, this);
    titleLabel->setTextFormat(Qt::RichText);
    titleLabel->setText(styledTitle(title));
    titleLabel->setWordWrap(true);
    titleLabel->setMaximumWidth(560);
    // Gives assistive tools the title without its italic markup.
    titleLabel->setAccessibleName(plainTitle(title));
    Accessibility::markHeading(titleLabel);
    m_title = titleLabel;
    // The title takes the room it needs up to its measure; the flexible space takes the rest.
    titleRow->addWidget(titleLabel, 10, Qt::AlignTop);
    titleRow->addStretch(1);
    if (action)
        titleRow->addWidget(action, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    // The gap is added together with the line, so a header without meta text has no empty space
    // there.
    if (!meta.isEmpty()) {
        column->addSpacing(12);
        m_meta = new TokenLabel(meta, style::TypeStyle::Secondary, s.textQuiet, this);
        column->addWidget(m_meta);
    }
    // Takes any spare height, which keeps the lines above together at the top.
    column->addStretch(1);
    setMinimumHeight(120);
}

} // namespace Quillora

#include "moc_Rules.cpp"
