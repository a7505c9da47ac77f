#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace Quillora {

// The material of one browser sign-in: a proof-key pair (a secret verifier that never leaves this
// machine and its SHA-256 challenge that goes to the browser) and a random state that the
// callback must carry back. Made once per attempt; a new attempt gets new values.
class DesktopLink final {
public:
    static constexpr QStringView scheme = u"quillora";
    static constexpr QStringView callbackHost = u"auth";

    // Draws fresh values from the system's secure random source.
    DesktopLink();

    const QString &verifier() const { return m_verifier; }
    const QString &challenge() const { return m_challenge; }
    const QString &state() const { return m_state; }

    // The account web page that starts the sign-in: the account base with its last path segment
    // replaced by "link" and the query "challenge", "state", "device". A suggested name that is
    // not blank travels in the fragment ("#name=…"), so it never reaches a server's logs.
    QUrl authorizationURL(const QUrl &accountBase, const QString &deviceName,
                          const std::optional<QString> &suggestedName) const;

    // The code of this link's callback: "quillora://auth?code=…&state=…" with this link's state
    // (compared in constant time) and a code that is not empty; none for anything else.
    std::optional<QString> code(const QUrl &callback) const;

    // base64 with "-" for "+", "_" for "/" and no padding.
    static QString base64url(const QByteArray &bytes);
    // Equal texts, in time that depends on their length only.
    static bool constantTimeEqual(const QString &a, const QString &b);

private:
    QString m_verifier;
    QString m_challenge;
    QString m_state;
};

} // namespace Quillora
