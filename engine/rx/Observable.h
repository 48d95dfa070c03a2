// Push streams: observables, subscribing with callables, and the stream operators.
//
// Contract (every stream of the engine keeps it):
//  - Delivery is synchronous, on the caller's stack, to subscribers in the order they
//    subscribed. A subscriber added during a delivery is not called by that delivery;
//    one disposed during a delivery is not called after its disposal. A handler may
//    publish again from inside a delivery: the nested delivery runs to the end first.
//  - A stream ends with at most one OnError or OnCompleted, which also ends the
//    subscription (its sources are released). A source that goes away without an end
//    notice (a subject destroyed or disposed) ends its subscriptions silently, and the
//    operator chains on it let go of their subscribers.
//  - Subscribe returns the subscription's disposable. Dropping it does not
//    unsubscribe; Dispose does (or bind it with AddTo).
//  - An exception thrown by a subscriber's handler goes up to whoever published. An
//    exception thrown by an operator's function (Where's predicate, Select's selector)
//    becomes that stream's OnError. A stream error that reaches a subscriber without
//    an error handler is logged.
//  - Main thread only: nothing here locks.
//
// Observables are held by std::shared_ptr. The operators are members, so they chain:
//   subject->Where(isHero)->Select(toId)->DistinctUntilChanged()->Subscribe(show);
//
// A class that implements IObservable<T> overrides Subscribe(observer) and adds
// `using IObservable<T>::Subscribe;` so the callable forms stay visible on it.
#pragma once

#include "engine/rx/Disposables.h"
#include "engine/rx/Observer.h"
#include "engine/rx/Unit.h"
#include "engine/rx/internal/Observers.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <class T>
class IObservable;
template <class T>
class IReadOnlyReactiveProperty;

template <class T>
using ObservablePtr = std::shared_ptr<IObservable<T>>;

namespace detail::rx {
template <class T>
T ElementOf(const IObservable<T>*);
// The value type of a pointer to any observable (a subject, a property, a view).
template <class P>
using ElementOfPtr = decltype(ElementOf(std::declval<typename P::element_type*>()));
} // namespace detail::rx

template <class T>
class IObservable : public std::enable_shared_from_this<IObservable<T>> {
public:
    using ValueType = T;

    virtual ~IObservable() = default;

    virtual DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) = 0;

    // onNext takes the value, or nothing (for "it happened" streams).
    template <class FNext>
        requires detail::rx::NextHandler<FNext, T>
    DisposablePtr Subscribe(FNext onNext)
    {
        return Subscribe(detail::rx::MakeObserver<detail::rx::CallbackObserver<T, FNext, detail::rx::LogError, detail::rx::NoOp>>(
            std::move(onNext), detail::rx::LogError{}, detail::rx::NoOp{}));
    }
    template <class FNext, class FError>
        requires detail::rx::NextHandler<FNext, T> && detail::rx::ErrorHandler<FError>
    DisposablePtr Subscribe(FNext onNext, FError onError)
    {
        return Subscribe(detail::rx::MakeObserver<detail::rx::CallbackObserver<T, FNext, FError, detail::rx::NoOp>>(
            std::move(onNext), std::move(onError), detail::rx::NoOp{}));
    }
    // Values and completion, errors logged.
    template <class FNext, class FDone>
        requires detail::rx::NextHandler<FNext, T> && detail::rx::CompletedHandler<FDone>
    DisposablePtr Subscribe(FNext onNext, FDone onCompleted)
    {
        return Subscribe(detail::rx::MakeObserver<detail::rx::CallbackObserver<T, FNext, detail::rx::LogError, FDone>>(
            std::move(onNext), detail::rx::LogError{}, std::move(onCompleted)));
    }
    template <class FNext, class FError, class FDone>
        requires detail::rx::NextHandler<FNext, T> && detail::rx::ErrorHandler<FError> &&
                 std::invocable<FDone&>
    DisposablePtr Subscribe(FNext onNext, FError onError, FDone onCompleted)
    {
        return Subscribe(detail::rx::MakeObserver<detail::rx::CallbackObserver<T, FNext, FError, FDone>>(
            std::move(onNext), std::move(onError), std::move(onCompleted)));
    }

    // --- operators ---
    // The operators keep their source alive. On an observable that is not owned by a
    // std::shared_ptr (a subject held by value) they refer to it without owning it, so
    // it must outlive the streams made from it.

    // Values for which the predicate holds.
    template <class P>
        requires std::predicate<P&, const T&>
    ObservablePtr<T> Where(P predicate);
    // Each value mapped through the selector.
    template <class F>
        requires std::invocable<F&, const T&>
    ObservablePtr<std::decay_t<std::invoke_result_t<F&, const T&>>> Select(F selector);
    // All but the first `count` values.
    ObservablePtr<T> Skip(std::int64_t count);
    // The first `count` values, then completion (at once for 0).
    ObservablePtr<T> Take(std::int64_t count);
    // The first value, then completion; an error (InvalidOperationException) when the
    // source completes without a value.
    ObservablePtr<T> First();
    // Values that differ from the one before (by ==).
    ObservablePtr<T> DistinctUntilChanged()
        requires std::equality_comparable<T>;
    // The same stream behind an observable that cannot be cast back to its source.
    ObservablePtr<T> AsObservable();
    // Each value as Unit.
    ObservablePtr<Unit> AsUnitObservable();
    // A property that holds the latest value of this stream (subscribed from now on,
    // for as long as the property lives); equal values publish nothing.
    std::shared_ptr<IReadOnlyReactiveProperty<T>> ToReadOnlyReactiveProperty();

