/*
 * Drives coroutines step by step to pin down when streams, a serial queue, a mutex and a shared
 * task resume their callers. Small job coroutines write to a log or a counter that the test owns,
 * and sleep on a ManualClock, so time moves only when a test advances it. Tests::start lets a task
 * run to its first wait and hands back something to query later, while Tests::runTask gives the
 * finished value. In the queue tests an advance is often followed by processing events, because a
 * waiting job starts from the event loop and not within the advance.
 */
#include "Base/AsyncStream.h"
#include "Base/Clock.h"
#include "Base/Error.h"
#include "Base/SerialQueue.h"
#include "Base/SharedTask.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Quillora;

namespace {

using Seen = std::shared_ptr<std::vector<int>>;

// Reads the stream to its end, recording each value as it arrives.
QCoro::Task<std::vector<int>> drain(AsyncStream<int> stream, Seen seen)
{
    while (const std::optional<int> value = co_await stream.next())
        seen->push_back(*value);
    // An error ending the stream leaves through next(), so this line is then not reached. That is
    // why the values also go into the shared vector, which the test can still read after the
    // failure.
    co_return *seen;
}

// The clock and log are held by reference across the sleep, so they must outlive the task. The
// name is taken by value because the caller's temporary is gone by the time the job resumes.
QCoro::Task<int> timedJob(ManualClock &clock, QStringList &log, QString name, double seconds,
                          int value)
{
    log << QStringLiteral("start ") + name;
    co_await clock.sleep(seconds);
    log << QStringLiteral("end ") + name;
    co_return value;
}

// Has no suspension point, so it is complete as soon as it is called. Tests use it as the fast job
// that might overtake a slower one.
QCoro::Task<int> immediateJob(QStringList &log, QString name, int value)
{
    log << QStringLiteral("run ") + name;
    co_return value;
}

// Fails only after its sleep, so the error arises in a resumed coroutine and not in the call that
// started it.
QCoro::Task<int> failingJob(ManualClock &clock, double seconds)
{
    co_await clock.sleep(seconds);
    throw Error(QStringLiteral("job failed"));
}

// Takes its number before sleeping, so starts counts flights begun, not finished. The result tells
// flights apart: the first gives 10, the second 20. The fail flag is copied at the call, so
// changing the test's variable later does not affect a flight already under way.
QCoro::Task<int> countedFlight(ManualClock &clock, int &starts, bool fail)
{
    const int flight = ++starts;
    co_await clock.sleep(1.0);
    if (fail)
        throw Error(QStringLiteral("flight %1 failed").arg(flight));
    co_return flight * 10;
}

// Moves the guard into the caller's slot, so the lock stays held after this coroutine ends. The
// test releases it by resetting the slot, which must therefore outlive the task.
QCoro::Task<> holdLock(AsyncMutex mutex, QStringList &log, QString name,
                       std::optional<AsyncMutex::Guard> &slot)
{
    slot = co_await mutex.lock();
    log << name;
}

// Returns the description of a thrown Error, or a null string if the call succeeds. Other
// exception types pass through and fail the test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &error) {
        return error.description();
    }
    return QString();
}

} // namespace

// --- AsyncStream -------------------------------------------------------------------------------

TEST(AsyncStream, DeliversBufferedValuesBeforeTheEnd)
{
    AsyncStream<int> stream;
    stream.yield(1);
    stream.yield(2);
    stream.yield(3);
    stream.finish();
    stream.yield(4); // after the end: dropped
    EXPECT_TRUE(stream.isFinished());

    // The consumer starts only now, after the end was signalled, so everything it reads must come
    // from the buffer.
    const auto seen = std::make_shared<std::vector<int>>();
    EXPECT_EQ(Tests::runTask(drain(stream, seen)), (std::vector<int> { 1, 2, 3 }));
}

TEST(AsyncStream, ErrorComesOnlyAfterBufferedValues)
{
    AsyncStream<int> stream;
    const auto seen = std::make_shared<std::vector<int>>();
    auto consumer = Tests::start(drain(stream, seen));

    // The waiting consumer is resumed by each yield; values yielded while it runs are buffered.
    stream.yield(1);
    EXPECT_EQ(*seen, std::vector<int> { 1 });
    stream.yield(2);
    stream.yield(3);
    stream.finishWith(Error(QStringLiteral("link lost")));
    stream.finish(); // a second end changes nothing

    // The failure is stored in the task and rethrown by result(), so the producer's finishWith
    // call does not see it.
    EXPECT_EQ(errorOf([&] { consumer.result(); }), QStringLiteral("link lost"));
    EXPECT_EQ(*seen, (std::vector<int> { 1, 2, 3 }));
}

