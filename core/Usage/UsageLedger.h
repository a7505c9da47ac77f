#pragma once

#include "Base/LocalCalendar.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace Quillora {

// One day's counters.
struct UsageDay {
    QDateTime day; // the start of the local day that created the bucket
    qint64 dictations = 0;
    qint64 words = 0;
    double spokenSeconds = 0;

    bool operator==(const UsageDay &other) const = default;
};

namespace WordCount {
// Pieces between spaces, line feeds and tabs that hold at least one letter or number.
qint64 of(QStringView text);
} // namespace WordCount

namespace UsageCodec {
// A compact JSON array of {"day", "dictations", "words", "spokenSeconds"}, ascending by day.
QByteArray encode(const QList<UsageDay> &days);

struct Decoded {
    QList<UsageDay> days; // ascending by day, stable
    // False when some element could not be decoded and was left out.
    bool complete = true;
};
// Element by element: a bucket with a missing, null or mistyped key costs only itself. nullopt
// when the bytes are not a JSON array at all.
std::optional<Decoded> decode(const QByteArray &bytes);
} // namespace UsageCodec

// The per-day counters of dictation in "usage.json". Caches nothing: every operation goes to the
// file. A file that exists but cannot be read whole is never overwritten: before the next write it
// is kept beside itself as "usage.json.unreadable".
class UsageLedger final {
public:
    UsageLedger(QString path, LocalCalendar calendar);

    static QString filename() { return QStringLiteral("usage.json"); }

    const QString &path() const { return m_path; }
    const LocalCalendar &calendar() const { return m_calendar; }

    // The buckets, ascending by day; empty when the file is missing or unreadable.
    QList<UsageDay> load() const;
    // One more dictation counted in the bucket of the day that holds `at`. Pure.
    QList<UsageDay> merging(const QList<UsageDay> &days, qint64 words, double spokenSeconds,
                            const QDateTime &at) const;
    // Reads, merges and writes back; failures are swallowed (the dictation is not counted).
    // Returns the buckets the file holds afterwards: the merged ones, or those read when the
    // write failed.
    QList<UsageDay> record(qint64 words, double spokenSeconds, const QDateTime &at) const;
    // Deletes the file; a missing file is fine.
    void clear() const;

private:
    struct Loaded {
        UsageCodec::Decoded decoded;
    };
    Loaded read(JsonFileStore &file) const;
    JsonFileStore file() const;

    QString m_path;
    LocalCalendar m_calendar;
};

} // namespace Quillora
