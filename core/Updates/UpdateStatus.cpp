/*
 * Compares dotted version strings and uses the result to decide whether a remembered version still
 * counts as an update and whether it should be announced. The stored string is reached only
 * through the two functions of a StoredVersion, so nothing here caches it. Asking whether to
 * announce records nothing: the caller has to call recordAnnounced afterwards, or the same version
 * qualifies again.
 */
#include "Updates/UpdateStatus.h"

#include "Interface/PreferenceStore.h"

#include <QtCore/QJsonValue>

#include <charconv>
#include <vector>

namespace Quillora {

namespace {

std::vector<long long> components(const QString &version)
{
    std::vector<long long> numbers;
    const QStringList pieces = version.split(u'.', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QByteArray text = piece.toLatin1();
        long long number = 0;
        const char *end = text.constData() + text.size();
        // from_chars skips no leading space and takes no plus sign, so " 3" and "+3" fail and
        // count as 0 too.
        const auto [stop, error] = std::from_chars(text.constData(), end, number);
        // A piece that is not one whole integer, or does not fit, reads as 0.
        const bool whole = error == std::errc() && stop == end;
        numbers.push_back(whole ? number : 0);
    }
    return numbers;
}

} // namespace

bool UpdateVersions::isNewer(const QString &a, const QString &b)
{
    const std::vector<long long> left = components(a);
    const std::vector<long long> right = components(b);
    const size_t length = std::max(left.size(), right.size());
    for (size_t i = 0; i < length; ++i) {
        // Padding with 0 makes "1.2" equal to "1.2.0"; comparing numbers, not text, puts "1.10"
        // above "1.9".
        const long long x = i < left.size() ? left[i] : 0;
        const long long y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

StoredVersion StoredVersion::standard(PreferenceStore &preferences, const QString &key)
{
    StoredVersion stored;
    // The store is captured by reference and must outlive both functions; the key is copied.
    stored.read = [&preferences, key]() -> std::optional<QString> {
        const std::optional<QJsonValue> value = preferences.value(key);
        if (!value || !value->isString())
            return std::nullopt;
        return value->toString();
    };
    stored.write = [&preferences, key](const std::optional<QString> &version) {
        preferences.setValue(key, version ? QJsonValue(*version) : QJsonValue(QJsonValue::Null));
    };
    return stored;
}

UpdateStatus RememberedUpdate::status(const QString &running)
{
    const std::optional<QString> stored = m_stored.read();
    if (!stored)
        return UpdateStatus::current();
    if (UpdateVersions::isNewer(*stored, running))
        return UpdateStatus::available(*stored);
    // With "1.4.0" stored and "1.4.0" running the update is already in place, so asking for the
    // status also erases the entry.
    forget();
    return UpdateStatus::current();
}

bool UpdateNoticePolicy::shouldAnnounce(const QString &version, const QString &running) const
{
    if (!UpdateVersions::isNewer(version, running))
        return false;
    const std::optional<QString> announced = m_stored.read();
    return !announced || UpdateVersions::isNewer(version, *announced);
}

bool updateCheckRequested(const std::optional<QString> &value)
{
    const QString lowered = value.value_or(QString()).toLower();
    return lowered == u"1" || lowered == u"true" || lowered == u"yes";
}

} // namespace Quillora
