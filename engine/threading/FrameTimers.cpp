/*
 * Counts down a process-wide timer list, one step per Tick. Tick moves canceled and due timers out
 * of the list under the mutex, then runs the due ones unlocked, so callbacks can call After and
 * Cancel. Between those steps a due timer is known only by its id in the firing list, which Cancel
 * and Clear can remove.
 */
#include "engine/threading/FrameTimers.h"

#include "engine/log/Debug.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Engine {
namespace {

// Frame deltas are sums of float-ish steps; sixty steps of 1/60 must reach one second.
constexpr double DueTolerance = 1e-9;

struct Timer {
    TimerId id = 0;
    double remaining = 0.0;
    bool unscaled = false;
    std::function<void()> callback;
    CancellationToken token;
};

struct TimersState {
    std::mutex mutex;
    std::vector<Timer> timers;  // registration order
    // Ids taken out by the running Tick and not yet run, so that a callback can still cancel
    // a timer that came due in the same frame.
    std::vector<TimerId> firing;
    TimerId nextId = 1;
};

TimersState& State()
{
    // Never destroyed: token sources may cancel their timers from static destructors.
    static TimersState* state = new TimersState();
    return *state;
}

} // namespace

void FrameTimers::Tick(double scaledDelta, double unscaledDelta)
{
    scaledDelta = std::max(0.0, scaledDelta);
    unscaledDelta = std::max(0.0, unscaledDelta);
    auto& state = State();

    std::vector<Timer> due;
    std::vector<Timer> dropped;
    {
        std::lock_guard lock(state.mutex);
        // Compacts in place, keeping order: with A, B, C and B due, A stays, C moves to slot 1 and
        // the tail is erased.
        auto keep = state.timers.begin();
        for (auto it = state.timers.begin(); it != state.timers.end(); ++it) {
            // Tested before the countdown, so a canceled token wins over a deadline reached in the
            // same frame.
            if (it->token.IsCancellationRequested()) {
                dropped.push_back(std::move(*it));
                continue;
            }
            it->remaining -= it->unscaled ? unscaledDelta : scaledDelta;
            // A zero delay comes due even when the delta is 0, as 0 is within the tolerance.
            if (it->remaining <= DueTolerance) {
                due.push_back(std::move(*it));
                continue;
            }
            // The test avoids a self-move, which could empty the callback.
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
        state.timers.erase(keep, state.timers.end());
    }
    // Dropped timers are destroyed here, unlocked: their captures may cancel other timers.
    dropped.clear();

    if (due.empty()) return;
    // What remains is now the overshoot: with a delta of 0.5, delays of 0.1 and 0.3 leave -0.4 and
    // -0.2, so the earlier deadline sorts first.
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.remaining < b.remaining; });
    {
        std::lock_guard lock(state.mutex);
        for (const auto& timer : due) state.firing.push_back(timer.id);
    }
    for (auto& timer : due) {
        {
            std::lock_guard lock(state.mutex);
            auto it = std::find(state.firing.begin(), state.firing.end(), timer.id);
            if (it == state.firing.end()) continue;  // canceled by an earlier callback
            state.firing.erase(it);
        }
        // Tested again because an earlier callback in this batch may have canceled the token.
        if (timer.token.IsCancellationRequested()) continue;
        try {
            timer.callback();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
        timer.callback = nullptr;
    }
}

TimerId FrameTimers::After(double seconds, bool unscaled, std::function<void()> callback, CancellationToken token)
{
    if (!callback || token.IsCancellationRequested()) return 0;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const TimerId id = state.nextId++;
    state.timers.push_back(Timer{id, std::max(0.0, seconds), unscaled, std::move(callback), std::move(token)});
    return id;
}

bool FrameTimers::Cancel(TimerId id)
{
    if (id == 0) return false;
    auto& state = State();
    // Declared outside the lock so its captures are destroyed after unlocking; their destructors
    // may cancel other timers.
    Timer removed;
    {
        std::lock_guard lock(state.mutex);
        auto it = std::find_if(state.timers.begin(), state.timers.end(), [id](const Timer& t) { return t.id == id; });
        if (it == state.timers.end()) {
            auto firing = std::find(state.firing.begin(), state.firing.end(), id);
            if (firing == state.firing.end()) return false;
            // The timer itself sits in Tick's local list; without its id there, Tick skips it.
            state.firing.erase(firing);
            return true;
        }
        removed = std::move(*it);
        state.timers.erase(it);
    }
    return true;
}

std::size_t FrameTimers::PendingCount()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Timers already taken out by a running Tick are not counted.
    return state.timers.size();
}

void FrameTimers::Clear()
{
    auto& state = State();
    std::vector<Timer> dropped;
    {
        std::lock_guard lock(state.mutex);
        dropped.swap(state.timers);
        // Makes a Tick in progress skip the rest of its batch. nextId keeps counting, so old ids
        // cannot match new timers.
        state.firing.clear();
    }
}

} // namespace Engine
