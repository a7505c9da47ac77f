#pragma once

#include "Polish/PolishGuard.h"
#include "StyleRoom/StylePreview.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <map>
#include <optional>

namespace Quillora {

// One finished preview: the rewrite the guard accepted, or the words as spoken with the reason
// the guard refused the rewrite.
struct StylePreviewResult {
    QString text;
    std::optional<PolishRejection> rejection;
    QDateTime storedAt;

    bool wasRefused() const { return rejection.has_value(); }
    bool operator==(const StylePreviewResult &other) const = default;
};

// Finished previews by fingerprint, at most `limit` after every store.
class StylePreviewCache final {
public:
    static QString filename() { return QStringLiteral("style-previews.json"); }
    static constexpr int limit = 120;

    StylePreviewCache() = default;
    explicit StylePreviewCache(std::map<QString, StylePreviewResult> results)
        : m_results(std::move(results))
    {
    }

    std::optional<StylePreviewResult> result(const StylePreviewKey &key) const;
    // Replaces any entry under the key, then drops the oldest entries beyond the limit (equal
    // times: the smaller fingerprint goes first).
    void store(const StylePreviewResult &result, const StylePreviewKey &key);
    void removeAll() { m_results.clear(); }

    const std::map<QString, StylePreviewResult> &results() const { return m_results; }
    bool operator==(const StylePreviewCache &other) const = default;

private:
    std::map<QString, StylePreviewResult> m_results;
};

namespace StylePreviewCacheCodec {
// {"results": {fingerprint: {"rejection"?, "storedAt", "text"}}}, pretty-printed, keys sorted.
QByteArray encode(const StylePreviewCache &cache);
// Entry by entry: an entry that does not decode is dropped alone; an entry without "storedAt"
// takes `now`. nullopt when the document is not an object or "results" is not an object.
std::optional<StylePreviewCache> decode(const QByteArray &bytes, const QDateTime &now);
} // namespace StylePreviewCacheCodec

} // namespace Quillora
