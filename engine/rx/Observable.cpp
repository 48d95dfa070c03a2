// Per-frame streams and timers, fed by systems in the frame loop.
#include "engine/rx/Observable.h"

#include "engine/core/BlockPool.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"
#include "engine/rx/internal/ObserverList.h"

#include <cmath>
#include <limits>

namespace Engine {

namespace detail::rx {

void LogUnhandledError(std::exception_ptr error)
{
    if (error) Debug::LogException(error);
}

namespace {

// Ticks of one subscription. `due` and `period` are in seconds of the timer's clock;
// a negative period marks a one-shot timer.
struct Ticks {
    std::int64_t count = 0;
    double due = 0;
    double period = -1;
    bool unscaled = false;
};

using FrameList = ObserverList<std::int64_t, Ticks>;

// A timer counts as due this close to its time, so float frame steps that add up to
// the interval (30 x 1/60 s for 0.5 s) fire on that frame, not one later.
constexpr double kDueTolerance = 1e-5;

// System orders: after the components of each phase.
constexpr int kUpdateOrder = 0;
constexpr int kLateUpdateOrder = 0;
constexpr int kFixedUpdateOrder = 0;
// Clocks advance before anything else of the frame, so a subscription made anywhere in
// a frame counts from that frame's time.
constexpr int kClockOrder = -100000;

struct FrameState {
    FrameList update, lateUpdate, fixedUpdate, timers;
    double scaledClock = 0;
    double unscaledClock = 0;
    bool hooked = false;
};

FrameState& State()
{
    static FrameState* state = new FrameState();
    return *state;
}

// Delivers one tick; a handler that throws is logged and its subscription ends.
void Tick(FrameList::Slot& slot)
{
    try {
        slot.Observer().OnNext(slot.payload.count++);
    } catch (...) {
        Debug::LogException(std::current_exception());
        slot.Dispose();
    }
}

void TickTimers()
{
    auto& st = State();
    st.timers.ForEach([&st](FrameList::Slot& slot) {
        Ticks& t = slot.payload;
        const double now = t.unscaled ? st.unscaledClock : st.scaledClock;
        if (now + kDueTolerance < t.due) return;
        if (t.period < 0) {
            Tick(slot);
            if (slot.IsDisposed()) return;
            // Keeps the observer alive for the notice after the slot lets it go.
            IObserver<std::int64_t>& observer = slot.Observer();
            slot.Dispose();
            try {
                observer.OnCompleted();
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
            return;
        }
        if (t.period > 0) {
            // Next multiple of the period after now: late ticks are skipped, never bunched.
            const double behind = now + kDueTolerance - t.due;
            t.due += (std::floor(behind / t.period) + 1.0) * t.period;
        }
        Tick(slot);
    });
}

void Hook()
{
    auto& st = State();
    if (st.hooked) return;
    st.hooked = true;
    Runtime::AddSystem(FramePhase::Initialization, kClockOrder, "Rx.Clock", [] {
        auto& s = State();
        s.scaledClock += Time::DeltaTime();
        s.unscaledClock += Time::UnscaledDeltaTime();
    });
    Runtime::AddSystem(FramePhase::FixedUpdate, kFixedUpdateOrder, "Rx.EveryFixedUpdate",
                       [] { State().fixedUpdate.ForEach(Tick); });
    Runtime::AddSystem(FramePhase::Update, kUpdateOrder, "Rx.EveryUpdate", [] {
        State().update.ForEach(Tick);
        TickTimers();
    });
    Runtime::AddSystem(FramePhase::LateUpdate, kLateUpdateOrder, "Rx.EveryLateUpdate",
                       [] { State().lateUpdate.ForEach(Tick); });
    Runtime::ShuttingDown().Connect([] {
        auto& s = State();
        s.update.Clear();
        s.lateUpdate.Clear();
        s.fixedUpdate.Clear();
        s.timers.Clear();
        s.scaledClock = 0;
        s.unscaledClock = 0;
    });
}

enum class FrameKind { Update, LateUpdate, FixedUpdate };

class FrameObservable final : public IObservable<std::int64_t> {
public:
    explicit FrameObservable(FrameKind kind) : kind_(kind) {}
    using IObservable<std::int64_t>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<std::int64_t>> observer) override
    {
        Hook();
        auto& st = State();
        FrameList& list = kind_ == FrameKind::Update       ? st.update
                          : kind_ == FrameKind::LateUpdate ? st.lateUpdate
                                                           : st.fixedUpdate;
        return list.Add(std::move(observer));
    }

private:
    FrameKind kind_;
};

class TimerObservable final : public IObservable<std::int64_t> {
public:
    TimerObservable(double dueIn, double period, bool unscaled) : dueIn_(dueIn), period_(period), unscaled_(unscaled) {}
    using IObservable<std::int64_t>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<std::int64_t>> observer) override
    {
        Hook();
        auto& st = State();
        Ticks ticks;
        ticks.due = (unscaled_ ? st.unscaledClock : st.scaledClock) + std::max(dueIn_, 0.0);
        ticks.period = period_;
        ticks.unscaled = unscaled_;
        return st.timers.Add(std::move(observer), ticks);
    }

private:
    double dueIn_, period_;
    bool unscaled_;
};

} // namespace
} // namespace detail::rx

using namespace detail::rx;

ObservablePtr<std::int64_t> Observable::EveryUpdate()
{
    static const ObservablePtr<std::int64_t> stream = std::make_shared<FrameObservable>(FrameKind::Update);
    return stream;
}

ObservablePtr<std::int64_t> Observable::EveryLateUpdate()
{
    static const ObservablePtr<std::int64_t> stream = std::make_shared<FrameObservable>(FrameKind::LateUpdate);
    return stream;
}

ObservablePtr<std::int64_t> Observable::EveryFixedUpdate()
{
    static const ObservablePtr<std::int64_t> stream = std::make_shared<FrameObservable>(FrameKind::FixedUpdate);
    return stream;
}

// Timers are made per call in play (a cast's lifetime, a delayed step), so their blocks
// come from the pool; a timer holds only its settings, the schedule lives in each
// subscription, so a block that served a gone timer carries nothing into the next.
ObservablePtr<std::int64_t> Observable::Timer(double seconds, bool unscaled)
{
    return std::allocate_shared<TimerObservable>(BlockPoolAllocator<TimerObservable>{}, seconds, -1.0, unscaled);
}

ObservablePtr<std::int64_t> Observable::Interval(double seconds, bool unscaled)
{
    const double period = std::max(seconds, 0.0);
    return std::allocate_shared<TimerObservable>(BlockPoolAllocator<TimerObservable>{}, period, period, unscaled);
}

} // namespace Engine
