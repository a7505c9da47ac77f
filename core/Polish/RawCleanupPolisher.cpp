/*
 * Hands the result of a synchronous text cleanup over as an already finished stream, even when
 * nothing is left.
 */
#include "Polish/RawCleanupPolisher.h"

#include "Style/RawCleanup.h"

namespace Quillora {

AsyncStream<QString> RawCleanupPolisher::polish(const QString &transcript, const PolishContext &)
{
    AsyncStream<QString> stream;
    stream.yield(RawCleanup::strip(transcript));
    stream.finish();
    return stream;
}

} // namespace Quillora
