/*
 * Derives the recogniser's hint list from the word rows and keeps those rows in their JSON file.
 * The hint functions filter, trim and compare texts by one shared key, so the list and the
 * question whether it overflows agree. The store decodes row by row, so one bad row does not cost
 * the rest. Before its first write or removal it must have read the file, because the file store
 * learns from that read whether the existing content has to be kept aside.
 */
#include "Words/WordList.h"

#include "Base/Clock.h"
#include "Base/Json.h"
#include "Base/Text.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

#include <algorithm>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

// "The same ignoring case": equal full lower-case forms, compared canonically.
QString sameKey(const QString &text)
{
    // Composition comes after lower-casing because lower-casing can itself produce combining
    // marks. A precomposed "É" and an "E" followed by a combining acute both end as the same "é".
    return Text::nfc(Text::lowercased(text));
}

} // namespace

QStringList WordList::contextualStrings(int limit) const
{
    if (limit < 1)
        return {};
    struct Candidate {
        QString phrase;
        QDateTime recency;
        int order;
    };
    QList<Candidate> candidates;
    int order = 0;
    auto offer = [&](const QString &text, const QDateTime &recency) {
        QString trimmed = Text::trimWhitespaceAndNewlines(text);
        if (!trimmed.isEmpty())
            candidates.append({ std::move(trimmed), recency, order });
        // Counts skipped blank texts too; only the relative order matters for breaking ties.
        ++order;
    };
    for (const VocabularyEntry &entry : vocabulary) {
        if (entry.isEnabled && !entry.isDeleted())
            offer(entry.phrase, entry.recency());
    }
    for (const CorrectionPair &pair : corrections) {
        if (pair.isEnabled && pair.isUsable() && !pair.isDeleted())
            offer(pair.written, pair.recency());
    }
    // std::sort is not stable, so the order number is what keeps equally recent texts in row
    // order, words before corrections.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.recency != b.recency)
            return a.recency > b.recency;
        return a.order < b.order;
    });
    QStringList result;
    QSet<QString> taken;
    for (const Candidate &candidate : candidates) {
        if (result.size() >= limit)
            break;
        // Repeats are dropped after sorting, so the most recently used spelling survives and
        // repeats use up none of the limit. With limit 2, "ANNA" from today, "Anna" from yesterday
        // and older "Bob" give "ANNA" and "Bob".
        const QString key = sameKey(candidate.phrase);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        result.append(candidate.phrase);
    }
    return result;
}

bool WordList::hasContextualStringsBeyond(int limit) const
{
    if (limit < 0)
        return false;
    QSet<QString> taken;
    const auto offer = [&](const QString &text) {
        const QString trimmed = Text::trimWhitespaceAndNewlines(text);
        if (!trimmed.isEmpty())
            taken.insert(sameKey(trimmed));
        // A repeat leaves the set's size unchanged. With limit 2, the third distinct text makes
        // this true.
        return taken.size() > limit;
    };
    for (const VocabularyEntry &entry : vocabulary) {
        // offer() records the text as a side effect, so it must stay last, behind the filters;
        // these must match those of contextualStrings().
        if (entry.isEnabled && !entry.isDeleted() && offer(entry.phrase))
            return true;
    }
    for (const CorrectionPair &pair : corrections) {
        if (pair.isEnabled && pair.isUsable() && !pair.isDeleted() && offer(pair.written))
            return true;
    }
    return false;
}

QStringList WordList::contextualStrings(const QStringList &leadWith, int limit) const
{
    if (limit < 1)
        return {};
    QStringList result;
    QSet<QString> taken;
    auto collect = [&](const QString &text) {
        const QString trimmed = Text::trimWhitespaceAndNewlines(text);
        if (trimmed.isEmpty())
            return;
        const QString key = sameKey(trimmed);
        if (taken.contains(key))
            return;
        taken.insert(key);
        result.append(trimmed);
    };
    for (const QString &lead : leadWith) {
        if (result.size() >= limit)
            return result;
        collect(lead);
    }
    // Asking for the full limit is enough even when leads repeat hints, since each lead can cancel
    // at most one. With limit 3 and lead "Anna", the hints "anna", "Bob" and "Cara" still fill the
    // list.
    for (const QString &hint : contextualStrings(limit)) {
        if (result.size() >= limit)
            break;
        collect(hint);
    }
    return result;
}

WordStore::WordStore(QString directory, SharedNotNull<Clock> clock)
    : m_file(std::move(directory), filename, { .maximumBytes = maximumFileBytes })
    , m_clock(std::move(clock))
{
}

WordList WordStore::decode(const QByteArray &bytes, const QDateTime &now)
{
    const QJsonObject object = Json::parseObject(bytes);
    // A missing key counts as an empty list, so a file with only one of the two arrays still
    // loads.
    const QJsonArray words = Json::optionalArray(object, u"vocabulary"_s).value_or(QJsonArray());
    const QJsonArray pairs = Json::optionalArray(object, u"corrections"_s).value_or(QJsonArray());
    WordList list;
    for (const QJsonValue &value : words) {
        auto row = FailSoft<VocabularyEntry>::decode(
            value, [&](const QJsonValue &v) { return VocabularyEntry::fromJson(v, now); });
        if (row.value)
            list.vocabulary.append(std::move(*row.value));
    }
    for (const QJsonValue &value : pairs) {
        auto row = FailSoft<CorrectionPair>::decode(
            value, [&](const QJsonValue &v) { return CorrectionPair::fromJson(v, now); });
        if (row.value)
            list.corrections.append(std::move(*row.value));
    }
    return list;
}

// Writes disabled and deleted rows as well; dropping tombstones here would lose the record of a
// deletion.
QByteArray WordStore::encode(const WordList &list)
{
    QJsonArray words;
    for (const VocabularyEntry &entry : list.vocabulary)
        words.append(entry.toJson());
    QJsonArray pairs;
    for (const CorrectionPair &pair : list.corrections)
        pairs.append(pair.toJson());
    return Json::serialize(QJsonObject { { u"vocabulary"_s, words }, { u"corrections"_s, pairs } });
}

WordList WordStore::load() const
{
    // Taken once, so all rows without a time of their own get the same one.
    const QDateTime now = m_clock->now();
    return m_file
        .load([&](const QByteArray &bytes) { return decode(bytes, now); }, WordList::empty())
        .value;
}

void WordStore::save(const WordList &list) const
{
    // A file that exists but cannot be decoded may hold rows the user still wants; reading it
    // now marks it, and the file store keeps it beside the new file rather than writing over it.
    load();
    m_file.save(encode(list));
}

void WordStore::saveHeld(const WordList &list) const
{
    writeHeld(encode(list));
}

// No lock is taken here: WordsModel keeps calls apart by leaving the store to its worker while a
// write is in flight.
void WordStore::writeHeld(const QByteArray &encoded) const
{
    // The rows read are thrown away; the read matters only for what it tells m_file about the
    // existing file.
    if (!m_file.hasRead())
        load();
    m_file.save(encoded);
}

bool WordStore::remove() const
{
    // Without this read, a file nobody has tried to decode could be deleted instead of kept aside.
    if (!m_file.hasRead())
        load();
    return m_file.remove();
}

} // namespace Quillora
