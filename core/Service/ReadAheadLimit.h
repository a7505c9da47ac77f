#pragma once

// Used by Http::ReplyPtr and Http::limitReadAhead (HttpExchange.cpp) only.

#include <QtCore/QObject>
#include <QtNetwork/QNetworkReply>

namespace Quillora::Http {

// Lets the network layer read ahead no more than a given number of body bytes of one reply, so a
// body that never ends is noticed at its ceiling instead of being taken in as fast as the peer
// sends it, and what the peer sends faster than the reader reads stays in the peer's socket.
//
// The reply's network thread drops a limit that reaches it before it has taken the request on, and
// without one it reads the body as fast as it comes, into memory. A reply that hands its request
// over as it is made (a GET) has done so when the limit is set here, so the limit follows the
// request, as a second message: by then the network thread may have the answer of a peer on this
// computer, and a thread reading a body that keeps coming does not look at its messages until the
// peer pauses (Http::boundedGet reads such a peer's answer itself). One that hands it over later (a
// request with a body, from the event loop) announces it with a signal of its own, delivered here
// directly but before the network thread is sent the request: the limit is then set again from this
// thread's event loop, right after that hand-over, so that it reaches the network thread behind the
// request, before the peer can have answered unless this thread was held up meanwhile. It is set
// once more when the answer's head arrives, which the network thread only reports once it has the
// request. Lives as the reply's child; there is one per reply, and it only ever lowers its limit.
class ReadAheadLimit final : public QObject {
    Q_OBJECT

public:
    ReadAheadLimit(QNetworkReply *reply, qint64 bytes);

    // The reply's limit, made no larger than `bytes`.
    void lower(qint64 bytes);

private Q_SLOTS:
    void handedOver();
    void apply();

private:
    QNetworkReply *m_reply;
    qint64 m_bytes;
};

} // namespace Quillora::Http
