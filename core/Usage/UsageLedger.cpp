/*
 * Counts words in a text and keeps daily totals of dictation in a JSON file. Recording reads the
 * whole file, adds to the bucket of the day and writes the whole list back, sorted. Decoding
 * reports dropped elements, and read passes that on as a mark on the store object. Recording and
 * clearing therefore use one store object for the read and for the save or removal that follows;
 * with a fresh object the mark would be lost.
 */
#include "Usage/UsageLedger.h"

#include "Base/Dates.h"
#include "Base/Files.h"
#include "Base/Json.h"
#include "Base/Text.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace WordCount {

// Closes a piece at each separator and adds one if the piece held a letter or number: "one - 42"
// gives 2, since the lone hyphen counts for nothing.
qint64 of(QStringView text)
{
    qint64 count = 0;
    bool pieceCounts = false;
    for (const QString &cluster : Text::graphemes(text)) {
        if (cluster == u" "_s || cluster == u"\n"_s || cluster == u"\t"_s) {
            count += pieceCounts ? 1 : 0;
            pieceCounts = false;
            continue;
        }
        if (Text::isLetter(cluster) || Text::isNumber(cluster))
            pieceCounts = true;
    }
    // The last piece has no separator after it, so it is added here.
    return count + (pieceCounts ? 1 : 0);
}

} // namespace WordCount

namespace {

// Stable, so buckets with the same start keep their order, and merging goes on picking the same
// one of them.
void sortByDay(QList<UsageDay> &days)
{
    std::stable_sort(days.begin(), days.end(),
                     [](const UsageDay &a, const UsageDay &b) { return a.day < b.day; });
}

std::optional<UsageDay> decodeDay(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue day = object.value(u"day"_s);
    const QJsonValue dictations = object.value(u"dictations"_s);
    const QJsonValue words = object.value(u"words"_s);
    const QJsonValue seconds = object.value(u"spokenSeconds"_s);
    // A missing key yields an undefined value, which is no double either, so this one test covers
    // missing, null and mistyped keys.
    if (!day.isDouble() || !dictations.isDouble() || !words.isDouble() || !seconds.isDouble())
        return std::nullopt;
    // Used for the two counts only: 1.5 words refuses the bucket, while spoken seconds may have a
    // fraction. The bound also keeps the cast within qint64.
    const auto integral = [](double v) -> std::optional<qint64> {
        // Integers must be whole and within the range a double holds exactly.
        if (v != std::floor(v) || std::abs(v) > 9007199254740992.0)
            return std::nullopt;
        return qint64(v);
    };
    const auto dictationCount = integral(dictations.toDouble());
    const auto wordCount = integral(words.toDouble());
    if (!dictationCount || !wordCount)
        return std::nullopt;
    // A day beyond the dates this system can hold is no day: kept as an invalid date it would be
    // written back as 1970 at the next save, so the bucket is refused (and the file kept aside).
    const QDateTime start = Dates::fromReferenceSeconds(day.toDouble());
    if (!start.isValid())
        return std::nullopt;
    return UsageDay { start, *dictationCount, *wordCount, seconds.toDouble() };
}

} // namespace

namespace UsageCodec {

// Writes the buckets in the order given, so callers sort first. Counts go out as doubles, exact up
// to the same bound that decodeDay accepts.
QByteArray encode(const QList<UsageDay> &days)
{
    QJsonArray array;
    for (const UsageDay &day : days) {
        array.append(QJsonObject {
            { u"day"_s, Dates::toReferenceSeconds(day.day) },
            { u"dictations"_s, double(day.dictations) },
            { u"words"_s, double(day.words) },
            { u"spokenSeconds"_s, day.spokenSeconds },
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<Decoded> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    Decoded decoded;
    // A bad element clears `complete` but does not stop the loop, so the good buckets after it are
    // still returned.
    for (const QJsonValue &element : document.array()) {
        if (auto day = decodeDay(element))
            decoded.days.append(*day);
        else
            decoded.complete = false;
    }
    sortByDay(decoded.days);
    return decoded;
}

} // namespace UsageCodec

UsageLedger::UsageLedger(QString path, LocalCalendar calendar)
    : m_path(std::move(path))
    , m_calendar(std::move(calendar))
{
}

UsageLedger::Loaded UsageLedger::read(JsonFileStore &file) const
{
    Loaded loaded
        = { file.load(
                    [](const QByteArray &bytes) {
                        auto decoded = UsageCodec::decode(bytes);
                        // Bytes that are no array are reported by throwing, unlike single bad
                        // buckets, which leave a usable list and are handled after the load.
                        if (!decoded)
                            throw Json::DecodeError(QStringLiteral("usage.json is not an array"));
                        return *decoded;
                    },
                    UsageCodec::Decoded {})
                .value };
    // A file that lost buckets in decoding is kept aside too, so those buckets survive somewhere.
    if (!loaded.decoded.complete)
        file.markUnusable(QStringLiteral("usage.json holds buckets that could not be read"));
    return loaded;
}

// Splits the path into folder and file name and makes a new store object at each call, so marks
// set on one are not seen by the next.
JsonFileStore UsageLedger::file() const
{
    const QFileInfo info(m_path);
    return JsonFileStore(info.absolutePath(), info.fileName());
}

QList<UsageDay> UsageLedger::load() const
{
    JsonFileStore store = file();
    return read(store).decoded.days;
}

QList<UsageDay> UsageLedger::merging(const QList<UsageDay> &days, qint64 words,
                                     double spokenSeconds, const QDateTime &at) const
{
    // Without a word nothing is counted, not even the spoken seconds.
    if (words < 1)
        return days;
    const QDateTime start = m_calendar.startOfDay(at);
    QList<UsageDay> result = days;
    bool merged = false;
    for (UsageDay &bucket : result) {
        // Compares calendar days, not instants, so a bucket whose stored start differs from this
        // calendar's start of day still matches. Only the first match grows; appending happens
        // when there is none.
        if (m_calendar.isSameDay(bucket.day, start)) {
            bucket.dictations += 1;
            bucket.words += words;
            bucket.spokenSeconds += spokenSeconds;
            merged = true;
            break;
        }
    }
    if (!merged)
        result.append(UsageDay { start, 1, words, spokenSeconds });
    sortByDay(result);
    return result;
}

// Reading comes first for two reasons: the merge needs the present buckets, and the store has to
// learn that the file is unusable before it saves. Only Error is caught here; UsageModel::record
// stops other standard exceptions.
QList<UsageDay> UsageLedger::record(qint64 words, double spokenSeconds, const QDateTime &at) const
{
    JsonFileStore store = file();
    const Loaded loaded = read(store);
    QList<UsageDay> merged = merging(loaded.decoded.days, words, spokenSeconds, at);
    try {
        // Keeps an unusable file aside first; when that fails nothing is written over it.
        store.save(UsageCodec::encode(merged));
    } catch (const Error &) {
        // Not counted.
        return loaded.decoded.days;
    }
    return merged;
}

void UsageLedger::clear() const
{
    // As every store forgets: an unusable file is kept aside, a link out of the folder goes
    // itself.
    JsonFileStore store = file();
    // Called for its effect on the store, not for the buckets: a damaged file has to be marked
    // before it is removed.
    read(store);
    store.remove();
}

} // namespace Quillora
