/*
 * Asks the kernel, through SO_PEERCRED, who is at the other end of a local socket. The descriptor
 * stays the caller's, and a failed query gives no value, or false from isOwnUser().
 */
#include "LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace Quillora::LocalPeer {

namespace {

std::optional<struct ucred> credentialsOf(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    struct ucred credentials { };
    socklen_t length = sizeof credentials;
    // The length is compared too, so that a partly filled structure is never taken for an answer.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials;
}

} // namespace

std::optional<uint> userID(qintptr descriptor)
{
    const std::optional<struct ucred> credentials = credentialsOf(descriptor);
    if (!credentials)
        return std::nullopt;
    return uint(credentials->uid);
}

std::optional<qint64> processID(qintptr descriptor)
{
    const std::optional<struct ucred> credentials = credentialsOf(descriptor);
    // A peer in another process namespace shows as 0.
    if (!credentials || credentials->pid <= 0)
        return std::nullopt;
    return qint64(credentials->pid);
}

// An unknown peer counts as another user; the comparison uses this process's effective user.
bool isOwnUser(qintptr descriptor)
{
    const std::optional<uint> peer = userID(descriptor);
    return peer && *peer == uint(::geteuid());
}

} // namespace Quillora::LocalPeer
