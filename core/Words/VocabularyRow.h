#pragma once

// The rows of the user's vocabulary (words to expect and heard-to-written corrections) and what
// every synced row shares: a fixed identity, a change time and a deletion mark (a tombstone that
// stays in its list so the deletion can travel to the service).

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <concepts>
#include <optional>

namespace Quillora {

// What the sync needs of a row. Times are QDateTime, so they carry milliseconds and nothing finer:
// a row written to a file or a message and read back compares equal to itself.
template<typename T>
concept VocabularyRow = requires(const T &row)
{
    {
        row.id
        } -> std::convertible_to<QUuid>;
    {
        row.updatedAt
        } -> std::convertible_to<QDateTime>;
    {
        row.deletedAt
        } -> std::convertible_to<std::optional<QDateTime>>;
    {
        row.isDeleted()
        } -> std::same_as<bool>;
};

struct VocabularyEntry {
    QUuid id;
    QString phrase;
    bool isEnabled = true;
    QDateTime addedAt;
    std::optional<QDateTime> lastUsedAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool isDeleted() const { return deletedAt.has_value(); }
    QDateTime recency() const { return lastUsedAt.value_or(addedAt); }

    bool operator==(const VocabularyEntry &) const = default;

    QJsonObject toJson() const;
    // Lenient per key (see WordStore); throws Json::DecodeError for a value of the wrong type.
    static VocabularyEntry fromJson(const QJsonValue &value, const QDateTime &now);
};

struct CorrectionPair {
    QUuid id;
    QString heard; // what the recogniser writes; looked for in dictated text
    QString written; // what replaces it
    bool isEnabled = true;
    QDateTime addedAt;
    std::optional<QDateTime> lastUsedAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool isDeleted() const { return deletedAt.has_value(); }
    QDateTime recency() const { return lastUsedAt.value_or(addedAt); }
    // Both texts hold more than white space and line breaks.
    bool isUsable() const;

    bool operator==(const CorrectionPair &) const = default;

    QJsonObject toJson() const;
    static CorrectionPair fromJson(const QJsonValue &value, const QDateTime &now);
};

// The lenient reader of one array element: a row that fails to decode for any reason is simply
// absent, so one bad row never spoils a whole file.
template<typename T> struct FailSoft {
    std::optional<T> value;

    template<typename Decode> static FailSoft decode(const QJsonValue &json, Decode &&decodeRow)
    {
        try {
            return FailSoft { decodeRow(json) };
        } catch (...) {
            return FailSoft { std::nullopt };
        }
    }
};

namespace Internal {
// Row keys shared by the local files. Dates are seconds since 2001-01-01 as JSON numbers.
QJsonValue dateJson(const QDateTime &date);
std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key);
// Missing or null: a fresh id; anything but a UUID string throws.
QUuid idOrFresh(const QJsonObject &object);
QString stringOrEmpty(const QJsonObject &object, const QString &key);
} // namespace Internal

} // namespace Quillora
