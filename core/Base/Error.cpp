/*
 * Carries error text as both QString and UTF-8, and turns a captured exception into text to show,
 * with a general sentence when there is none.
 */
#include "Error.h"

namespace Quillora {

Error::Error(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

Error::~Error() = default;

CancelledError::CancelledError()
    : Error(QStringLiteral("The operation was cancelled."))
{
}

QString describe(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("The operation couldn’t be completed.");
    // Rethrowing is the way to reach the exception's type; every handler ends here, so nothing
    // escapes.
    try {
        std::rethrow_exception(error);
    } catch (const Error &failure) {
        return failure.description();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        // Anything else thrown carries no text we could show.
    }
    return QStringLiteral("The operation couldn’t be completed.");
}

} // namespace Quillora
