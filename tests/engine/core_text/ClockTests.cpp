// The injectable clock: installation, scoped replacement, the fake clock and the
// system clock's local offset.
#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace Engine {
namespace {

// Ticks are 100 ns long: 10,000,000 a second times 3,600 seconds.
constexpr int64_t Hour = 36'000'000'000LL;

TEST(ClockTest, ScopedClockInstallsAndRestoresInNestedOrder)
{
    const std::shared_ptr<IClock> original = Clock::Current();
    ASSERT_NE(original, nullptr);
    auto outer = std::make_shared<FakeClock>(100);
    auto inner = std::make_shared<FakeClock>(200);
    {
        ScopedClock a(outer);
        EXPECT_EQ(Clock::Current(), outer);
        EXPECT_EQ(Clock::UtcNowTicks(), 100);
        {
            // Each scope puts back the clock it replaced, so the inner one has to end before the
            // outer one.
            ScopedClock b(inner);
            EXPECT_EQ(Clock::Current(), inner);
            EXPECT_EQ(DateTime::UtcNow().Ticks(), 200);
        }
        EXPECT_EQ(Clock::Current(), outer);
    }
    EXPECT_EQ(Clock::Current(), original);
}

TEST(ClockTest, InstallingNothingPutsASystemClockBack)
{
    const std::shared_ptr<IClock> original = Clock::Current();
    auto fake = std::make_shared<FakeClock>();
    // Install returns the clock it replaced, so the caller can put it back later.
    EXPECT_EQ(Clock::Install(fake), original);
    EXPECT_EQ(Clock::Install(nullptr), fake);
    // Null is never left installed; a SystemClock takes its place and Current() stays usable.
    EXPECT_NE(dynamic_cast<SystemClock*>(Clock::Current().get()), nullptr);
    // The clock is shared by the whole process, so later tests would otherwise run on the wrong
    // one.
    Clock::Install(original);
}

TEST(ClockTest, FakeClockMovesOnlyWhenTold)
{
    FakeClock clock;
    EXPECT_EQ(clock.UtcNowTicks(), FakeClock::DefaultUtcTicks);
    EXPECT_EQ(DateTime(clock.UtcNowTicks()), DateTime(2024, 1, 1));
    EXPECT_EQ(clock.MonotonicSeconds(), 0.0);
    EXPECT_EQ(clock.LocalUtcOffsetTicks(0), 0);

    clock.Advance(1.5);
    // 1.5 seconds are 15,000,000 ticks; one call moves both the wall clock and the monotonic
    // clock.
    EXPECT_EQ(clock.UtcNowTicks(), FakeClock::DefaultUtcTicks + 15'000'000);
    EXPECT_EQ(clock.MonotonicSeconds(), 1.5);

    // Setting the wall clock back (a player changing the device date) leaves the
    // monotonic clock alone; a negative advance does too.
    clock.SetUtcNowTicks(FakeClock::DefaultUtcTicks - Hour);
    clock.Advance(-10.0);
    // The ten seconds back are 100,000,000 ticks and come off the wall clock only.
    EXPECT_EQ(clock.UtcNowTicks(), FakeClock::DefaultUtcTicks - Hour - 100'000'000);
    EXPECT_EQ(clock.MonotonicSeconds(), 1.5);

    clock.SetMonotonicSeconds(7.25);
    EXPECT_EQ(clock.MonotonicSeconds(), 7.25);

    clock.SetLocalUtcOffsetHours(5.5);
    // A fixed offset ignores the instant passed in, here 123.
    EXPECT_EQ(clock.LocalUtcOffsetTicks(123), 5 * Hour + Hour / 2);
    // The function receives UTC ticks and overrides the fixed offset while it is set. Clearing it
    // with nullptr brings the stored 5.5 hours back.
    clock.SetLocalUtcOffsetFunction([](int64_t utc) { return utc >= 1000 ? Hour : -Hour; });
    EXPECT_EQ(clock.LocalUtcOffsetTicks(999), -Hour);
    EXPECT_EQ(clock.LocalUtcOffsetTicks(1000), Hour);
    clock.SetLocalUtcOffsetFunction(nullptr);
    EXPECT_EQ(clock.LocalUtcOffsetTicks(1000), 5 * Hour + Hour / 2);
}

TEST(ClockTest, SystemClockReadsTheMachine)
{
    SystemClock clock;
    EXPECT_GE(DateTime(clock.UtcNowTicks()).Year(), 2024);
    const double first = clock.MonotonicSeconds();
    const double second = clock.MonotonicSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
}

TEST(ClockTest, SystemClockLocalOffsetFollowsTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    const std::string previous = saved ? saved : "";
    // POSIX zone strings need no zone database: "AAA-3" is three hours east of UTC,
    // with summer time (+4) from the last Sunday of March to the last of October.
    setenv("TZ", "AAA-3BBB-4,M3.5.0,M10.5.0", 1);
    // Makes the C library read TZ again; without it the old zone could stay in force.
    tzset();
    SystemClock clock;
    EXPECT_EQ(clock.LocalUtcOffsetTicks(DateTime(2024, 1, 15, 12, 0, 0).Ticks()), 3 * Hour);
    EXPECT_EQ(clock.LocalUtcOffsetTicks(DateTime(2024, 7, 15, 12, 0, 0).Ticks()), 4 * Hour);
    setenv("TZ", "CCC+5", 1);
    tzset();
    // POSIX signs run the other way round, so CCC+5 is five hours behind UTC. The 1950 date also
    // covers an instant before the Unix epoch, where time_t is negative.
    EXPECT_EQ(clock.LocalUtcOffsetTicks(DateTime(1950, 6, 1).Ticks()), -5 * Hour);
    // An unset TZ and an empty one are different settings, so a variable that was absent is
    // removed again rather than set to "".
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ClockTest, ReadersOnOtherThreadsSeeWholeClocks)
{
    const std::shared_ptr<IClock> original = Clock::Current();
    auto a = std::make_shared<FakeClock>(111);
    auto b = std::make_shared<FakeClock>(222);
    // Installed before the reader starts, or its first reads could come from the original clock
    // and count as wrong.
    Clock::Install(a);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const int64_t t = Clock::UtcNowTicks();
            if (t != 111 && t != 222)
                ++wrong;
        }
    });
    // Swaps the clock while the reader may be in the middle of a call. A reader may see either
    // clock, so only a value other than 111 and 222 is an error.
    for (int i = 0; i < 2000; ++i)
        Clock::Install(i % 2 ? a : b);
    stop = true;
    reader.join();
    Clock::Install(original);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace Engine
