#pragma once

// Who is at the other end of a local (Unix domain) socket, as the kernel vouches for it. Local
// sockets in the abstract namespace carry no file permissions: any user of the machine can reach
// them, so a listener asks who connected before it believes a word.

#include <QtCore/QtGlobal>

#include <optional>

namespace Quillora::LocalPeer {

// The user id of the process at the other end of a connected local socket (for a client: the
// one that listened); none when the kernel cannot tell.
std::optional<uint> userID(qintptr descriptor);

// The process at the other end of a connected local socket (for a client: the one that
// listened); none when the kernel cannot tell.
std::optional<qint64> processID(qintptr descriptor);

// The peer runs as the user this process runs as. False when that cannot be told.
bool isOwnUser(qintptr descriptor);

} // namespace Quillora::LocalPeer
