// The run loop's timers on the manual clock.
#include "platform/core/ManualClock.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vk;

TEST(RunLoop, NamedCallCancelledByNameNeverFires)
{
    ManualClock clock;
    int fired = 0;
    clock.afterNamed(QStringLiteral("getMyMatches"), 1.0, [&] { ++fired; });
    clock.afterNamed(QStringLiteral("getMyMatches"), 2.0, [&] { ++fired; });
    clock.after(1.5, [&] { fired += 100; });
    clock.cancelNamed(QStringLiteral("getMyMatches"));
    clock.advance(5);
    EXPECT_EQ(fired, 100);
    EXPECT_FALSE(clock.hasPending(QStringLiteral("getMyMatches")));
}

TEST(RunLoop, SelfReschedulingCallRunsTenTimesASecond)
{
    ManualClock clock;
    int runs = 0;
    std::function<void()> check = [&] {
        ++runs;
        clock.cancelNamed(QStringLiteral("check"));
        clock.afterNamed(QStringLiteral("check"), 0.1, check);
    };
    clock.afterNamed(QStringLiteral("check"), 0.1, check);
    clock.advance(1.0 + 1e-9);
    EXPECT_EQ(runs, 10);
}

TEST(RunLoop, TimersFireInTimeOrderAndEqualTimesInSchedulingOrder)
{
    ManualClock clock;
    QStringList order;
    clock.after(0.5, [&] { order << "b"; });
    clock.after(0.2, [&] { order << "a"; });
    clock.after(0.5, [&] { order << "c"; });
    clock.post([&] { order << "posted"; });
    clock.advance(0.5);
    EXPECT_EQ(order, QStringList({ "posted", "a", "b", "c" }));
    EXPECT_DOUBLE_EQ(clock.now(), 0.5);
}

TEST(RunLoop, BlockerHoldsTimersUntilReleased)
{
    ManualClock clock;
    int fired = 0;
    clock.after(0.1, [&] { ++fired; });
    {
        RunLoop::Blocker block(clock);
        clock.advance(1);
        EXPECT_EQ(fired, 0);
    }
    clock.runPending();
    EXPECT_EQ(fired, 1);
}

TEST(RunLoop, BackgroundWorkHandsItsResultToTheMainThreadLater)
{
    ManualClock clock;
    int result = 0;
    clock.background<int>([] { return 42; }, [&](int value) { result = value; });
    EXPECT_EQ(result, 0);
    clock.runPending();
    EXPECT_EQ(result, 42);
}
