#pragma once

#include "Base/Error.h"

#include <QtNetwork/QNetworkReply>

namespace Quillora {

// A transport failure as the network stack reported it (no connection, time-out, cancelled, a
// broken socket). Service refusals are QuilloraAPIError instead.
class NetworkError : public Error {
public:
    NetworkError(QNetworkReply::NetworkError code, QString description);

    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

} // namespace Quillora
