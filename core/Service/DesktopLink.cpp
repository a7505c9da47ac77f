/*
 * Builds the address that opens a browser sign-in and checks the callback that ends it. The
 * constructor fixes three values for the object's life, and the const methods only read them, so
 * the object that made the address must also judge the callback. The address carries the challenge
 * and the state but not the verifier. On the way back a code is handed out only after scheme, host
 * and state have matched.
 */
#include "DesktopLink.h"

#include "Base/Text.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>

namespace Quillora {

namespace {

// Fills whole 32-bit words, so `count` must be a multiple of 4: 48 bytes are 12 words. Any
// remainder would stay uninitialized.
QByteArray secureRandomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // QRandomGenerator::system() reads the kernel's random source; it has no failure path that
    // could hand back predictable bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          count / qsizetype(sizeof(quint32)));
    return bytes;
}

// Hashes the verifier's text as UTF-8, not the random bytes it was encoded from.
QString challengeOf(const QString &verifier)
{
    return DesktopLink::base64url(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// The first value of `name` (exact, case-sensitive) among the query items; none when the item is
// missing or has no value ("…&state&…").
std::optional<QString> firstItem(const QUrl &url, const QString &name)
{
    // Split while still encoded, so an escaped separator stays inside its value: "state=a%26b"
    // yields "a&b".
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key
            = QUrl::fromPercentEncoding(pair.left(equals < 0 ? pair.size() : equals).toUtf8());
        if (key != name)
            continue;
        // The first matching key decides, even if a later one has a value. "state=" gives an empty
        // text here, not none.
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

// Letters, marks and digits of any script stay as they are, with "-", ".", "_" and "~"; every
// other character is percent-encoded as UTF-8.
QString encodeName(const QString &name)
{
    QString encoded;
    for (const char32_t c : Text::scalars(name)) {
        const QString character = Text::fromScalars(std::u32string_view(&c, 1));
        const bool isMark = QChar::category(c) == QChar::Mark_NonSpacing
            || QChar::category(c) == QChar::Mark_SpacingCombining
            || QChar::category(c) == QChar::Mark_Enclosing;
        if (Text::isAlphanumeric(c) || isMark || c == U'-' || c == U'.' || c == U'_' || c == U'~') {
            encoded += character;
            continue;
        }
        // The cast keeps bytes from 0x80 up from turning negative where char is signed. A space
        // becomes "%20", a line feed "%0A".
        for (const char byte : character.toUtf8())
            encoded += QLatin1Char('%')
                + QString::number(quint8(byte), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return encoded;
}

} // namespace

DesktopLink::DesktopLink()
{
    // 48 bytes encode to 64 characters; the 16 of the state give 22 once the padding is dropped.
    m_verifier = base64url(secureRandomBytes(48));
    m_challenge = challengeOf(m_verifier);
    m_state = base64url(secureRandomBytes(16));
}

QString DesktopLink::base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool DesktopLink::constantTimeEqual(const QString &a, const QString &b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one, which
    // would reveal how much matched.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

QUrl DesktopLink::authorizationURL(const QUrl &accountBase, const QString &deviceName,
                                   const std::optional<QString> &suggestedName) const
{
    QUrl url = accountBase;
    // "/app/account/" becomes "/app/link"; an empty path or "/" becomes "/link".
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    path = (slash < 0 ? QString() : path.left(slash)) + QStringLiteral("/link");
    url.setPath(path);
    // A fragment left from the base would clash with the "#name=" appended as text below.
    url.setFragment(QString());

    // Written by hand so that "&", "=" and "+" in a device name are encoded, not read as
    // separators.
    const auto item = [](QStringView key, const QString &value) -> QString {
        return key.toString() + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    url.setQuery(item(u"challenge", m_challenge) + QLatin1Char('&') + item(u"state", m_state)
                     + QLatin1Char('&') + item(u"device", deviceName),
                 QUrl::StrictMode);

    const QString name = Text::trimWhitespaceAndNewlines(suggestedName.value_or(QString()));
    if (name.isEmpty())
        return url;
    const QUrl withName(url.toString(QUrl::FullyEncoded) + QStringLiteral("#name=")
                            + encodeName(name),
                        QUrl::StrictMode);
    // A name that makes the address invalid is dropped, and the sign-in goes on without it.
    return withName.isValid() ? withName : url;
}

std::optional<QString> DesktopLink::code(const QUrl &callback) const
{
    if (Text::lowercased(callback.scheme()) != scheme
        || Text::lowercased(callback.host()) != callbackHost)
        return std::nullopt;
    if (!callback.hasQuery())
        return std::nullopt;
    const auto state = firstItem(callback, QStringLiteral("state"));
    if (!state || !constantTimeEqual(*state, m_state))
        return std::nullopt;
    const auto code = firstItem(callback, QStringLiteral("code"));
    // "code=" counts as no code.
    if (!code || code->isEmpty())
        return std::nullopt;
    return code;
}

} // namespace Quillora
