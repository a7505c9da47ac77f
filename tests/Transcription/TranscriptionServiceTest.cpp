/*
 * Checks that a back end without its own abandonSession has its session ended through endSession,
 * exactly once, which also finishes the stream the caller holds.
 */
#include "Transcription/TranscriptionService.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace Quillora {
namespace {

// A back end that only says how it was ended.
class EndCounter final : public TranscriptionService {
public:
    int ends = 0;
    AsyncStream<TranscriptUpdate> stream;

    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override
    {
        // The copy handed out shares its state with the member, so finish in endSession reaches
        // the caller's stream.
        co_return AsyncStream<TranscriptUpdate>(stream);
    }
    QCoro::Task<> send(QByteArray) override { co_return; }
    QCoro::Task<> endSession() override
    {
        ++ends;
        stream.finish();
        co_return;
    }
};

TEST(TranscriptionService, AbandonEndsTheSessionUnlessTheBackEndHasItsOwnWay)
{
    EndCounter backEnd;
    auto stream = Tests::runTask(backEnd.startSession());
    Tests::runTask(backEnd.abandonSession());
    EXPECT_EQ(backEnd.ends, 1);
    EXPECT_TRUE(stream.isFinished());
}

} // namespace
} // namespace Quillora
