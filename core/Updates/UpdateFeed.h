#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <variant>

namespace Quillora {

// The update feed: a small JSON document, signed with Ed25519 over its exact bytes.
//
//     { "version": "1.4.0", "page": "https://…/download", "notes": "…" }
//
// The signature is served beside it at the feed's address plus ".sig", as the 64 signature bytes
// in base64. Nothing of the document is read before its signature checks out.
struct UpdateFeed {
    QString version;
    // Where the user gets the new version: an https page (http only on the loopback address,
    // for tests).
    QUrl page;
    QString notes;
    friend bool operator==(const UpdateFeed &, const UpdateFeed &) = default;
};

// Why a check found nothing usable. Each has a sentence for the user and a reason for the log.
struct UpdateCheckFailure {
    enum class Kind {
        unavailable,
        network,
        httpStatus,
        deadline,
        tooLarge,
        insecureRedirect,
        badSignature,
        notJson,
        badVersion,
        badPage,
    };
    Kind kind = Kind::network;
    // What happened, for the diagnostics log (an HTTP status, the network error's words).
    QString detail;

    // What the update window says.
    QString sentence() const;
    // One line for the log: the kind's name and the detail.
    QString reason() const;
    friend bool operator==(const UpdateCheckFailure &, const UpdateCheckFailure &) = default;
};

namespace UpdateFeeds {
// The largest feed or signature body read; more is a failure, not a truncation.
inline constexpr qint64 bodyCap = 64 * 1024;

// Whether `signature` (64 raw bytes) is a valid Ed25519 signature of `body` under `publicKey`
// (32 raw bytes). Any malformed input is simply not valid.
bool verify(const QByteArray &body, const QByteArray &signature, const QByteArray &publicKey);

// The signature file's content: base64 of 64 bytes, surrounding white space allowed.
std::optional<QByteArray> decodeSignature(const QByteArray &file);

// Checks the signature, then reads the document strictly: "version" a non-empty string, "page" an
// absolute https address (or http on loopback), "notes" a string when present.
std::variant<UpdateFeed, UpdateCheckFailure>
read(const QByteArray &body, const QByteArray &signatureFile, const QByteArray &publicKey);
} // namespace UpdateFeeds

} // namespace Quillora
