/*
 * Checks timers and sleeps on two clocks. The manual clock runs due callbacks inside advance(), so
 * order and cancellation can be tested exactly. The system clock uses real time, so its tests look
 * at a short sleep, the release of callbacks and very long waits.
 */
#include "Base/Clock.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Quillora;

TEST(ManualClock, RunsCallbacksInDeadlineOrderWithinAdvance)
{
    ManualClock clock;
    QStringList order;
    clock.schedule(0.2, nullptr, [&] { order << QStringLiteral("b"); });
    // The callback for a schedules another while advance() is running. a2 falls due after 0.12 but
    // before 0.2, so the first advance runs a alone, and the second runs a2 ahead of b although b
    // was registered earlier.
    clock.schedule(0.1, nullptr, [&] {
        order << QStringLiteral("a");
        clock.schedule(0.05, nullptr, [&] { order << QStringLiteral("a2"); });
    });
    auto cancelled = clock.schedule(0.15, nullptr, [&] { order << QStringLiteral("x"); });
    cancelled.cancel();
    clock.advance(0.12);
    EXPECT_EQ(order, QStringList({ QStringLiteral("a") }));
    clock.advance(1);
    EXPECT_EQ(order,
              QStringList({ QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("b") }));
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ManualClock, CallbackBoundToContextDiesWithIt)
{
    ManualClock clock;
    bool ran = false;
    auto *owner = new QObject;
    clock.schedule(1, owner, [&] { ran = true; });
    delete owner;
    clock.advance(2);
    EXPECT_FALSE(ran);
}

TEST(ManualClock, SleepEndsOnAdvanceOrCancel)
{
    ManualClock clock;
    auto elapsed = Tests::start(clock.sleep(1.0));
    clock.advance(0.5);
    EXPECT_FALSE(elapsed.isDone());
    clock.advance(0.5);
    ASSERT_TRUE(elapsed.isDone());
    // A sleep gives true when its time has passed and false when its token was cancelled, so
    // callers can tell the two apart.
    EXPECT_TRUE(elapsed.result());

    CancelSource source;
    auto cancelled = Tests::start(clock.sleep(10.0, source.token()));
    EXPECT_FALSE(cancelled.isDone());
    source.cancel();
    ASSERT_TRUE(cancelled.isDone());
    EXPECT_FALSE(cancelled.result());
    // The cancelled sleep still had 10 seconds to go; its timer must be removed too, not left to
    // fire later.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(SystemClock, SleepWaitsAtLeastTheDuration)
{
    auto clock = Clock::system();
    const double before = clock->uptime();
    EXPECT_TRUE(Tests::runTask(clock->sleep(0.02)));
    EXPECT_GE(clock->uptime() - before, 0.02);
}

TEST(SystemClock, AnOwnerThatGoesAwayTakesItsPendingTimerWithIt)
{
    auto clock = Clock::system();
    auto owner = std::make_unique<QObject>();
    auto token = std::make_shared<int>(0);
    bool fired = false;
    ClockTimer timer = clock->schedule(3600, owner.get(), [token, &fired] { fired = true; });
    // One reference is the local token, the other is the copy captured by the stored callback. The
    // count thus shows when that callback is destroyed.
    EXPECT_EQ(token.use_count(), 2);
    owner.reset();
    // The callback and everything it holds are released at once, not at the timer's hour.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(timer.isActive());
    timer.cancel();
    Tests::processPendingEvents();
    EXPECT_FALSE(fired);
}

namespace {
// A Qt message handler is a plain function pointer, so its lambda cannot capture; the warnings go
// through this static list.
QStringList &capturedWarnings()
{
    static QStringList warnings;
    return warnings;
}
} // namespace

TEST(SystemClock, VeryLongWaitsStayArmedWithoutFiring)
{
    // Waits longer than an int of milliseconds ("until cancelled" sleeps) must neither fire at
    // once nor be refused by the timer.
    capturedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                capturedWarnings() << message;
        });
    auto clock = Clock::system();
    bool fired = false;
    // 3.0e6 seconds is 3,000,000,000 ms, already above the int limit of 2,147,483,647. The other
    // two are far larger, and infinity has no millisecond value at all.
    for (double seconds : { 3.0e6, 1.0e12, std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(seconds);
        ClockTimer timer = clock->schedule(seconds, nullptr, [&] { fired = true; });
        Tests::processPendingEvents();
        EXPECT_TRUE(timer.isActive());
        timer.cancel();
    }
    // The handler is global to the process, so it is put back before the checks.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(capturedWarnings().isEmpty())
        << capturedWarnings().join(QLatin1Char('\n')).toStdString();
}
