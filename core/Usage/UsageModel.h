#pragma once

#include "Base/LocalCalendar.h"
#include "Usage/UsageLedger.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The per-day counts of dictation while the application runs: the one reader and writer of
// "usage.json". It reads the file once when made and again at every count, so what it holds is
// what the file holds; whoever shows the counts follows `changed` instead of reading the file.
// Main thread only.
class UsageModel final : public QObject {
    Q_OBJECT
public:
    // Days start where the user's calendar says at the moment a dictation is counted.
    explicit UsageModel(QString path, QObject *parent = nullptr);
    // Days start where `calendar` says.
    UsageModel(QString path, LocalCalendar calendar, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    // The buckets, ascending by day; empty when the file is missing or unreadable.
    const QList<UsageDay> &days() const { return m_days; }

    // One more dictation of `words` words counted on the day that holds `at`. A dictation
    // without a word counts nothing; a file that cannot be written loses this dictation only.
    void record(qint64 words, double spokenSeconds, const QDateTime &at);
    // Deletes the file. False when it is still there (it could not be deleted): the counts stay.
    bool clear();

Q_SIGNALS:
    // The days changed: a dictation was counted, or the counts were erased.
    void changed();

private:
    UsageLedger ledger() const;

    QString m_path;
    // None: the user's calendar as it is at each count.
    std::optional<LocalCalendar> m_calendar;
    QList<UsageDay> m_days;
};

} // namespace Quillora
