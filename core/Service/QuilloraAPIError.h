#pragma once

#include "Base/Error.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The one error value of the Quillora service: every refusal the service sends, and the failures
// its clients in this system make themselves. It carries no interface text of its own; the
// interface turns `code` into a sentence.
class QuilloraAPIError : public Error {
public:
    QuilloraAPIError(QString code, QString message, std::optional<int> statusCode = std::nullopt,
                     std::optional<QString> requestID = std::nullopt);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<QString> &requestID() const { return m_requestID; }

    // The session's tokens are no longer accepted: the user has to sign in again.
    bool isAuthFailure() const;
    // The service failed rather than answered: a status of 500 or more, an error frame that
    // names no code of its own, or a reply that was no HTTP answer at all. The same request may
    // well go through later; it says nothing about what was asked.
    // (Inline: the dictation pipeline reads it without linking the service client.)
    bool isServerFailure() const
    {
        if (m_statusCode)
            return *m_statusCode >= 500;
        return m_code == u"internal" || m_code.startsWith(u"http_5");
    }
    // The service declined for now, not for what was asked: too many requests, or the model
    // behind it out of reach or too slow. The same request may go through later.
    bool isTemporary() const
    {
        return isServerFailure() || m_code == u"rate_limited" || m_code == u"provider_unavailable"
            || m_code == u"provider_timeout";
    }

    bool operator==(const QuilloraAPIError &other) const;

    // Codes the clients make themselves.
    static QuilloraAPIError unauthenticated(); // "Not signed in."
    static QuilloraAPIError notHTTPResponse(); // "internal"
    static QuilloraAPIError httpStatus(int status); // "http_<status>"
    static QuilloraAPIError nameRequired(); // "validation_failed"
    static QuilloraAPIError badAPIURL(); // "bad_request"

private:
    QString m_code;
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<QString> m_requestID;
};

} // namespace Quillora
