/*
 * Holds finished previews in a map by fingerprint and converts that map to and from JSON. `store`
 * is where the size limit is applied; decoding keeps whatever the document holds, so an oversized
 * file is trimmed at the next store. Decoding is strict about the outer document and lenient about
 * its entries.
 */
#include "StyleRoom/StylePreviewCache.h"

#include "Base/Dates.h"
#include "Base/Json.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

std::optional<StylePreviewResult> StylePreviewCache::result(const StylePreviewKey &key) const
{
    const auto it = m_results.find(key.fingerprint());
    if (it == m_results.end())
        return std::nullopt;
    return it->second;
}

void StylePreviewCache::store(const StylePreviewResult &result, const StylePreviewKey &key)
{
    // Inserted before the count, so the new entry competes on its `storedAt` like the others and
    // is itself dropped if it is among the oldest.
    m_results[key.fingerprint()] = result;
    if (m_results.size() <= size_t(limit))
        return;
    // The map is ordered by fingerprint, so the times are copied out and sorted to find the
    // oldest.
    std::vector<std::pair<QString, QDateTime>> order;
    order.reserve(m_results.size());
    for (const auto &[fingerprint, entry] : m_results)
        order.emplace_back(fingerprint, entry.storedAt);
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second < b.second;
        return a.first < b.first;
    });
    // With a limit of 120, 121 entries give an excess of 1; 130 loaded entries and a new one give
    // 11.
    const size_t excess = m_results.size() - size_t(limit);
    for (size_t i = 0; i < excess; ++i)
        m_results.erase(order[i].first);
}

namespace StylePreviewCacheCodec {

QByteArray encode(const StylePreviewCache &cache)
{
    QJsonObject results;
    for (const auto &[fingerprint, entry] : cache.results()) {
        QJsonObject object { { u"text"_s, entry.text },
                             { u"storedAt"_s, Dates::toReferenceSeconds(entry.storedAt) } };
        if (entry.rejection)
            object.insert(u"rejection"_s, toString(*entry.rejection));
        results.insert(fingerprint, object);
    }
    return Json::serialize(QJsonObject { { u"results"_s, results } });
}

namespace {

std::optional<StylePreviewResult> decodeEntry(const QJsonValue &value, const QDateTime &now)
{
    try {
        const QJsonObject object = Json::toObject(value);
        StylePreviewResult result;
        result.text = Json::requireString(object, u"text"_s);
        if (const auto raw = Json::optionalString(object, u"rejection"_s)) {
            result.rejection = polishRejectionFromString(*raw);
            // An unknown reason drops the entry; kept without it, a refused rewrite would read as
            // an accepted one.
            if (!result.rejection)
                return std::nullopt;
        }
        const auto storedAt = Json::optionalDouble(object, u"storedAt"_s);
        // An entry given `now` counts among the newest when the cache is next trimmed.
        result.storedAt = storedAt ? Dates::fromReferenceSeconds(*storedAt) : now;
        return result;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<StylePreviewCache> decode(const QByteArray &bytes, const QDateTime &now)
{
    QJsonObject root;
    try {
        root = Json::parseObject(bytes);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
    const QJsonValue results = root.value(u"results"_s);
    // Missing or null results mean an empty cache, which is a usable document, unlike the nullopt
    // below.
    if (results.isUndefined() || results.isNull())
        return StylePreviewCache();
    if (!results.isObject())
        return std::nullopt;
    std::map<QString, StylePreviewResult> entries;
    const QJsonObject object = results.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto entry = decodeEntry(it.value(), now))
            entries.emplace(it.key(), *entry);
    }
    return StylePreviewCache(std::move(entries));
}

} // namespace StylePreviewCacheCodec

} // namespace Quillora