namespace {

// Reads the stream to its end as a consumer that shows what it gathered would: each wake-up takes
// every value already there, and counts as one batch.
QCoro::Task<std::vector<std::vector<int>>> drainInBatches(AsyncStream<int> stream,
                                                          std::shared_ptr<int> wakeUps)
{
    std::vector<std::vector<int>> batches;
    while (const std::optional<int> value = co_await stream.next()) {
        ++*wakeUps;
        std::vector<int> batch { *value };
        // nextBuffered() does not suspend; it gives nullopt once the buffer is empty, which closes
        // the batch and sends the outer loop back to waiting.
        while (const std::optional<int> more = stream.nextBuffered())
            batch.push_back(*more);
        batches.push_back(batch);
    }
    co_return batches;
}

} // namespace

TEST(AsyncStream, StagedValuesReachTheConsumerTogether)
{
    AsyncStream<int> stream;
    const auto wakeUps = std::make_shared<int>(0);
    auto consumer = Tests::start(drainInBatches(stream, wakeUps));

    // Staged values wait for a flush; a flush with nothing staged wakes nobody.
    stream.stage(1);
    stream.stage(2);
    // The consumer is already suspended in next(), so a count of zero shows that staging alone
    // does not resume it.
    EXPECT_EQ(*wakeUps, 0);
    stream.flush();
    EXPECT_EQ(*wakeUps, 1);
    stream.flush();
    EXPECT_EQ(*wakeUps, 1);

    // A yield hands over what was staged before it, and so does the end.
    stream.stage(3);
    stream.yield(4);
    EXPECT_EQ(*wakeUps, 2);
    stream.stage(5);
    stream.finish();
    stream.stage(6); // after the end: dropped
    // The three batches match the three wake-ups: the flush after 2, the yield of 4 that carries 3
    // along, and the finish that carries 5. The 6 staged after the end appears in none of them.
    EXPECT_EQ(consumer.result(), (std::vector<std::vector<int>> { { 1, 2 }, { 3, 4 }, { 5 } }));
    EXPECT_EQ(*wakeUps, 3);
    EXPECT_EQ(stream.nextBuffered(), std::nullopt);
}