protected:
    IObservable() = default;
    IObservable(const IObservable&) : std::enable_shared_from_this<IObservable<T>>() {}
    IObservable& operator=(const IObservable&) { return *this; }

    // This observable as a pointer: owning when it is held by a std::shared_ptr.
    ObservablePtr<T> SelfPtr()
    {
        if (auto self = this->weak_from_this().lock()) return self;
        return ObservablePtr<T>(ObservablePtr<T>(), this);
    }
};

// A value with change notices: subscribing delivers the current value first.
template <class T>
class IReadOnlyReactiveProperty : public IObservable<T> {
public:
    virtual const T& Value() const = 0;
    // False only for a property made from a stream that has not produced a value yet.
    virtual bool HasValue() const { return true; }
};

// Stream factories. Per-frame streams and timers are fed by the frame loop:
//  - EveryUpdate ticks in the Update phase after the components' Update,
//    EveryLateUpdate in LateUpdate after the components, EveryFixedUpdate once per
//    fixed step after the components' FixedUpdate. Each subscription counts its own
//    ticks from 0. A subscription made before the phase's pass of a frame is ticked
//    by that pass.
//  - Timer and Interval run on scaled game time (paused at time scale 0, slowed by
//    slow motion) unless `unscaled` is set, in which case they follow real frame time.
//    Time counts from the frame in which the subscription was made. They are checked
//    once a frame in the Update pass, after EveryUpdate: a Timer delivers 0 then
//    completes; an Interval delivers 0, 1, 2, ... one interval apart, the first one
//    interval after subscribing, at most once a frame (when frames are longer than the
//    interval the late ticks are skipped, the schedule does not drift). A zero or
//    negative interval ticks every frame.
//  - A subscription disposed before its time never delivers. Runtime::Shutdown drops
//    every pending per-frame subscription and timer without notice.
//  - A handler of these streams that throws is logged and its subscription ends.
class Observable {
public:
    static ObservablePtr<std::int64_t> EveryUpdate();
    static ObservablePtr<std::int64_t> EveryLateUpdate();
    static ObservablePtr<std::int64_t> EveryFixedUpdate();
    static ObservablePtr<std::int64_t> Timer(double seconds, bool unscaled = false);
    static ObservablePtr<std::int64_t> Interval(double seconds, bool unscaled = false);

    // The value, then completion, on subscribe.
    template <class T>
    static ObservablePtr<std::decay_t<T>> Return(T value);
    // Completion on subscribe.
    template <class T>
    static ObservablePtr<T> Empty();
    // Nothing, ever.
    template <class T>
    static ObservablePtr<T> Never();
    // The error on subscribe.
    template <class T>
    static ObservablePtr<T> Throw(std::exception_ptr error);
    // A stream from a subscribe function: fn(observer) starts the work and returns what
    // stops it (a DisposablePtr, or nothing). The observer passed in keeps the stream
    // contract: after an end notice, or after the subscription is disposed, it ignores
    // calls, and an end notice releases what fn returned.
    template <class T, class F>
    static ObservablePtr<T> Create(F subscribe);

    // Values of every source as they come; completes when all sources completed, fails
    // on the first error.
    template <class First, class... Rest>
    static ObservablePtr<detail::rx::ElementOfPtr<First>> Merge(const First& first, const Rest&... rest);
    template <class T>
    static ObservablePtr<T> Merge(std::vector<ObservablePtr<T>> sources);

    // fn(latestA, latestB) whenever either source delivers, once both have delivered.
    // Completes when both completed (or when one completed without ever delivering).
    template <class A, class B, class F>
    static auto CombineLatest(const A& a, const B& b, F combine)
        -> ObservablePtr<std::decay_t<std::invoke_result_t<F&, const detail::rx::ElementOfPtr<A>&,
                                                            const detail::rx::ElementOfPtr<B>&>>>;
};

} // namespace Engine

#include "engine/rx/internal/Operators.h"
