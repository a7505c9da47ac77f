#pragma once

#include "Base/Clock.h"
#include "Base/LocalCalendar.h"
#include "Usage/UsageSummary.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace Quillora {

// The activity heat map: one small square per day over the last 12 to 26 weeks, shaded by the
// day's words against the busiest day, a read-out of the day under the pointer and a legend.
// One widget painting everything, read by assistive technology as one element.
class Heatmap final : public QWidget {
    Q_OBJECT
public:
    explicit Heatmap(QWidget *parent = nullptr);

    // The buckets, the words that make a full shade, and the first day with words (none: no
    // history yet).
    void setDays(QList<UsageDay> days, qint64 busiest, std::optional<QDateTime> firstDay);
    // Where "now" and the calendar come from (the system's by default; tests fix them). The map
    // moves on to the new day at each midnight while it lives.
    void setClock(std::shared_ptr<Clock> clock, LocalCalendar calendar);

    // The week columns as last laid out.
    const QList<QList<UsageCell>> &columns() const { return m_columns; }
    int weeks() const { return int(m_columns.size()); }
    QRectF gridRect() const;
    const std::optional<UsageCell> &hovered() const { return m_hovered; }
    // The read-out's text and place while a cell is hovered.
    QString readoutText() const;
    QRectF readoutRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The day changed under a map on screen, and it shows the new one.
    void todayChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    void scheduleNextDay();
    double widestReadout() const;
    void paintSquare(QPainter &p, const QRectF &frame, int step, bool read) const;
    QRectF legendRect() const;

    QList<UsageDay> m_days;
    qint64 m_busiest = 0;
    std::optional<QDateTime> m_firstDay;
    std::shared_ptr<Clock> m_clock;
    LocalCalendar m_calendar;
    ClockTimer m_nextDay;
    QDate m_today;
    // The widest read-out of the days shown, so one over the last column is never cut.
    double m_readoutWidth = 0;
    QList<QList<UsageCell>> m_columns;
    std::optional<UsageCell> m_hovered;
    QPointF m_pointer;
};

} // namespace Quillora
