/*
 * Draws one activity square per day in week columns, with a legend beneath and a read-out pill for
 * the hovered day. setDays and setClock store their input and call relayout, which rebuilds the
 * columns that painting, hit testing and the size hint then read. relayout also arms a timer for
 * the next day, whose callback runs relayout again, so the chain keeps itself going. The grid
 * starts at the widget's own origin, so pointer positions go to the hit test unshifted.
 */
#include "app/Kit/Heatmap.h"

#include "Interface/ChromePalette.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"
#include "Usage/UsageHeatmap.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace Quillora {

namespace {

constexpr double legendGap = 12; // the 8 between the parts and 4 of the legend's own
// Used both to measure the legend and to paint it, so the two must keep counting the same parts
// and gaps.
constexpr double legendSpacing = 4;
// The read-out's 8 points of padding on either side.
constexpr double readoutPadding = 16;

} // namespace

// The clock and calendar are set before the body runs because relayout reads both. Until setDays
// is called, the map is laid out from an empty list of days.
Heatmap::Heatmap(QWidget *parent)
    : QWidget(parent)
    , m_clock(Clock::system())
    , m_calendar(LocalCalendar::current())
{
    // Without tracking, Qt sends move events only while a mouse button is held, and the read-out
    // would not follow a plain hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Look::onChange(this, [this] { update(); });
    relayout();
}

void Heatmap::setDays(QList<UsageDay> days, qint64 busiest, std::optional<QDateTime> firstDay)
{
    m_days = std::move(days);
    m_busiest = busiest;
    m_firstDay = std::move(firstDay);
    relayout();
}

// The clock must not be null: relayout calls it straight away.
void Heatmap::setClock(std::shared_ptr<Clock> clock, LocalCalendar calendar)
{
    m_clock = std::move(clock);
    m_calendar = std::move(calendar);
    relayout();
}

// Every change of days, clock or date comes through here. The order matters: the columns must
// exist before widestReadout measures them, and the new width must be stored before updateGeometry
// makes the parent layout ask for sizeHint again.
void Heatmap::relayout()
{
    const QDateTime now = m_clock->now();
    const int weeks = UsageGrid::weeksToShow(m_firstDay, now, m_calendar);
    m_columns = UsageGrid::weeks(m_days, weeks, now, m_calendar, m_busiest);
    // The hovered cell is a copy out of the old columns, so it could show outdated words; the next
    // pointer move picks a fresh one.
    m_hovered.reset();
    // Taken from the same moment as the columns, so the timer compares against the day that is
    // really on show.
    m_today = m_calendar.date(now);
    m_readoutWidth = widestReadout();
    setAccessibleName(UsageHeatmap::accessibleLabel(weeks));
    scheduleNextDay();
    updateGeometry();
    update();
}

void Heatmap::scheduleNextDay()
{
    // Each relayout arms the timer anew; cancelling first leaves one pending at most.
    m_nextDay.cancel();
    const QDateTime now = m_clock->now();
    // With no start for the next day there is nothing to wait for, and the map stays as it is
    // until the next relayout.
    const std::optional<QDateTime> tomorrow = m_calendar.startOfDay(now, 1);
    if (!tomorrow)
        return;
    // A moment past midnight, so the new day has surely begun; a timer that still fires early
    // (a clock set back) only waits again.
    const double seconds = std::max<double>(now.msecsTo(*tomorrow), 0) / 1000.0 + 1;
    // At 23:59:30, with the next day starting at midnight, the wait is 30 + 1 = 31 seconds. A
    // start already passed counts as 0, which gives 1 second and not a negative wait.
    m_nextDay = m_clock->schedule(seconds, this, [this] {
        if (m_calendar.date(m_clock->now()) == m_today) {
            scheduleNextDay();
            return;
        }
        // Laid out before the signal, so a listener that reads columns() gets the new day.
        // relayout has also armed the following timer by then.
        relayout();
        Q_EMIT todayChanged();
    });
}

// Measures the read-out of each cell in the font and locale that readoutRect uses. With no cells
// the result is the padding alone, 16.
double Heatmap::widestReadout() const
{
    const QFontMetricsF caption(style::font(style::TypeStyle::Caption));
    double widest = 0;
    for (const QList<UsageCell> &column : m_columns) {
        for (const UsageCell &cell : column) {
            widest = std::max(
                widest,
                caption.horizontalAdvance(UsageHeatmap::readout(cell, m_calendar.locale())));
        }
    }
    return widest + readoutPadding;
}

QRectF Heatmap::gridRect() const
{
    return QRectF(0, 0, UsageHeatmap::gridWidth(int(m_columns.size())), UsageHeatmap::gridHeight());
}

QRectF Heatmap::legendRect() const
{
    const QFontMetricsF caption(style::font(style::TypeStyle::Caption));
    const double height = std::max(UsageHeatmap::cellSide, caption.height());
    // Seven parts stand in a row, a word, five squares and a word, so there are six gaps between
    // them: 6 * 4 = 24 points of spacing.
    const double width = caption.horizontalAdvance(Strings::get(Strings::Key::usageLegendNothing))
        + caption.horizontalAdvance(Strings::get(Strings::Key::usageLegendBusiest))
        + 5 * UsageHeatmap::cellSide + 6 * legendSpacing;
    return QRectF(0, gridRect().bottom() + legendGap, width, height);
}

QSize Heatmap::sizeHint() const
{
    const QRectF legend = legendRect();
    // A read-out wider than the grid runs on past its edge: the map is wide enough for it.
    return QSize(int(std::ceil(std::max({ gridRect().width(), legend.width(), m_readoutWidth }))),
                 int(std::ceil(legend.bottom())));
}

QString Heatmap::readoutText() const
{
    return m_hovered ? UsageHeatmap::readout(*m_hovered, m_calendar.locale()) : QString();
}

