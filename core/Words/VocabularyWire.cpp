/*
 * Moves vocabulary between stored rows and the service's JSON in two stages, with VocabularyWire
 * as the halfway form. Outgoing rows pass through the wire() overloads, which turn times into
 * text, and then through toJson(). Incoming JSON passes through fromJson(), which is strict about
 * structure but keeps times as unparsed text. Then entry(), correction() and snippet() build rows
 * and replace unreadable times instead of failing. A malformed message is therefore refused as a
 * whole, while an odd timestamp costs only that timestamp.
 */
#include "Words/VocabularyWire.h"

#include "Base/Dates.h"
#include "Base/Json.h"
#include "Base/Uuid.h"

#include <QtCore/QJsonArray>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

// Fails in two ways: the string lookup refuses an absent or non-string id, and the check below
// refuses text that is not a UUID. Nothing in fromJson() catches either error, so one bad id ends
// the decoding of the whole message.
QUuid requireID(const QJsonObject &object)
{
    const auto uuid = parseUuid(Json::requireString(object, u"id"_s));
    if (!uuid)
        throw Json::DecodeError(u"The row's id is not a UUID."_s);
    return *uuid;
}

void putTimes(QJsonObject &object, const QString &addedAt, const QString &updatedAt,
              const std::optional<QString> &deletedAt)
{
    object.insert(u"addedAt"_s, addedAt);
    object.insert(u"updatedAt"_s, updatedAt);
    // A live row has no deletedAt key at all, rather than a null one; readTimes() reads the absent
    // key back as nullopt.
    if (deletedAt)
        object.insert(u"deletedAt"_s, *deletedAt);
}

// Works for any record with these three members. The texts are not parsed here, so a value such as
// "yesterday" gets through and is only dealt with when the codec builds the row.
template<typename Record> void readTimes(Record &record, const QJsonObject &object)
{
    record.addedAt = Json::requireString(object, u"addedAt"_s);
    record.updatedAt = Json::requireString(object, u"updatedAt"_s);
    record.deletedAt = Json::optionalString(object, u"deletedAt"_s);
}

template<typename Record, typename ToJson>
QJsonArray arrayOf(const QList<Record> &records, ToJson toJson)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(toJson(record));
    return array;
}

// Record appears only in the return type, so callers must name it, as in listOf<Hint>. An error
// from any element leaves the loop and discards the records gathered so far; WordStore::decode, by
// contrast, skips a bad row and goes on.
template<typename Record, typename FromJson>
QList<Record> listOf(const QJsonArray &array, FromJson fromJson)
{
    QList<Record> records;
    for (const QJsonValue &value : array)
        records.append(fromJson(Json::toObject(value)));
    return records;
}

} // namespace

// All three arrays are written even when empty, because fromJson() requires each key. A new field
// has to be added to the lambda here and to its counterpart there.
QJsonObject VocabularyWire::toJson() const
{
    const auto hint = [](const Hint &h) {
        QJsonObject o { { u"id"_s, uuidText(h.id) },
                        { u"phrase"_s, h.phrase },
                        { u"isEnabled"_s, h.isEnabled } };
        putTimes(o, h.addedAt, h.updatedAt, h.deletedAt);
        return o;
    };
    const auto correction = [](const Correction &c) {
        QJsonObject o { { u"id"_s, uuidText(c.id) },
                        { u"heard"_s, c.heard },
                        { u"written"_s, c.written },
                        { u"isEnabled"_s, c.isEnabled } };
        putTimes(o, c.addedAt, c.updatedAt, c.deletedAt);
        return o;
    };
    const auto snip = [](const Snip &s) {
        QJsonObject o { { u"id"_s, uuidText(s.id) },
                        { u"trigger"_s, s.trigger },
                        { u"expansion"_s, s.expansion },
                        { u"matchesInsideSentence"_s, s.matchesInsideSentence },
                        { u"isEnabled"_s, s.isEnabled } };
        putTimes(o, s.addedAt, s.updatedAt, s.deletedAt);
        return o;
    };
    return QJsonObject { { u"hints"_s, arrayOf(hints, hint) },
                         { u"corrections"_s, arrayOf(corrections, correction) },
                         { u"snippets"_s, arrayOf(snippets, snip) } };
}

VocabularyWire VocabularyWire::fromJson(const QJsonObject &object)
{
    VocabularyWire message;
    message.hints = listOf<Hint>(Json::requireArray(object, u"hints"_s), [](const QJsonObject &o) {
        Hint h;
        h.id = requireID(o);
        h.phrase = Json::requireString(o, u"phrase"_s);
        h.isEnabled = Json::requireBool(o, u"isEnabled"_s);
        readTimes(h, o);
        return h;
    });
    message.corrections = listOf<Correction>(Json::requireArray(object, u"corrections"_s),
                                             [](const QJsonObject &o) {
                                                 Correction c;
                                                 c.id = requireID(o);
                                                 c.heard = Json::requireString(o, u"heard"_s);
                                                 c.written = Json::requireString(o, u"written"_s);
                                                 c.isEnabled = Json::requireBool(o, u"isEnabled"_s);
                                                 readTimes(c, o);
                                                 return c;
                                             });
    message.snippets
        = listOf<Snip>(Json::requireArray(object, u"snippets"_s), [](const QJsonObject &o) {
              Snip s;
              s.id = requireID(o);
              s.trigger = Json::requireString(o, u"trigger"_s);
              s.expansion = Json::requireString(o, u"expansion"_s);
              // Required like the other flags: the default in the struct does not stand in for a
              // missing key.
              s.matchesInsideSentence = Json::requireBool(o, u"matchesInsideSentence"_s);
              s.isEnabled = Json::requireBool(o, u"isEnabled"_s);
              readTimes(s, o);
              return s;
          });
    return message;
}

