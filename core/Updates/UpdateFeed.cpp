/*
 * Decides whether downloaded bytes are a usable update feed. read() decodes the signature,
 * verifies it over the exact body with OpenSSL, and only then parses the JSON and checks its
 * fields, stopping at the first thing wrong. The result is either the feed or a failure, which
 * supplies one text for the user and another for the log.
 */
#include "Updates/UpdateFeed.h"

#include <QtNetwork/QHostAddress>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <openssl/evp.h>

#include <memory>

namespace Quillora {

QString UpdateCheckFailure::sentence() const
{
    switch (kind) {
    case Kind::unavailable:
        return QStringLiteral("This copy of Quillora has no update feed to check.");
    case Kind::network:
        return QStringLiteral("The update feed could not be reached.");
    case Kind::httpStatus:
        return QStringLiteral("The update feed answered with an error.");
    case Kind::deadline:
        return QStringLiteral("The update feed did not answer in time.");
    case Kind::tooLarge:
        return QStringLiteral("The update feed sent more than an update feed holds.");
    case Kind::insecureRedirect:
        return QStringLiteral("The update feed sent Quillora to an address that is not secure.");
    case Kind::badSignature:
        return QStringLiteral("The update feed's signature does not match. Nothing from it was "
                              "used.");
    // These share one sentence for the user; reason() still tells them apart in the log.
    case Kind::notJson:
    case Kind::badVersion:
    case Kind::badPage:
        return QStringLiteral("The update feed could not be read.");
    }
    return QString();
}

QString UpdateCheckFailure::reason() const
{
    // Indexed by the enum's value, so the order must match Kind and each new kind needs a name at
    // the same position. An httpStatus failure with detail "404" reads "http status: 404".
    static constexpr const char16_t *names[] = {
        u"unavailable",       u"network",       u"http status", u"deadline",    u"too large",
        u"insecure redirect", u"bad signature", u"not json",    u"bad version", u"bad page",
    };
    const QString name = QString::fromUtf16(names[int(kind)]);
    return detail.isEmpty() ? name : name + QStringLiteral(": ") + detail;
}

namespace UpdateFeeds {

bool verify(const QByteArray &body, const QByteArray &signature, const QByteArray &publicKey)
{
    // A build without a key ends here, since its size is 0, and so accepts no feed.
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // The digest argument must be null for Ed25519, which does its own hashing and takes the
    // message in a single call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because OpenSSL can also report an error with a negative number, which would
    // count as true if used as a bool.
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char *>(body.constData()),
               size_t(body.size()))
        == 1;
}

std::optional<QByteArray> decodeSignature(const QByteArray &file)
{
    // Trimmed first, since a final newline would otherwise abort the strict decoding. A full
    // signature is 88 characters of base64 for 64 bytes.
    const auto decoded
        = QByteArray::fromBase64Encoding(file.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return std::nullopt;
    return decoded.decoded;
}

namespace {

bool isAcceptablePage(const QUrl &url)
{
    // Refuses an address like "/download", which has no server to open it from.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    // Plain http only where nothing leaves the machine: the tests' feed server.
    return url.scheme() == u"http" && QHostAddress(url.host()).isLoopback();
}

} // namespace

std::variant<UpdateFeed, UpdateCheckFailure>
read(const QByteArray &body, const QByteArray &signatureFile, const QByteArray &publicKey)
{
    using Kind = UpdateCheckFailure::Kind;
    const std::optional<QByteArray> signature = decodeSignature(signatureFile);
    // A signature that cannot be decoded and one that does not match give the same failure, and
    // the body is not parsed in either case.
    if (!signature || !verify(body, *signature, publicKey))
        return UpdateCheckFailure { Kind::badSignature, {} };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return UpdateCheckFailure { Kind::notJson, error.errorString() };
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(u"version");
    if (!version.isString() || version.toString().trimmed().isEmpty())
        return UpdateCheckFailure { Kind::badVersion, {} };
    const QJsonValue page = object.value(u"page");
    // A page that is missing or not a string becomes an empty address, which isAcceptablePage()
    // refuses, so it ends as badPage.
    const QUrl url = page.isString() ? QUrl(page.toString(), QUrl::StrictMode) : QUrl();
    if (!isAcceptablePage(url))
        return UpdateCheckFailure { Kind::badPage, {} };
    const QJsonValue notes = object.value(u"notes");
    // Missing and null notes both pass and become an empty string below; a number or an object
    // fails the whole feed.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return UpdateCheckFailure { Kind::notJson, QStringLiteral("notes is not a string") };
    return UpdateFeed { version.toString(), url, notes.toString() };
}

} // namespace UpdateFeeds

} // namespace Quillora
