#pragma once

#include "Base/AsyncStream.h"
#include "Polish/PolishContext.h"

#include <QtCore/QString>

namespace Quillora {

// Turns the raw words of a transcript into written text.
//
// polish() returns its stream at once. Each element is the next piece (delta) of the polished
// text; the concatenation of all deltas is the result. The stream ends normally when the polish is
// complete (possibly after no delta: the empty text) or with an error when it fails; deltas
// already delivered stay delivered. Cancelling the stream from the consumer's side must stop the
// polisher's work, including any network exchange in flight.
//
// Deltas that arrive together (one network read of a model that writes quickly) are staged and
// flushed as one hand-over (AsyncStream::stage), so a consumer that takes every buffered delta
// before it shows the text (nextBuffered) shows it once per read: a reply of many small deltas
// then costs work in proportion to its reads, not to its deltas times its length.
//
// One instance serves several polishes at once (one per final segment of a dictation), so an
// implementation keeps no per-call state in the instance.
class PolishService {
public:
    virtual ~PolishService() = default;

    virtual AsyncStream<QString> polish(const QString &transcript, const PolishContext &context)
        = 0;
};

} // namespace Quillora
