#pragma once

// The update feed as a real server on 127.0.0.1: a signing key made for the test, the feed and
// its detached signature served over HTTP, and the ways a feed goes wrong (a wrong signature,
// a body that is not JSON or too large, an HTTP error, silence, a redirect to plain http).
// Header-only, so only the tests of updates link the crypto library.

#include "support/FakeHttpServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace Quillora::Tests {

// An Ed25519 key pair made for one test.
class FeedSigningKey {
public:
    FeedSigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &m_key) != 1)
            throw std::runtime_error("no Ed25519 key");
        EVP_PKEY_CTX_free(context);
    }
    ~FeedSigningKey() { EVP_PKEY_free(m_key); }
    FeedSigningKey(const FeedSigningKey &) = delete;
    FeedSigningKey &operator=(const FeedSigningKey &) = delete;

    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &length);
        return raw;
    }

    QByteArray sign(const QByteArray &body) const
    {
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(body.constData()),
                       size_t(body.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

    // The signature file: base64 and a line break.
    QByteArray signatureFile(const QByteArray &body) const { return sign(body).toBase64() + '\n'; }

private:
    EVP_PKEY *m_key = nullptr;
};

class FakeUpdateFeed {
public:
    static inline const QString feedPath = QStringLiteral("/quillora/feed.json");
    static inline const QString signaturePath = QStringLiteral("/quillora/feed.json.sig");

    QUrl feedURL() const { return server.url(feedPath); }
    QByteArray publicKey() const { return key.publicKey(); }

    static QByteArray document(const QString &version, const QString &page,
                               const QString &notes = QStringLiteral("Faster polishing."))
    {
        return QJsonDocument(QJsonObject { { QStringLiteral("version"), version },
                                           { QStringLiteral("page"), page },
                                           { QStringLiteral("notes"), notes } })
            .toJson(QJsonDocument::Compact);
    }

    // A correctly signed feed announcing `version`.
    void serve(const QString &version,
               const QString &page = QStringLiteral("https://quillora.example/download"))
    {
        serveBody(document(version, page));
    }
    // `body` exactly as given, correctly signed.
    void serveBody(const QByteArray &body) { serveSigned(body, key.signatureFile(body)); }
    void serveSigned(const QByteArray &body, const QByteArray &signatureFile)
    {
        server.replace("GET", feedPath, ScriptedReply::json(200, body));
        ScriptedReply signature;
        signature.body = signatureFile;
        server.replace("GET", signaturePath, signature);
    }
    // The feed path answers with `reply` (an error, silence, a redirect).
    void serveFeedReply(ScriptedReply reply) { server.replace("GET", feedPath, reply); }

    FakeHttpServer server;
    FeedSigningKey key;
};

} // namespace Quillora::Tests
