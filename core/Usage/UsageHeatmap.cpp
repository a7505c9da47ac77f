/*
 * Holds the geometry, shading, hit testing and texts of the usage grid, as functions without
 * shared state.
 */
#include "Usage/UsageHeatmap.h"

#include <QtCore/QRegularExpression>

namespace Quillora::UsageHeatmap {

double gridWidth(int columns)
{
    // The last column has no gap after it: 12 * 17 - 4 = 200. Without columns that would be -4,
    // hence the 0.
    return columns <= 0 ? 0 : columns * pitch - cellGap;
}

double gridHeight()
{
    return 7 * pitch - cellGap;
}

Step ramp(int step)
{
    switch (step) {
    case 1:
        return { 0.14, false, 2, 2 };
    case 2:
        return { 0.22, false, 1, 2 };
    case 3:
        return { 0.42, false, 0, 2 };
    case 4:
        return { 0.68, false, 0, 3 };
    // Step 0 and anything outside 1 to 4 get an edge and no fill.
    default:
        return { 0, true, 3, 2 };
    }
}

std::optional<UsageCell> cellAt(QPointF point, const QList<QList<UsageCell>> &columns)
{
    // Must precede the division: the casts cut towards zero, so -5 / 17 would land in column 0.
    if (point.x() < 0 || point.y() < 0)
        return std::nullopt;
    const qsizetype column = qsizetype(point.x() / pitch);
    const qsizetype row = qsizetype(point.y() / pitch);
    // Columns can hold fewer than seven cells, so the row is checked against its own column, once
    // that is known to exist.
    if (column >= columns.size() || row >= columns.at(column).size())
        return std::nullopt;
    return columns.at(column).at(row);
}

namespace {

// The locale's long date without its year: the weekday, the day and the month in full.
QString dayFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Takes the separators before the year along with it: "dddd, MMMM d, yyyy" becomes "dddd, MMMM
    // d".
    static const QRegularExpression year(QStringLiteral("[\\s,./-]*y+[\\s.]*(г\\.)?"));
    format.remove(year);
    format = format.trimmed();
    while (format.endsWith(u',') || format.endsWith(u'/') || format.endsWith(u'-'))
        format.chop(1);
    if (!format.contains(QStringLiteral("dddd")))
        format.prepend(QStringLiteral("dddd, "));
    return format;
}

} // namespace

QString readout(const UsageCell &cell, const QLocale &locale)
{
    const QString day = locale.toString(cell.day.date(), dayFormat(locale));
    if (cell.words == 0)
        return day + QStringLiteral(": nothing");
    return day + QStringLiteral(": ") + locale.toString(cell.words) + QStringLiteral(" words");
}

QString accessibleLabel(int weeks)
{
    return QStringLiteral("Activity over the last %1 weeks").arg(weeks);
}

} // namespace Quillora::UsageHeatmap