TEST(AsyncStream, TerminationRunsExactlyOnce)
{
    // Each row ends the stream twice in a different way or order. The first call must run the
    // callback and the second must leave it alone, whichever side makes it.
    struct Case {
        const char *name;
        std::function<void(const AsyncStream<int> &)> steps;
    };
    const Case cases[] = {
        { "producer finishes, then consumer cancels",
          [](const AsyncStream<int> &s) {
              s.finish();
              s.cancel();
          } },
        { "consumer cancels, then producer finishes",
          [](const AsyncStream<int> &s) {
              s.cancel();
              s.finish();
          } },
        { "finished with an error twice",
          [](const AsyncStream<int> &s) {
              s.finishWith(Error(QStringLiteral("a")));
              s.finishWith(Error(QStringLiteral("b")));
          } },
        { "cancelled twice",
          [](const AsyncStream<int> &s) {
              s.cancel();
              s.cancel();
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AsyncStream<int> stream;
        int terminations = 0;
        stream.onTermination([&] { ++terminations; });
        c.steps(stream);
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(stream.isFinished());

        // A callback registered after the end runs at once, and only once.
        int late = 0;
        stream.onTermination([&] { ++late; });
        // One more cancel, now with both callbacks already run, must repeat neither of them.
        stream.cancel();
        EXPECT_EQ(late, 1);
        EXPECT_EQ(terminations, 1);
    }
}

TEST(AsyncStream, CancelWakesASuspendedConsumerAndStopsTheProducer)
{
    AsyncStream<int> stream;
    bool producerStopped = false;
    stream.onTermination([&] { producerStopped = true; });

    const auto seen = std::make_shared<std::vector<int>>();
    auto consumer = Tests::start(drain(stream, seen));
    stream.yield(7);
    // After taking 7 the consumer is waiting again, so the cancel below meets a suspended reader
    // and not one that has yet to start.
    EXPECT_FALSE(consumer.isDone());

    stream.cancel();
    // No events are processed in between, so the cancel itself must resume the consumer. The
    // assertion also guards result(), which needs a finished task. Cancellation reads as a normal
    // end: the consumer returns the 7 it had and sees no error.
    ASSERT_TRUE(consumer.isDone());
    EXPECT_EQ(consumer.result(), std::vector<int> { 7 });
    EXPECT_TRUE(producerStopped);
    EXPECT_TRUE(stream.isCancelled());

    // The producer may keep yielding for a moment; nothing reaches the consumer.
    stream.yield(8);
    const auto after = std::make_shared<std::vector<int>>();
    EXPECT_TRUE(Tests::runTask(drain(stream, after)).empty());
}

TEST(AsyncStream, CancelDropsBufferedValuesAndHidesTheError)
{
    AsyncStream<int> stream;
    stream.yield(1);
    stream.finishWith(Error(QStringLiteral("late failure")));
    stream.cancel();
    const auto seen = std::make_shared<std::vector<int>>();
    // Without the cancel this reader would get 1 and then the error. An empty result shows that
    // both were discarded, even though the stream had already finished.
    EXPECT_TRUE(Tests::runTask(drain(stream, seen)).empty());
}

// --- SerialQueue -------------------------------------------------------------------------------

TEST(SerialQueue, RunsJobsInOrderEvenWhenTheySuspend)
{
    ManualClock clock;
    SerialQueue queue;
    QStringList log;

    // The callable passed to enqueue creates the job's task, so a job that has to wait does not
    // even begin until its turn. The log shows this: after three calls it holds just the start of
    // A.
    auto a = Tests::start(
        queue.enqueue([&] { return timedJob(clock, log, QStringLiteral("A"), 1.0, 1); }));
    auto b = Tests::start(
        queue.enqueue([&] { return timedJob(clock, log, QStringLiteral("B"), 0.1, 2); }));
    auto c = Tests::start(queue.enqueue([&] { return immediateJob(log, QStringLiteral("C"), 3); }));

    EXPECT_EQ(log, QStringList { QStringLiteral("start A") });
    EXPECT_FALSE(queue.isIdle());

    // B's shorter sleep does not let it overtake A.
    clock.advance(0.5);
    EXPECT_EQ(log, QStringList { QStringLiteral("start A") });
    clock.advance(0.5);
    EXPECT_EQ(log, (QStringList { QStringLiteral("start A"), QStringLiteral("end A") }));
    // When A ends at 1.0 the log gains nothing from B; B starts once events are processed. Its 0.1
    // sleep therefore counts from 1.0, and the next advance of 0.1 is enough to end it.
    Tests::processPendingEvents();
    EXPECT_EQ(log,
              (QStringList { QStringLiteral("start A"), QStringLiteral("end A"),
                             QStringLiteral("start B") }));
    clock.advance(0.1);
    // C has no sleep, so this single round of events both starts and completes it.
    Tests::processPendingEvents();
    EXPECT_EQ(log,
              (QStringList { QStringLiteral("start A"), QStringLiteral("end A"),
                             QStringLiteral("start B"), QStringLiteral("end B"),
                             QStringLiteral("run C") }));

    ASSERT_TRUE(a.isDone() && b.isDone() && c.isDone());
    EXPECT_EQ(a.result(), 1);
    EXPECT_EQ(b.result(), 2);
    EXPECT_EQ(c.result(), 3);
    EXPECT_TRUE(queue.isIdle());
}

TEST(SerialQueue, AThrowingJobDoesNotBlockLaterOnes)
{
    struct Case {
        const char *name;
        // Receives the clock as a parameter so that each row can run against the fresh clock made
        // in the loop.
        std::function<QCoro::Task<int>(ManualClock &)> failing;
    };
    // The rows cover the two places a job can throw: inside the task after a suspension, and in
    // the callable itself before any task exists. The queue must turn both into a failed result
    // for that caller and then go on.
    const Case cases[] = {
        { "throws after suspending", [](ManualClock &clock) { return failingJob(clock, 0.5); } },
        { "throws before returning a task",
          [](ManualClock &) -> QCoro::Task<int> { throw Error(QStringLiteral("job failed")); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        SerialQueue queue;
        QStringList log;
        auto failing = Tests::start(queue.enqueue([&] { return c.failing(clock); }));
        auto next = Tests::start(
            queue.enqueue([&] { return timedJob(clock, log, QStringLiteral("next"), 0.5, 5); }));

        // In the first row the failure comes at 0.5, the next job starts when events are
        // processed, and it ends at 1.0. Hence two advances of 0.5 with a round of events between
        // them.
        clock.advance(0.5);
        Tests::processPendingEvents();
        clock.advance(0.5);
        ASSERT_TRUE(failing.isDone());
        EXPECT_EQ(errorOf([&] { failing.result(); }), QStringLiteral("job failed"));
        ASSERT_TRUE(next.isDone());
        EXPECT_EQ(next.result(), 5);
        // The queue is asked whether it is idle after another round of events, as the last job
        // ended inside the advance above.
        Tests::processPendingEvents();
        EXPECT_TRUE(queue.isIdle());
    }
}

TEST(SerialQueue, PendingJobsFinishAfterTheQueueIsGone)
{
    ManualClock clock;
    QStringList log;
    auto queue = std::make_unique<SerialQueue>();
    auto a = Tests::start(
        queue->enqueue([&] { return timedJob(clock, log, QStringLiteral("A"), 1.0, 1); }));
    auto b = Tests::start(
        queue->enqueue([&] { return timedJob(clock, log, QStringLiteral("B"), 1.0, 2); }));
    // The queue is destroyed while A is asleep and B has not started. Both must still run in
    // order, so the remaining work cannot depend on the SerialQueue object.
    queue.reset();

    clock.advance(1.0);
    Tests::processPendingEvents();
    clock.advance(1.0);
    // Events need processing just once, between the jobs, to start B. B ends inside the second
    // advance, at 2.0.
    ASSERT_TRUE(a.isDone() && b.isDone());
    EXPECT_EQ(b.result(), 2);
    EXPECT_EQ(log,
              (QStringList { QStringLiteral("start A"), QStringLiteral("end A"),
                             QStringLiteral("start B"), QStringLiteral("end B") }));
}

// A job that finishes at once, queued behind a slower one, must not let its caller hear its
// outcome before the slower job's caller hears its own.
TEST(SerialQueue, CallersHearOutcomesInTheOrderTheyAsked)
{
    ManualClock clock;
    SerialQueue queue;
    QStringList log;
    QStringList heard;
    // A coroutine lambda reads its captures through the lambda object, so ask must stay alive
    // until both calls finish; here it is a local that outlasts them. The job and the name are
    // parameters and live in the coroutine's own frame.
    auto ask = [&](std::function<QCoro::Task<int>()> job, QString name) -> QCoro::Task<> {
        // Enqueuing happens before the first suspension, so the order of the ask calls is the
        // order in the queue. The name is added to heard only once the outcome has come back.
        QCoro::Task<int> asked = queue.enqueue(std::move(job));
        co_await std::move(asked);
        heard << name;
    };
    auto slow = Tests::start(
        ask([&] { return timedJob(clock, log, QStringLiteral("slow"), 1.0, 1); }, u"slow"_qs));
    auto quick = Tests::start(
        ask([&] { return immediateJob(log, QStringLiteral("quick"), 2); }, u"quick"_qs));
    clock.advance(1.0);
    Tests::processPendingEvents();
    ASSERT_TRUE(slow.isDone() && quick.isDone());
    // Comparing heard and not log matters here: log shows when jobs ran, heard shows when their
    // callers were resumed.
    EXPECT_EQ(heard, (QStringList { QStringLiteral("slow"), QStringLiteral("quick") }));
    EXPECT_TRUE(queue.isIdle());
}

TEST(AsyncMutex, HandsTheLockToWaitersInArrivalOrder)
{
    AsyncMutex mutex;
    QStringList order;
    std::optional<AsyncMutex::Guard> guards[3];
    // The mutex is passed by value, yet all three tasks contend for one lock and the original
    // reports two waiters. Copies therefore share the same state.
    auto a = Tests::start(holdLock(mutex, order, QStringLiteral("1"), guards[0]));
    auto b = Tests::start(holdLock(mutex, order, QStringLiteral("2"), guards[1]));
    auto c = Tests::start(holdLock(mutex, order, QStringLiteral("3"), guards[2]));
    EXPECT_EQ(order, QStringList { QStringLiteral("1") });
    EXPECT_EQ(mutex.waiting(), 2);

    // Dropping the guard resumes the next waiter within this call: the log shows 2 at once, with
    // no events processed.
    guards[0].reset();
    EXPECT_EQ(order, (QStringList { QStringLiteral("1"), QStringLiteral("2") }));
    EXPECT_TRUE(mutex.isLocked()); // passed on, never free in between
    guards[1].reset();
    EXPECT_EQ(order,
              (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    guards[2].reset();
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_TRUE(a.isDone() && b.isDone() && c.isDone());
}

// --- SharedTask --------------------------------------------------------------------------------

TEST(SharedTask, ConcurrentCallersShareOneFlight)
{
    ManualClock clock;
    SharedTask<int> shared;
    int starts = 0;
    const auto operation = [&] { return countedFlight(clock, starts, false); };

    // The first call starts the operation; the other two arrive while it sleeps and join it, so
    // their own callable is not invoked and starts stays at 1.
    auto a = Tests::start(shared.run(operation));
    auto b = Tests::start(shared.run(operation));
    auto c = Tests::start(shared.run(operation));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(shared.isRunning());
    EXPECT_FALSE(a.isDone());

    clock.advance(1.0);
    // All three callers are resumed inside the advance, and the 10 they share comes from flight 1.
    ASSERT_TRUE(a.isDone() && b.isDone() && c.isDone());
    EXPECT_EQ(a.result(), 10);
    EXPECT_EQ(b.result(), 10);
    EXPECT_EQ(c.result(), 10);
    EXPECT_FALSE(shared.isRunning());

    // A call after the flight ended starts a new one.
    auto d = Tests::start(shared.run(operation));
    // The result of the ended flight is not kept for later callers: the operation runs again and
    // yields 20.
    EXPECT_EQ(starts, 2);
    clock.advance(1.0);
    EXPECT_EQ(d.result(), 20);
}

TEST(SharedTask, CallersShareTheFailureAndTheNextCallRetries)
{
    ManualClock clock;
    SharedTask<int> shared;
    int starts = 0;
    // Captured by reference and read each time the operation is invoked, so clearing it below
    // changes the next flight without building a new operation.
    bool fail = true;
    const auto operation = [&] { return countedFlight(clock, starts, fail); };

    auto a = Tests::start(shared.run(operation));
    auto b = Tests::start(shared.run(operation));
    clock.advance(1.0);
    // Both callers must get the same text. A second flight started for b would report "flight 2
    // failed" instead.
    EXPECT_EQ(errorOf([&] { a.result(); }), QStringLiteral("flight 1 failed"));
    EXPECT_EQ(errorOf([&] { b.result(); }), QStringLiteral("flight 1 failed"));

    fail = false;
    auto c = Tests::start(shared.run(operation));
    clock.advance(1.0);
    // 20 proves that this is flight 2, so a failure is not remembered and does not block a later
    // call.
    EXPECT_EQ(c.result(), 20);
}

TEST(SharedTask, ACallerThatRetriesWhenWokenStartsAFreshFlight)
{
    // A caller that learns the outcome and at once asks again (a token refresh after a
    // rejection) must get a new flight, not the one that just ended.
    ManualClock clock;
    SharedTask<int> shared;
    int starts = 0;
    const std::function<QCoro::Task<int>()> operation
        = [&] { return countedFlight(clock, starts, false); };
    // Captures nothing. The callable is taken by value so that it stays in the frame for the
    // second run, and the SharedTask is a reference that must outlive both flights.
    auto twice
        = [](SharedTask<int> &task, std::function<QCoro::Task<int>()> op) -> QCoro::Task<int> {
        const int first = co_await task.run(op);
        const int second = co_await task.run(op);
        co_return first * 100 + second;
    };
    // Started before plain, so it is the first to join flight 1. It can then ask again while plain
    // is still waiting for its outcome, which is the order this test is about.
    auto retrying = Tests::start(twice(shared, operation));
    auto plain = Tests::start(shared.run(operation));
    clock.advance(1.0);
    // The plain caller must still get flight 1's value of 10, while starts shows that the retry
    // has already begun flight 2 inside the same advance.
    EXPECT_EQ(plain.result(), 10);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(shared.isRunning());
    clock.advance(1.0);
    // 10 from flight 1 and 20 from flight 2 combine to 1020. Had the retry joined the ended
    // flight, the result would be 1010.
    EXPECT_EQ(retrying.result(), 10 * 100 + 20);
}

TEST(SharedTask, FlightThatFinishesAtOnceLeavesNothingRunning)
{
    SharedTask<int> shared;
    int starts = 0;
    // A plain function that counts the call and returns a task already complete. The flight is
    // thus over before run() could wait for it, and the running state must still be cleared;
    // otherwise the second call would join a dead flight.
    const auto operation = [&]() -> QCoro::Task<int> {
        ++starts;
        return []() -> QCoro::Task<int> { co_return 3; }();
    };
    EXPECT_EQ(Tests::runTask(shared.run(operation)), 3);
    EXPECT_FALSE(shared.isRunning());
    EXPECT_EQ(Tests::runTask(shared.run(operation)), 3);
    EXPECT_EQ(starts, 2);
}

TEST(SharedTask, WaitersGetTheOutcomeEvenIfTheOwnerIsGone)
{
    ManualClock clock;
    auto shared = std::make_unique<SharedTask<int>>();
    int starts = 0;
    auto a = Tests::start(shared->run([&] { return countedFlight(clock, starts, false); }));
    // The flight is asleep when its owner is destroyed, so the waiter and the outcome must live in
    // state that the SharedTask object does not own alone.
    shared.reset();
    clock.advance(1.0);
    ASSERT_TRUE(a.isDone());
    EXPECT_EQ(a.result(), 10);
}
