// The engine's one injectable clock: wall-clock UTC time, the local UTC offset and a
// monotonic process clock. Everything that reads the time (DateTime::Now, Time's
// realtimeSinceStartup, frame-rate sampling, timers) goes through Clock::Current(), so
// a test installs a FakeClock and controls every one of them at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

class IClock {
public:
    virtual ~IClock() = default;

    // 100-ns ticks since 0001-01-01 00:00:00 UTC (the DateTime tick scale).
    virtual int64_t UtcNowTicks() = 0;

    // Seconds since the process started; never goes back.
    virtual double MonotonicSeconds() = 0;

    // Offset of local time from UTC, in ticks, in force at the UTC instant utcTicks
    // (local = utc + offset).
    virtual int64_t LocalUtcOffsetTicks(int64_t utcTicks) = 0;
};

// The real clocks of the machine: system_clock for UTC, steady_clock for the
// monotonic time, the C library's time-zone rules for the local offset.
class SystemClock final : public IClock {
public:
    int64_t UtcNowTicks() override;
    double MonotonicSeconds() override;
    int64_t LocalUtcOffsetTicks(int64_t utcTicks) override;
};

// A clock that only moves when told to. Safe to read from several threads; the
// setters are meant for the test's own thread.
class FakeClock final : public IClock {
public:
    // 2024-01-01T00:00:00Z: a fixed, recognisable default so a test that never sets
    // the time still runs on a known date.
    static constexpr int64_t DefaultUtcTicks = 638396640000000000LL;

    explicit FakeClock(int64_t utcTicks = DefaultUtcTicks, double monotonicSeconds = 0.0);

    int64_t UtcNowTicks() override;
    double MonotonicSeconds() override;
    int64_t LocalUtcOffsetTicks(int64_t utcTicks) override;

    void SetUtcNowTicks(int64_t ticks);
    void SetMonotonicSeconds(double seconds);
    // Moves both the wall clock and the monotonic clock forward (or back, for the wall
    // clock, when seconds is negative; the monotonic clock never goes back).
    void Advance(double seconds);

    // A fixed local offset for every instant (default 0: local time is UTC).
    void SetLocalUtcOffsetTicks(int64_t offsetTicks);
    void SetLocalUtcOffsetHours(double hours);
    // Offset rules that depend on the instant (daylight saving in tests); an empty
    // function returns to the fixed offset.
    void SetLocalUtcOffsetFunction(std::function<int64_t(int64_t utcTicks)> rule);

private:
    std::atomic<int64_t> utcTicks;
    std::atomic<double> monotonicSeconds;
    std::atomic<int64_t> fixedOffsetTicks{0};
    std::atomic<std::shared_ptr<const std::function<int64_t(int64_t)>>> offsetRule;
};

class Clock {
public:
    // The installed clock (a SystemClock until something else is installed). The
    // returned pointer keeps the clock alive even if another one is installed meanwhile.
    static std::shared_ptr<IClock> Current();

    // Installs a clock; an empty pointer puts the system clock back. Returns the clock
    // that was installed before. Installs happen on the main thread; reads may come
    // from any thread.
    static std::shared_ptr<IClock> Install(std::shared_ptr<IClock> clock);

    // Shortcuts for the common reads.
    static int64_t UtcNowTicks() { return Current()->UtcNowTicks(); }
    static double MonotonicSeconds() { return Current()->MonotonicSeconds(); }
    static int64_t LocalUtcOffsetTicks(int64_t utcTicks) { return Current()->LocalUtcOffsetTicks(utcTicks); }
};

// Installs a clock for the lifetime of the object and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<IClock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<IClock> previous;
};

} // namespace Engine
