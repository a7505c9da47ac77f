/*
 * Holds the daily buckets in memory and tells listeners when they change. Each count goes through
 * a newly made ledger to the file, and the list that comes back replaces the one held.
 */
#include "Usage/UsageModel.h"

#include "Base/ChangeSetter.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <exception>

namespace Quillora {

UsageModel::UsageModel(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    m_days = ledger().load();
}

UsageModel::UsageModel(QString path, LocalCalendar calendar, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_calendar(std::move(calendar))
{
    m_days = ledger().load();
}

UsageLedger UsageModel::ledger() const
{
    // Without a fixed calendar the current one is fetched at each call, so a changed time zone
    // applies from the next count.
    return UsageLedger(m_path, m_calendar.value_or(LocalCalendar::current()));
}

void UsageModel::record(qint64 words, double spokenSeconds, const QDateTime &at)
{
    if (words < 1)
        return;
    QList<UsageDay> days;
    try {
        days = ledger().record(words, spokenSeconds, at);
    } catch (const std::exception &) {
        // The counts are a courtesy; a dictation never fails over them.
        return;
    }
    assignIfChanged(m_days, std::move(days), this, &UsageModel::changed);
}

bool UsageModel::clear()
{
    QFile::remove(m_path);
    // Success means the file is gone, so clearing a file that never existed also succeeds.
    if (QFileInfo::exists(m_path))
        return false;
    assignIfChanged(m_days, QList<UsageDay>(), this, &UsageModel::changed);
    return true;
}

} // namespace Quillora

#include "moc_UsageModel.cpp"
