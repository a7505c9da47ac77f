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

} // namespace Quillora
