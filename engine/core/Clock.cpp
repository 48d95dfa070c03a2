// Clock: the system clock, the fake clock and the process-wide installed clock.
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace Engine {

namespace {

// One tick is 100 ns, so ten million of them make a second.
constexpr int64_t TicksPerSecond = 10'000'000LL;
// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

// Taken at static initialisation, so "since process start" means since the engine
// library was loaded, which for our executables is the same thing.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

// A function-local static is built on first use, so a caller running during static initialisation
// still finds a SystemClock. The slot does not hold null, since Install replaces an empty pointer,
// and Clock's shortcuts dereference it unchecked.
std::atomic<std::shared_ptr<IClock>>& InstalledClock()
{
    static std::atomic<std::shared_ptr<IClock>> installed{std::make_shared<SystemClock>()};
    return installed;
}

} // namespace

// ---- SystemClock ----

int64_t SystemClock::UtcNowTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, TicksPerSecond>>;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return UnixEpochTicks + std::chrono::duration_cast<Ticks>(sinceEpoch).count();
}

double SystemClock::MonotonicSeconds()
{
    // steady_clock is unaffected when the machine's wall clock is set.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

int64_t SystemClock::LocalUtcOffsetTicks(int64_t utcTicks)
{
    // Floor division so instants before 1970 map to the second that contains them.
    int64_t unixTicks = utcTicks - UnixEpochTicks;
    int64_t seconds = unixTicks / TicksPerSecond;
    // Division truncates toward zero: -1 tick gives 0 seconds with remainder -1, so one is taken
    // off to reach second -1.
    if (unixTicks % TicksPerSecond < 0)
        --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    // tm_gmtoff is in seconds east of UTC and already includes daylight saving.
    return static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

// ---- FakeClock ----

FakeClock::FakeClock(int64_t utcTicks_, double monotonicSeconds_)
    : utcTicks(utcTicks_), monotonicSeconds(monotonicSeconds_)
{
}

int64_t FakeClock::UtcNowTicks()
{
    return utcTicks.load();
}

double FakeClock::MonotonicSeconds()
{
    return monotonicSeconds.load();
}

int64_t FakeClock::LocalUtcOffsetTicks(int64_t utcTicks_)
{
    // The loaded pointer keeps the rule alive during the call, even if a setter replaces it
    // meanwhile.
    if (auto rule = offsetRule.load())
        return (*rule)(utcTicks_);
    return fixedOffsetTicks.load();
}

void FakeClock::SetUtcNowTicks(int64_t ticks)
{
    utcTicks.store(ticks);
}

void FakeClock::SetMonotonicSeconds(double seconds)
{
    monotonicSeconds.store(seconds);
}

void FakeClock::Advance(double seconds)
{
    // Advance(1.5) adds 15,000,000 ticks; Advance(-2) moves back the wall clock alone. The two
    // clocks change in separate steps, so another thread may see one moved before the other.
    utcTicks.fetch_add(static_cast<int64_t>(std::llround(seconds * static_cast<double>(TicksPerSecond))));
    if (seconds > 0.0)
        monotonicSeconds.store(monotonicSeconds.load() + seconds);
}

void FakeClock::SetLocalUtcOffsetTicks(int64_t offsetTicks)
{
    fixedOffsetTicks.store(offsetTicks);
}

void FakeClock::SetLocalUtcOffsetHours(double hours)
{
    // 5.5 hours are 19,800 seconds, or 198,000,000,000 ticks.
    SetLocalUtcOffsetTicks(static_cast<int64_t>(std::llround(hours * 3600.0 * static_cast<double>(TicksPerSecond))));
}

void FakeClock::SetLocalUtcOffsetFunction(std::function<int64_t(int64_t)> rule)
{
    // An empty function is stored as a null pointer, because calling an empty std::function
    // throws.
    if (rule)
        offsetRule.store(std::make_shared<const std::function<int64_t(int64_t)>>(std::move(rule)));
    else
        offsetRule.store(nullptr);
}

// ---- Clock ----

std::shared_ptr<IClock> Clock::Current()
{
    return InstalledClock().load(std::memory_order_acquire);
}

std::shared_ptr<IClock> Clock::Install(std::shared_ptr<IClock> clock)
{
    if (!clock)
        clock = std::make_shared<SystemClock>();
    // The exchange swaps and returns the old clock in one step.
    return InstalledClock().exchange(std::move(clock), std::memory_order_acq_rel);
}

// ---- ScopedClock ----

ScopedClock::ScopedClock(std::shared_ptr<IClock> clock) : previous(Clock::Install(std::move(clock)))
{
}

ScopedClock::~ScopedClock()
{
    // Restores what the constructor found, so nested scopes must end in reverse order.
    Clock::Install(std::move(previous));
}

} // namespace Engine
