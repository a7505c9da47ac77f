/*
 * Turns vocabulary entries and correction pairs into JSON objects and back. Each type handles its
 * own texts, while the keys they share go through one writer and one reader, which keeps the two
 * layouts in step. Reading gives a missing key a default but throws on an id or time that is
 * present and unusable, so the caller decides whether one bad row matters.
 */
#include "Words/VocabularyRow.h"

#include "Base/Dates.h"
#include "Base/Json.h"
#include "Base/Text.h"
#include "Base/Uuid.h"

namespace Quillora {

using namespace Qt::StringLiterals;

QJsonValue Internal::dateJson(const QDateTime &date)
{
    return Dates::toReferenceSeconds(date);
}

std::optional<QDateTime> Internal::optionalDate(const QJsonObject &object, const QString &key)
{
    // An absent time stays absent here, because the callers differ in what they put in its place.
    const auto seconds = Json::optionalDouble(object, key);
    if (!seconds)
        return std::nullopt;
    // A number no date can stand for (a damaged file) is a wrong value like any other.
    const QDateTime date = Dates::fromReferenceSeconds(*seconds);
    if (!date.isValid())
        throw Json::DecodeError(u"The row's time is out of range."_s);
    return date;
}

QUuid Internal::idOrFresh(const QJsonObject &object)
{
    const auto text = Json::optionalString(object, u"id"_s);
    // The new id is random, so reading the same row twice without saving it gives two ids, and a
    // comparison by id sees two different rows.
    if (!text)
        return QUuid::createUuid();
    const auto uuid = parseUuid(*text);
    if (!uuid)
        throw Json::DecodeError(u"The row's id is not a UUID."_s);
    return *uuid;
}

QString Internal::stringOrEmpty(const QJsonObject &object, const QString &key)
{
    // A missing text does not reject the row: a pair without "heard" is still returned, and
    // isUsable is what tells it apart.
    return Json::optionalString(object, key).value_or(QString());
}

namespace {

void putCommonKeys(QJsonObject &object, const QUuid &id, bool isEnabled, const QDateTime &addedAt,
                   const std::optional<QDateTime> &lastUsedAt, const QDateTime &updatedAt,
                   const std::optional<QDateTime> &deletedAt)
{
    object.insert(u"id"_s, uuidText(id));
    object.insert(u"isEnabled"_s, isEnabled);
    object.insert(u"addedAt"_s, Internal::dateJson(addedAt));
    object.insert(u"updatedAt"_s, Internal::dateJson(updatedAt));
    // Left out when unset, never written as null.
    if (lastUsedAt)
        object.insert(u"lastUsedAt"_s, Internal::dateJson(*lastUsedAt));
    // The key's absence marks a live row, since isDeleted asks only whether a value is set.
    if (deletedAt)
        object.insert(u"deletedAt"_s, Internal::dateJson(*deletedAt));
}

template<typename Row>
void readCommonKeys(Row &row, const QJsonObject &object, const QDateTime &now)
{
    row.id = Internal::idOrFresh(object);
    // Only an absent value becomes true; a stored false is kept.
    row.isEnabled = Json::optionalBool(object, u"isEnabled"_s).value_or(true);
    row.addedAt = Internal::optionalDate(object, u"addedAt"_s).value_or(now);
    row.lastUsedAt = Internal::optionalDate(object, u"lastUsedAt"_s);
    // Must follow the addedAt line, whose result is the fallback: with addedAt 100 and no
    // updatedAt both are 100, and with neither both are `now`.
    row.updatedAt = Internal::optionalDate(object, u"updatedAt"_s).value_or(row.addedAt);
    row.deletedAt = Internal::optionalDate(object, u"deletedAt"_s);
}

} // namespace

QJsonObject VocabularyEntry::toJson() const
{
    QJsonObject object { { u"phrase"_s, phrase } };
    putCommonKeys(object, id, isEnabled, addedAt, lastUsedAt, updatedAt, deletedAt);
    return object;
}

// `now` comes from the caller, so rows read with one value share the same default time.
VocabularyEntry VocabularyEntry::fromJson(const QJsonValue &value, const QDateTime &now)
{
    const QJsonObject object = Json::toObject(value);
    VocabularyEntry entry;
    entry.phrase = Internal::stringOrEmpty(object, u"phrase"_s);
    readCommonKeys(entry, object, now);
    return entry;
}

bool CorrectionPair::isUsable() const
{
    // One blank side is enough to fail: "teh" with a written text of two spaces is not usable.
    return !Text::isBlank(heard) && !Text::isBlank(written);
}

QJsonObject CorrectionPair::toJson() const
{
    QJsonObject object { { u"heard"_s, heard }, { u"written"_s, written } };
    putCommonKeys(object, id, isEnabled, addedAt, lastUsedAt, updatedAt, deletedAt);
    return object;
}

CorrectionPair CorrectionPair::fromJson(const QJsonValue &value, const QDateTime &now)
{
    const QJsonObject object = Json::toObject(value);
    CorrectionPair pair;
    pair.heard = Internal::stringOrEmpty(object, u"heard"_s);
    pair.written = Internal::stringOrEmpty(object, u"written"_s);
    readCommonKeys(pair, object, now);
    return pair;
}

} // namespace Quillora
