/*
 * Checks a sign-in link that goes out through a URL and comes back through a callback. Each link
 * makes its own verifier and state; the URL carries the verifier's hash and the state, and a code
 * is taken from a callback only if it returns that same state. The same link object therefore has
 * to serve both halves of the exchange. Only public methods are used, and the random values are
 * judged by length, alphabet and difference, never by fixed text.
 */
#include "Service/DesktopLink.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

// Accepts the unpadded alphabet, so a trailing '=' fails. Empty text matches too, which is why the
// lengths are checked separately.
bool isBase64url(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]*$"));
    return pattern.match(text).hasMatch();
}

QUrl callback(const QString &text)
{
    // Strict parsing makes malformed text an invalid URL instead of quietly correcting it.
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

TEST(DesktopLink, MakesFreshProofKeyMaterial)
{
    const DesktopLink first;
    const DesktopLink second;
    EXPECT_EQ(first.verifier().size(), 64);
    // A SHA-256 digest has 256 bits; at 6 bits a character that takes 43 characters without
    // padding.
    EXPECT_EQ(first.challenge().size(), 43);
    EXPECT_EQ(first.state().size(), 22);
    for (const QString &text : { first.verifier(), first.challenge(), first.state() })
        EXPECT_TRUE(isBase64url(text)) << text.toStdString();
    EXPECT_NE(first.verifier(), second.verifier());
    EXPECT_NE(first.state(), second.state());

    // The hash is taken over the verifier's 64 characters as text, not over the bytes they would
    // decode to.
    const QByteArray digest
        = QCryptographicHash::hash(first.verifier().toUtf8(), QCryptographicHash::Sha256);
    EXPECT_EQ(QByteArray::fromBase64(first.challenge().toLatin1(), QByteArray::Base64UrlEncoding),
              digest);
}

TEST(DesktopLink, AuthorizationURLCarriesChallengeStateAndDevice)
{
    const DesktopLink link;
    // The base brings a path and a query of its own, and neither survives: the path becomes /link
    // and exactly three items remain. The '&' in the device name would split off a further item if
    // it were not encoded.
    const QUrl url = link.authorizationURL(QUrl(QStringLiteral("https://quillora.app/account?x=1")),
                                           QStringLiteral("Sam's PC & more"), std::nullopt);
    EXPECT_EQ(url.host(), u"quillora.app");
    EXPECT_EQ(url.path(), u"/link");
    EXPECT_FALSE(url.hasFragment());
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], std::pair(QStringLiteral("challenge"), link.challenge()));
    EXPECT_EQ(items[1], std::pair(QStringLiteral("state"), link.state()));
    EXPECT_EQ(items[2], std::pair(QStringLiteral("device"), QStringLiteral("Sam's PC & more")));
}

TEST(DesktopLink, SuggestedNameTravelsInTheFragment)
{
    const DesktopLink link;
    const QUrl base(QStringLiteral("https://quillora.app/account"));
    const QString device = QStringLiteral("box");
    // A name of nothing but blanks is trimmed to empty and treated like no name at all.
    EXPECT_FALSE(link.authorizationURL(base, device, QStringLiteral("   ")).hasFragment());
    EXPECT_FALSE(link.authorizationURL(base, device, std::nullopt).hasFragment());
    const QUrl named = link.authorizationURL(base, device, QStringLiteral(" Sam Doe "));
    EXPECT_TRUE(named.toString(QUrl::FullyEncoded).endsWith(u"#name=Sam%20Doe"));
    // A browser does not send the fragment to the server, so the name must not appear in the
    // query, which it does send.
    EXPECT_FALSE(named.query(QUrl::FullyDecoded).contains(u"Sam"));
    const QUrl accented = link.authorizationURL(base, device, QStringLiteral("Zoë+Ann"));
    EXPECT_EQ(accented.fragment(QUrl::FullyDecoded), u"name=Zoë+Ann");
    // The accented letter becomes its two UTF-8 bytes, C3 AB. The plus is written as %2B because
    // form-style decoding would turn a bare one into a space.
    EXPECT_TRUE(accented.toString(QUrl::FullyEncoded).endsWith(u"#name=Zo%C3%AB%2BAnn"));
}

TEST(DesktopLink, TakesTheCodeOnlyFromItsOwnCallback)
{
    const DesktopLink link;
    const QString state = link.state();
    QString oneOff = state;
    // Swaps the first character for one that is sure to differ, keeping the length, so the
    // mismatch lies in the content alone.
    oneOff[0] = oneOff[0] == u'A' ? u'B' : u'A';
    // Scheme and host match in any case, while parameter names do not, so "State" counts as
    // missing. Parameter order is free, the first of two codes wins, and an empty code is no code.
    const struct {
        QString url;
        std::optional<QString> code;
    } cases[] = {
        { u"quillora://auth?code=abc&state=" + state, QStringLiteral("abc") },
        { u"QUILLORA://AUTH?state=" + state + u"&code=abc", QStringLiteral("abc") },
        { u"quillora://auth?code=first&code=second&state=" + state, QStringLiteral("first") },
        { u"quillora://auth?code=a%20b&state=" + state, QStringLiteral("a b") },
        { u"quillora://auth?code=abc&state=" + oneOff, std::nullopt },
        { u"quillora://auth?code=abc&state=" + state + u"x", std::nullopt },
        { u"quillora://auth?code=&state=" + state, std::nullopt },
        { u"quillora://auth?state=" + state, std::nullopt },
        { QStringLiteral("quillora://auth?code=abc"), std::nullopt },
        { u"quillora://auth?code=abc&State=" + state, std::nullopt },
        { u"quillora://other?code=abc&state=" + state, std::nullopt },
        { u"https://auth?code=abc&state=" + state, std::nullopt },
        { QStringLiteral("quillora://auth"), std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.url.toStdString());
        EXPECT_EQ(link.code(callback(row.url)), row.code);
    }
}

TEST(DesktopLink, ConstantTimeComparisonIsPlainEquality)
{
    EXPECT_TRUE(DesktopLink::constantTimeEqual(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(DesktopLink::constantTimeEqual(QStringLiteral("abc"), QStringLiteral("abd")));
    // The shorter text is a prefix of the longer, so comparing only the common length would
    // wrongly call them equal.
    EXPECT_FALSE(DesktopLink::constantTimeEqual(QStringLiteral("abc"), QStringLiteral("abcd")));
    EXPECT_TRUE(DesktopLink::constantTimeEqual(QString(), QString()));
}
