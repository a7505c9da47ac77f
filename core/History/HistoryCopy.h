#pragma once

#include "Base/LocalCalendar.h"
#include "History/RetentionPolicy.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Quillora::HistoryCopy {

inline const QString switchTitle = QStringLiteral("Keep a history of what you dictate");
inline const QString switchDetail = QStringLiteral(
    "Only dictations into other apps. Nothing you say into a note is ever logged, and nothing "
    "said in a password field is ever recorded anywhere. Dictations that couldn't be typed "
    "anywhere are always kept, so they aren't lost.");
// Said when dictations are deleted; like every history text, in English.
inline const QString deleted = QStringLiteral("Deleted.");
inline const QString copied = QStringLiteral("Copied.");
inline const QString clearAllDetail = QStringLiteral("This cannot be undone.");
inline const QString showPolished = QStringLiteral("Show polished");
inline const QString emptyTitle = QStringLiteral("Nothing here yet.");
inline const QString emptyDetail = QStringLiteral(
    "Everything you dictate into another app is listed here, with the time and the app. Words "
    "you speak into Quillora itself become notes instead.");
inline const QString offTitle = QStringLiteral("History is off.");
inline const QString offDetail = QStringLiteral(
    "Turn it on and every dictation into another app is kept here \u2014 searchable, and yours to "
    "delete.");
inline const QString rescuedApp = QStringLiteral("\u2014 \u00B7 Couldn't insert");
// The row's actions, in order.
QStringList actions();

inline constexpr bool singleDeleteConfirms = false;
// Seconds during which a deletion can be undone, and the copy notice's.
inline constexpr double undoWindow = 8;
inline constexpr double copiedWindow = 3;

// Digits with "," before every group of three, whatever the locale: 1234567 → "1,234,567".
QString grouped(qint64 n);
QString offWithEntries(qint64 count);
QString deleteDay(qint64 count, const QString &header);
QString clearAllPrompt(qint64 count, const QDateTime &since, const LocalCalendar &calendar);
QString footer(RetentionPolicy retention);

} // namespace Quillora::HistoryCopy