// Empty while nothing is hovered. The pill is sized from its text first, because its placement
// depends on that size as well as on the pointer and the grid.
QRectF Heatmap::readoutRect() const
{
    if (!m_hovered)
        return {};
    const QFontMetricsF caption(style::font(style::TypeStyle::Caption));
    const QSizeF label(caption.horizontalAdvance(readoutText()) + readoutPadding,
                       caption.height() + 8);
    const QRectF grid = gridRect();
    const ReadoutPlacement::Point origin = ReadoutPlacement::origin(
        { m_pointer.x(), m_pointer.y() }, { label.width(), label.height() },
        { grid.width(), grid.height() });
    return QRectF(QPointF(origin.x, origin.y), label);
}

namespace {
// How strongly the ring of a day without words is drawn.
constexpr double emptyRingStrength = 0.3;
} // namespace

// Draws a square of the grid or of the legend. `read` marks the hovered day, which gets its ring
// at full ink strength whatever its step.
void Heatmap::paintSquare(QPainter &p, const QRectF &frame, int step, bool read) const
{
    const auto &s = style::surface();
    const UsageHeatmap::Step look = UsageHeatmap::ramp(step);
    const QRectF square = frame.adjusted(look.inset, look.inset, -look.inset, -look.inset);
    QPainterPath path;
    path.addRoundedRect(square, look.radius, look.radius);
    // The step's opacity multiplies the ink's own alpha, so a translucent ink stays translucent. A
    // step with zero opacity gets no fill at all.
    if (look.fillOpacity > 0) {
        QColor fill = Look::color(s.markInk);
        fill.setAlphaF(fill.alphaF() * float(look.fillOpacity));
        p.fillPath(path, fill);
    }
    if (read || look.hairlineEdge) {
        // A 1-point border inside the square's edge.
        const QRectF inner = square.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath edge;
        // The path lies half a point inside the square, so its radius shrinks by the same half to
        // stay parallel to the corner; the floor keeps a radius under 0.5 from going negative.
        edge.addRoundedRect(inner, std::max(0.0, look.radius - 0.5),
                            std::max(0.0, look.radius - 0.5));
        // An empty day is a ring in the ink at low strength: the hairline colour alone vanishes
        // on the light card.
        QColor ring = Look::color(s.markInk);
        if (!read)
            ring.setAlphaF(ring.alphaF() * float(emptyRingStrength));
        p.strokePath(edge, QPen(ring, 1));
    }
}

void Heatmap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (qsizetype w = 0; w < m_columns.size(); ++w) {
        const QList<UsageCell> &column = m_columns.at(w);
        for (qsizetype d = 0; d < column.size(); ++d) {
            const UsageCell &cell = column.at(d);
            const QRectF frame(w * UsageHeatmap::pitch, d * UsageHeatmap::pitch,
                               UsageHeatmap::cellSide, UsageHeatmap::cellSide);
            // Matched by day and not by position, since the hovered cell is a copy.
            paintSquare(p, frame, cell.step, m_hovered && m_hovered->day == cell.day);
        }
    }

    // The legend: "Nothing", the five steps, "Busiest".
    const auto &s = style::surface();
    const QRectF legend = legendRect();
    const QFont caption = style::font(style::TypeStyle::Caption);
    const QFontMetricsF metrics(caption);
    p.setFont(caption);
    p.setPen(Look::color(s.textDisabled));
    double x = legend.left();
    const QString nothing = Strings::get(Strings::Key::usageLegendNothing);
    // The spare point widens only the text's rectangle. The step to the next part leaves it out,
    // to agree with the width from legendRect.
    p.drawText(QRectF(x, legend.top(), metrics.horizontalAdvance(nothing) + 1, legend.height()),
               Qt::AlignLeft | Qt::AlignVCenter, nothing);
    x += metrics.horizontalAdvance(nothing) + legendSpacing;
    // Centres the squares on the text's line, which may be taller than a square.
    const double squareTop = legend.center().y() - UsageHeatmap::cellSide / 2;
    for (int step = 0; step <= 4; ++step) {
        paintSquare(p, QRectF(x, squareTop, UsageHeatmap::cellSide, UsageHeatmap::cellSide), step,
                    false);
        x += UsageHeatmap::cellSide + legendSpacing;
    }
    p.setPen(Look::color(s.textDisabled));
    const QString busiest = Strings::get(Strings::Key::usageLegendBusiest);
    p.drawText(QRectF(x, legend.top(), metrics.horizontalAdvance(busiest) + 1, legend.height()),
               Qt::AlignLeft | Qt::AlignVCenter, busiest);

    // The read-out over the grid.
    if (m_hovered) {
        // Painted last, so the pill covers the squares and any legend beneath it.
        const QRectF rect = readoutRect();
        QPainterPath pill;
        pill.addRoundedRect(rect, 8, 8);
        p.fillPath(pill, Look::color(s.markInk));
        p.setPen(Look::color(s.markGround));
        p.drawText(rect, Qt::AlignCenter, readoutText());
    }
}

void Heatmap::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // The area reaches one gap past the right and bottom edges, so the last column and row have
    // the same trailing gap as the others.
    if (!gridRect().adjusted(0, 0, UsageHeatmap::cellGap, UsageHeatmap::cellGap).contains(point)) {
        if (m_hovered) {
            m_hovered.reset();
            update();
        }
        return;
    }
    m_pointer = point;
    m_hovered = UsageHeatmap::cellAt(point, m_columns);
    // The read-out may run past the grid's edge.
    update();
}

// No move event comes once the pointer is outside, so the read-out has to be cleared here.
void Heatmap::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void Heatmap::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        update();
}

} // namespace Quillora

#include "moc_Heatmap.cpp"
