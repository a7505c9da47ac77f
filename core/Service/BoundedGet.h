#pragma once

// A GET for a small reply, read over a socket of its own in this thread, for an exchange that must
// hold to its ceiling from the first byte of the answer.
//
// A reply of the network access manager is read ahead by the manager's network thread, and a GET
// hands its request to that thread before the manager returns it: its read-ahead limit can only
// follow, as a second message to that thread. A peer on this computer answers at once, and once the
// thread is reading a body that keeps coming it does not look at its messages again until the peer
// pauses, so the limit can arrive too late and the body is taken in, into memory, as fast as the
// peer sends it. Here the socket's own buffer is limited before it connects, and nothing reads the
// socket but this exchange.

#include "Base/Clock.h"
#include "Service/HttpExchange.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace Quillora::Http {

struct BoundedReply {
    int status = 0;
    // The answer's Location header, empty when it has none.
    QByteArray location;
    QByteArray body;
};

// When a whole exchange ends: at `at`, in seconds of the clock's uptime.
struct BoundedGetDeadline {
    Clock &clock;
    double at = 0;
};

struct BoundedGetOptions {
    std::chrono::milliseconds idleTimeout = defaultIdleTimeout;
    // When set, the whole exchange ends at its deadline with TimeoutError: a peer that sends a
    // byte now and then never lets the idle time-out pass.
    std::optional<BoundedGetDeadline> deadline;
    // Only a 2xx answer's body is wanted: any other answer ends the exchange on its head, its
    // body empty and the connection dropped.
    bool bodyOfSuccessOnly = false;
};

// Sends a GET for `url` (http or https) and reads the whole answer, its body no larger than
// `ceiling`. The exchange fails with NetworkError when no answer came (no connection, a broken
// one, or `idleTimeout` without a byte, TimeoutError then), and with ReplyTooLargeError, the
// connection dropped, when the answer's head announces a larger body or more arrives: then the
// answer's status had come. A status of any kind is not a failure here; the caller judges it.
QCoro::Task<BoundedReply> boundedGet(QUrl url, qsizetype ceiling,
                                     std::chrono::milliseconds idleTimeout);
QCoro::Task<BoundedReply> boundedGet(QUrl url, qsizetype ceiling, BoundedGetOptions options);

} // namespace Quillora::Http
