/*
 * Checks the replaceable clock behind GetClock(), with a fake that moves only when told to and
 * with the system clock. A ScopedClock puts the fake in place until the scope ends. The fake's
 * tick count, performance counter and date all derive from one time, which advances by explicit
 * calls, by sleeping or by a set step per reading.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

using namespace nemrix::platform;

TEST(Clock, FakeClockDrivesEveryReadingAndWrapsTheTick) {
    FakeClock fake(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    ScopedClock guard(fake);
    EXPECT_EQ(&GetClock(), &fake);
    // The base is 4294967291, and 10 ms more makes 4294967301, which is 5 after the wrap at 2^32.
    // The counter, in nanoseconds, ignores the base.
    fake.SetTickBase(0xFFFFFFFFull - 4);
    fake.AdvanceMs(10);
    EXPECT_EQ(GetClock().TickCount(), 5u);  // wrapped past 2^32
    EXPECT_EQ(GetClock().PerformanceCounter(), 10000000);
    EXPECT_EQ(GetClock().Now(), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 10)));
    GetClock().SleepMs(5);
    EXPECT_EQ(GetClock().PerformanceCounter(), 15000000);
}

TEST(Clock, FakeClockStepPerReadingAdvancesBeforeEachReading) {
    FakeClock fake(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    EXPECT_EQ(fake.PerformanceCounter(), 0);  // no step by default: readings leave the time
    EXPECT_EQ(fake.PerformanceCounter(), 0);
    fake.SetStepPerReading(1000);
    EXPECT_EQ(fake.PerformanceCounter(), 1000);
    EXPECT_EQ(fake.PerformanceCounter(), 2000);
    fake.AdvanceMs(1);
    EXPECT_EQ(fake.TickCount(), 1u);  // 1,003,000 ns
    EXPECT_EQ(fake.Now(), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 1)));
    // TickCount and Now each took a step as well, so this third reading since AdvanceMs stands at
    // 1,002,000 + 3 * 1000.
    EXPECT_EQ(fake.PerformanceCounter(), 1005000);
    // A loop that waits for a millisecond to pass ends after about a thousand readings.
    const int64_t start = fake.PerformanceCounter();
    int readings = 0;
    while (fake.PerformanceCounter() - start < 1000000) ++readings;
    // Reading n lies n * 1000 ns after start. The 1000th reaches 1,000,000 and ends the loop
    // uncounted.
    EXPECT_EQ(readings, 999);
    fake.SetStepPerReading(0);
    EXPECT_EQ(fake.PerformanceCounter(), fake.PerformanceCounter());
}

TEST(Clock, SystemClockIsRestoredAndMonotonic) {
    { FakeClock fake; ScopedClock guard(fake); }
    int64_t a = GetClock().PerformanceCounter();
    int64_t b = GetClock().PerformanceCounter();
    EXPECT_LE(a, b);
    EXPECT_EQ(GetClock().PerformanceFrequency(), 1000000000);
}