QString VocabularyCodec::formatDate(const QDateTime &date)
{
    return Dates::formatIso8601(date);
}

// Absent and unreadable text give the same nullopt, so callers cannot tell them apart. That lets
// one function serve both the required times, which callers complete with value_or(), and the
// optional deletion time.
std::optional<QDateTime> VocabularyCodec::parseDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Rebuilding the result from epoch milliseconds also makes it UTC, whatever time zone the
    // parsed value carried.
    const auto parsed = Dates::parseIso8601(*text);
    if (!parsed)
        return std::nullopt;
    // The message carries milliseconds; finer digits sent by a peer are not kept, so the time
    // stored here is exactly the one the next message will carry.
    return QDateTime::fromMSecsSinceEpoch(parsed->toMSecsSinceEpoch(), Qt::UTC);
}

namespace {
// Keeps "not deleted" as nullopt instead of an empty text, which putTimes() would write out as a
// key.
std::optional<QString> formatOptional(const std::optional<QDateTime> &date)
{
    if (!date)
        return std::nullopt;
    return VocabularyCodec::formatDate(*date);
}
} // namespace

// The values are matched to the members of Hint by position, so their order here must follow the
// declaration in the header.
VocabularyWire::Hint VocabularyCodec::wire(const VocabularyEntry &entry)
{
    return { entry.id,
             entry.phrase,
             entry.isEnabled,
             formatDate(entry.addedAt),
             formatDate(entry.updatedAt),
             formatOptional(entry.deletedAt) };
}

VocabularyWire::Correction VocabularyCodec::wire(const CorrectionPair &pair)
{
    // heard and written are neighbouring strings, as are the two required times; swapping either
    // pair would still compile and silently exchange their meaning.
    return { pair.id,
             pair.heard,
             pair.written,
             pair.isEnabled,
             formatDate(pair.addedAt),
             formatDate(pair.updatedAt),
             formatOptional(pair.deletedAt) };
}

VocabularyWire::Snip VocabularyCodec::wire(const Snippet &snippet)
{
    // Here the two flags are neighbours too: matchesInsideSentence must stay before isEnabled, as
    // in Snip.
    return { snippet.id,
             snippet.trigger,
             snippet.expansion,
             snippet.matchesInsideSentence,
             snippet.isEnabled,
             formatDate(snippet.addedAt),
             formatDate(snippet.updatedAt),
             formatOptional(snippet.deletedAt) };
}

// The caller supplies now, so every row of a message can share one fallback time. Row fields that
// the wire form lacks keep their defaults, so a caller replacing a local row must carry those over
// itself.
VocabularyEntry VocabularyCodec::entry(const VocabularyWire::Hint &hint, const QDateTime &now)
{
    VocabularyEntry entry;
    entry.id = hint.id;
    entry.phrase = hint.phrase;
    entry.isEnabled = hint.isEnabled;
    entry.addedAt = parseDate(hint.addedAt).value_or(now);
    // An unreadable update time makes the row count as updated at now. With now at 14:05, an
    // updatedAt of "soon" becomes 14:05, while a readable 09:00 stays 09:00.
    entry.updatedAt = parseDate(hint.updatedAt).value_or(now);
    // There is no fallback here on purpose: nullopt means the row is live, whereas now would turn
    // it into a tombstone.
    entry.deletedAt = parseDate(hint.deletedAt);
    return entry;
}

CorrectionPair VocabularyCodec::correction(const VocabularyWire::Correction &wire,
                                           const QDateTime &now)
{
    CorrectionPair pair;
    pair.id = wire.id;
    pair.heard = wire.heard;
    pair.written = wire.written;
    pair.isEnabled = wire.isEnabled;
    pair.addedAt = parseDate(wire.addedAt).value_or(now);
    pair.updatedAt = parseDate(wire.updatedAt).value_or(now);
    // As for words, only a readable time marks the pair as deleted.
    pair.deletedAt = parseDate(wire.deletedAt);
    return pair;
}

// Follows the same time rules as entry(): added and updated fall back to now, deleted falls back
// to none.
Snippet VocabularyCodec::snippet(const VocabularyWire::Snip &wire, const QDateTime &now)
{
    Snippet snippet;
    snippet.id = wire.id;
    snippet.trigger = wire.trigger;
    snippet.expansion = wire.expansion;
    snippet.matchesInsideSentence = wire.matchesInsideSentence;
    snippet.isEnabled = wire.isEnabled;
    snippet.addedAt = parseDate(wire.addedAt).value_or(now);
    snippet.updatedAt = parseDate(wire.updatedAt).value_or(now);
    snippet.deletedAt = parseDate(wire.deletedAt);
    return snippet;
}

} // namespace Quillora
