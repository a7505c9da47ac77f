#pragma once

#include "History/Dictation.h"
#include "History/HistorySections.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

namespace Quillora {

// One item of the history room's list: a day's header, a dictation, the loading row shown while
// more pages exist, or the footer.
struct HistoryItem {
    enum class Kind { day, row, more, footer };
    Kind kind = Kind::row;
    QDateTime day;
    QString title;
    Dictation dictation;
    bool isExpanded = false;
    bool showsRaw = false;

    // What the list finds the item by; the keys of a dictation's row, the loading row and the
    // footer are made by the functions below, so a lookup and the item agree.
    QString key() const;
    static QString rowKey(const QUuid &dictationId);
    static QString moreKey();
    static QString footerKey();
    friend bool operator==(const HistoryItem &, const HistoryItem &) = default;
};

namespace HistoryListItems {

// What the room shows under its search row.
enum class Block { unreadable, offBand, empty, list };
Block block(bool isUnreadable, bool hasSections, bool capturesEveryDictation, qint64 total);

// Every item of the list: each day's header and rows, then the loading row while `hasMore`,
// then the footer.
QList<HistoryItem> items(const QList<HistorySection> &sections, const QUuid &expanded,
                         const QUuid &showingRaw, bool hasMore);
// The items of the rows that begin at sections[section].rows[row] (an appended page), with the
// headers of the days it starts; no loading row or footer.
QList<HistoryItem> appended(const QList<HistorySection> &sections, int section, int row,
                            const QUuid &expanded, const QUuid &showingRaw);
// The row's accessible label: time, application and the polished text.
QString accessibleLabel(const Dictation &dictation, const LocalCalendar &calendar);

} // namespace HistoryListItems

} // namespace Quillora
