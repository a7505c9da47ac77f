/*
 * Gives the two failures of a polisher's HTTP exchange their log text: the factories pass a kind
 * to one private constructor, which words the message, and only the status failure stores a
 * number.
 */
#include "Polish/PolishError.h"

using namespace Qt::StringLiterals;

namespace Quillora {

PolishError::PolishError(Kind kind, std::optional<int> status)
    : Error(kind == Kind::httpStatus ? u"The polisher answered with HTTP status "_s
                    + QString::number(status.value_or(0)) + u"."_s
                                     : u"The polisher's answer was not an HTTP response."_s)
    , m_kind(kind)
    , m_status(status)
{
}

PolishError PolishError::httpStatus(int status)
{
    return PolishError(Kind::httpStatus, status);
}

PolishError PolishError::notAnHTTPResponse()
{
    return PolishError(Kind::notAnHTTPResponse, std::nullopt);
}

} // namespace Quillora
