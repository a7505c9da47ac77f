#include "LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace Quillora::LocalPeer {

std::optional<uint> userID(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    struct ucred credentials { };
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return uint(credentials.uid);
}

bool isOwnUser(qintptr descriptor)
{
    const std::optional<uint> peer = userID(descriptor);
    return peer && *peer == uint(::geteuid());
}

} // namespace Quillora::LocalPeer
