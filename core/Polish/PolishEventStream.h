#pragma once

#include "Base/AsyncStream.h"
#include "Base/Clock.h"
#include "Base/Error.h"
#include "Service/HttpExchange.h"
#include "Service/QuilloraAPIError.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace Quillora {

// The completion event of the service's polish stream.
struct PolishCompletion {
    int words = 0;
    bool operator==(const PolishCompletion &other) const = default;
};

// A polish stream that ended before its completion event.
class PolishTruncated final : public Error {
public:
    PolishTruncated();
    QString code() const { return QStringLiteral("stream_truncated"); }
    bool operator==(const PolishTruncated &) const { return true; }
};

// Reads the lines of the service's polish event stream ("event:" and "data:" lines).
namespace QuilloraStreamParser {

struct Frame {
    enum class Kind { Delta, Done, Failed };
    Kind kind = Kind::Delta;
    QString text; // Delta
    PolishCompletion completion; // Done
    std::optional<QuilloraAPIError> error; // Failed

    bool operator==(const Frame &other) const = default;
};

// The frame one data line carries under the current event name, if any. Each data line stands
// alone; lines of other fields and comments carry nothing.
std::optional<Frame> frame(const std::optional<QString> &event, const QString &dataLine);

} // namespace QuilloraStreamParser

namespace Internal {

// Ties a polish stream to its network exchange: a consumer that stops reading aborts the reply.
struct PolishExchange {
    QPointer<QNetworkReply> reply;
    bool stopped = false;
    // Each reply must be over within replyLimit on this clock: a host that trickles bytes
    // forever would otherwise hold the dictation open.
    std::shared_ptr<Clock> clock = Clock::system();
    std::unique_ptr<Http::ReplyDeadline> deadline;
    static constexpr std::chrono::seconds replyLimit { 120 };

    static std::shared_ptr<PolishExchange> attach(const AsyncStream<QString> &stream);
    void setReply(QNetworkReply *current)
    {
        deadline.reset();
        reply = current;
        if (current)
            deadline = std::make_unique<Http::ReplyDeadline>(current, *clock, replyLimit);
    }
};

// Posts `body` as the exchange of `control` and waits for the response head. Hands the reply to
// the caller once it answered 200; any other answer throws the PolishError for its status (the
// body of a refusal from a model host is not worth reading).
QCoro::Task<Http::ReplyPtr> postExpectingOK(std::shared_ptr<PolishExchange> control,
                                            QPointer<QNetworkAccessManager> network,
                                            QNetworkRequest request, QByteArray body);

} // namespace Internal

} // namespace Quillora
