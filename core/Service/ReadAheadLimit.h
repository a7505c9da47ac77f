#pragma once

// Used by Http::readAll (HttpExchange.cpp) only.

#include <QtCore/QObject>
#include <QtNetwork/QNetworkReply>

namespace Quillora::Http {

// Lets the network layer read ahead no more than a given number of body bytes of one reply, so a
// body that never ends is noticed at its ceiling instead of being taken in as fast as the peer
// sends it.
//
// An HTTP reply's network thread only takes a limit once it has taken the request on: a limit set
// earlier is dropped, and one set after the reply started to flow may wait behind a read that lasts
// as long as the peer keeps sending. So the limit is set again the moment the reply hands its
// request over (a signal of the reply's own, delivered here directly): the network thread then
// takes the limit right after the request, before any byte of the answer. Lives as the reply's
// child.
class ReadAheadLimit final : public QObject {
    Q_OBJECT

public:
    ReadAheadLimit(QNetworkReply *reply, qint64 bytes);

private Q_SLOTS:
    void apply();

private:
    QNetworkReply *m_reply;
    qint64 m_bytes;
};

} // namespace Quillora::Http
