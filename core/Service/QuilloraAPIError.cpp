/*
 * Builds, compares and classifies the errors of the service client. Of the static makers only
 * httpStatus() sets a status, so isServerFailure() judges the errors of the others by their code
 * alone.
 */
#include "QuilloraAPIError.h"

namespace Quillora {

// The base is initialised before the members, so Error reads `message` while it still holds its
// text; only then is it moved into m_message.
QuilloraAPIError::QuilloraAPIError(QString code, QString message, std::optional<int> statusCode,
                                   std::optional<QString> requestID)
    : Error(message)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_requestID(std::move(requestID))
{
}

bool QuilloraAPIError::isAuthFailure() const
{
    return m_code == u"unauthenticated" || m_code == u"token_expired" || m_code == u"token_reused";
}

bool QuilloraAPIError::operator==(const QuilloraAPIError &other) const
{
    return m_code == other.m_code && m_message == other.m_message
        && m_statusCode == other.m_statusCode && m_requestID == other.m_requestID;
}

QuilloraAPIError QuilloraAPIError::unauthenticated()
{
    return { QStringLiteral("unauthenticated"), QStringLiteral("Not signed in.") };
}

QuilloraAPIError QuilloraAPIError::notHTTPResponse()
{
    return { QStringLiteral("internal"), QStringLiteral("Not an HTTP response.") };
}

// A status of 503 gives the code "http_503" and keeps 503 as the status, which isServerFailure()
// then reads in preference to the code.
QuilloraAPIError QuilloraAPIError::httpStatus(int status)
{
    const QString number = QString::number(status);
    return { QStringLiteral("http_") + number,
             QStringLiteral("Quillora answered ") + number + QLatin1Char('.'), status };
}

QuilloraAPIError QuilloraAPIError::nameRequired()
{
    return { QStringLiteral("validation_failed"), QStringLiteral("A name is required.") };
}

QuilloraAPIError QuilloraAPIError::badAPIURL()
{
    return { QStringLiteral("bad_request"), QStringLiteral("Bad API URL.") };
}

} // namespace Quillora
