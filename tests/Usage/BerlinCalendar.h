#pragma once

// The usage tests count days and weeks as a writer in Berlin does.

#include "Base/LocalCalendar.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

namespace Quillora::Tests {

inline const QTimeZone berlinZone("Europe/Berlin");

// Berlin's calendar in English, weeks starting on Monday.
inline LocalCalendar berlin()
{
    return LocalCalendar(berlinZone, QLocale(QLocale::English), Qt::Monday);
}

// A wall-clock time in Berlin, as the instant it is.
inline QDateTime berlinTime(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), berlinZone).toUTC();
}

} // namespace Quillora::Tests
