#pragma once

// The vocabulary message of the Quillora service: sent with the local changes, received with the
// whole vocabulary, and stored as the last-synced state. Times travel as ISO 8601 strings with
// milliseconds; the last-used time never leaves this machine.

#include "Words/Snippet.h"
#include "Words/VocabularyRow.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <optional>

namespace Quillora {

struct VocabularyWire {
    struct Hint {
        QUuid id;
        QString phrase;
        bool isEnabled = true;
        QString addedAt;
        QString updatedAt;
        std::optional<QString> deletedAt;
        bool operator==(const Hint &) const = default;
    };
    struct Correction {
        QUuid id;
        QString heard;
        QString written;
        bool isEnabled = true;
        QString addedAt;
        QString updatedAt;
        std::optional<QString> deletedAt;
        bool operator==(const Correction &) const = default;
    };
    struct Snip {
        QUuid id;
        QString trigger;
        QString expansion;
        bool matchesInsideSentence = false;
        bool isEnabled = true;
        QString addedAt;
        QString updatedAt;
        std::optional<QString> deletedAt;
        bool operator==(const Snip &) const = default;
    };

    QList<Hint> hints;
    QList<Correction> corrections;
    QList<Snip> snippets;

    bool operator==(const VocabularyWire &) const = default;

    QJsonObject toJson() const;
    // Strict: a missing required key, a wrong type or a malformed element throws
    // Json::DecodeError for the whole message.
    static VocabularyWire fromJson(const QJsonObject &object);
};

namespace VocabularyCodec {

// Internet date-time in UTC with milliseconds, e.g. 2025-03-07T14:05:09.123Z.
QString formatDate(const QDateTime &date);
// With or without fractional seconds; nullopt for anything else.
std::optional<QDateTime> parseDate(const std::optional<QString> &text);

VocabularyWire::Hint wire(const VocabularyEntry &entry);
VocabularyWire::Correction wire(const CorrectionPair &pair);
VocabularyWire::Snip wire(const Snippet &snippet);

// A time that does not parse becomes `now` (added and updated) or "not deleted" (deleted).
VocabularyEntry entry(const VocabularyWire::Hint &hint, const QDateTime &now);
CorrectionPair correction(const VocabularyWire::Correction &wire, const QDateTime &now);
Snippet snippet(const VocabularyWire::Snip &wire, const QDateTime &now);

} // namespace VocabularyCodec

} // namespace Quillora
