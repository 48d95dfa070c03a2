// The operator and factory implementations behind engine/rx/Observable.h.
#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/internal/ObserverList.h"
#include "engine/types/Exceptions.h"

#include <optional>

namespace Engine::detail::rx {

// --- plumbing ---

// Sink of a one-source operator: ends are passed through unless the operator says otherwise.
template <class TIn, class TOut>
class UnarySink : public Sink<TOut>, public IObserver<TIn> {
public:
    using Sink<TOut>::Sink;
    // ForwardError and ForwardCompleted dispose the sink before they notify, so the source is
    // already released when the subscriber hears of the end.
    void OnError(std::exception_ptr error) override { this->ForwardError(error); }
    void OnCompleted() override { this->ForwardCompleted(); }
};

// An operator over one source: each subscription gets a SinkT(observer, param).
template <class TIn, class TOut, class SinkT, class Param>
class UnaryOperator final : public IObservable<TOut> {
public:
    // The same param goes to every sink. Where and Select pass a shared_ptr, so all subscriptions
    // share one callable and its state; Skip and Take pass a count, so each subscription counts
    // down on its own.
    UnaryOperator(ObservablePtr<TIn> source, Param param) : source_(std::move(source)), param_(std::move(param)) {}

    using IObservable<TOut>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<TOut>> observer) override
    {
        auto sink = std::make_shared<SinkT>(std::move(observer), param_);
        // The source may send values, or even end, inside this Subscribe call. If the sink has
        // ended by then, as with Take(1) over Return, SetUpstream disposes the returned
        // subscription at once instead of storing it.
        sink->SetUpstream(source_->Subscribe(std::shared_ptr<IObserver<TIn>>(sink)));
        return sink;
    }

private:
    ObservablePtr<TIn> source_;
    Param param_;
};

// Only Param is deduced; callers name the other three. SinkT needs a constructor taking the
// downstream observer and a Param, which is why sinks without a setting still accept a NoPayload.
template <class TIn, class TOut, class SinkT, class Param>
ObservablePtr<TOut> MakeUnary(ObservablePtr<TIn> source, Param param)
{
    return std::make_shared<UnaryOperator<TIn, TOut, SinkT, Param>>(std::move(source), std::move(param));
}

// --- operators ---

template <class T, class P>
class WhereSink final : public UnarySink<T, T> {
public:
    WhereSink(std::shared_ptr<IObserver<T>> downstream, std::shared_ptr<P> predicate)
        : UnarySink<T, T>(std::move(downstream)), predicate_(std::move(predicate))
    {
    }
    void OnNext(const T& value) override
    {
        bool pass = false;
        try {
            // Only the predicate runs inside the try. Its exception ends this subscription with
            // OnError and releases the source.
            pass = static_cast<bool>((*predicate_)(value));
        } catch (...) {
            this->ForwardError(std::current_exception());
            return;
        }
        // Forwarded outside the try, so an exception thrown by the subscriber goes back to the
        // source's caller and is not mistaken for a predicate error.
        if (pass) this->ForwardNext(value);
    }

private:
    std::shared_ptr<P> predicate_;
};

template <class T, class R, class F>
class SelectSink final : public UnarySink<T, R> {
public:
    SelectSink(std::shared_ptr<IObserver<R>> downstream, std::shared_ptr<F> selector)
        : UnarySink<T, R>(std::move(downstream)), selector_(std::move(selector))
    {
    }
    void OnNext(const T& value) override
    {
        // The optional lets the result be built inside the try and forwarded outside it, without
        // asking R for a default constructor.
        std::optional<R> result;
        try {
            result.emplace((*selector_)(value));
        } catch (...) {
            this->ForwardError(std::current_exception());
            return;
        }
        this->ForwardNext(*result);
    }

private:
    std::shared_ptr<F> selector_;
};

template <class T>
class SkipSink final : public UnarySink<T, T> {
public:
    SkipSink(std::shared_ptr<IObserver<T>> downstream, std::int64_t count)
        : UnarySink<T, T>(std::move(downstream)), remaining_(count)
    {
    }
    void OnNext(const T& value) override
    {
        // With a count of 2 the first two values take remaining_ from 2 to 1 to 0 and are
        // swallowed; the third finds 0 and passes, as do those after it.
        if (remaining_ > 0) {
            --remaining_;
            return;
        }
        this->ForwardNext(value);
    }

private:
    std::int64_t remaining_;
};

template <class T>
class TakeSink final : public UnarySink<T, T> {
public:
    TakeSink(std::shared_ptr<IObserver<T>> downstream, std::int64_t count)
        : UnarySink<T, T>(std::move(downstream)), remaining_(count)
    {
    }
    void OnNext(const T& value) override
    {
        // Stops values that arrive while the last one is still being forwarded, when remaining_ is
        // 0 but the completion has not been sent.
        if (remaining_ <= 0) return;
        // Counted before forwarding, because the subscriber may make the source send again from
        // inside OnNext. With a count of 2, a nested value takes remaining_ from 1 to 0 and
        // completes; the outer call then sees 0 as well, but its ForwardCompleted finds the sink
        // disposed and does nothing.
        --remaining_;
        this->ForwardNext(value);
        // Completes together with the last value instead of waiting for one more, so the source is
        // released as early as possible.
        if (remaining_ == 0) this->ForwardCompleted();
    }

private:
    std::int64_t remaining_;
};

template <class T>
class FirstSink final : public UnarySink<T, T> {
public:
    FirstSink(std::shared_ptr<IObserver<T>> downstream, NoPayload) : UnarySink<T, T>(std::move(downstream)) {}
    void OnNext(const T& value) override
    {
        this->ForwardNext(value);
        // Ends the sink, so a completion the source sends afterwards reaches OnCompleted below
        // without effect.
        this->ForwardCompleted();
    }
    void OnCompleted() override
    {
        // Becomes an error only when no value came first: after a value the sink is disposed and
        // ForwardError returns at once.
        this->ForwardError(std::make_exception_ptr(InvalidOperationException("Sequence contains no elements.")));
    }
};

template <class T>
class DistinctSink final : public UnarySink<T, T> {
public:
    DistinctSink(std::shared_ptr<IObserver<T>> downstream, NoPayload) : UnarySink<T, T>(std::move(downstream)) {}
    void OnNext(const T& value) override
    {
        bool changed = true;
        try {
            // Compares with the previous value only, not with all earlier ones: 1, 1, 2, 1 gives
            // 1, 2, 1. The first value passes because last_ is empty. Both the comparison and the
            // copy may throw, so both are inside the try.
            changed = !last_.has_value() || !(*last_ == value);
            // Stored before forwarding, so a value sent from inside the subscriber's OnNext is
            // compared with this one and not with its predecessor.
            if (changed) last_ = value;
        } catch (...) {
            this->ForwardError(std::current_exception());
            return;
        }
        if (changed) this->ForwardNext(value);
    }

private:
    std::optional<T> last_;
};

// AsObservable: subscribes straight through.
template <class T>
class HiddenObservable final : public IObservable<T> {
public:
    explicit HiddenObservable(ObservablePtr<T> source) : source_(std::move(source)) {}
    using IObservable<T>::Subscribe;
    // No sink is put in between: the caller gets the source's own subscription. Only the object's
    // type differs, so a cast to the source's concrete type fails.
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override { return source_->Subscribe(std::move(observer)); }

private:
    ObservablePtr<T> source_;
};

// --- factories ---

template <class T>
class ReturnObservable final : public IObservable<T> {
public:
    explicit ReturnObservable(T value) : value_(std::move(value)) {}
    using IObservable<T>::Subscribe;
    // Runs to its end inside Subscribe, so nothing is left to cancel and the handle returned is
    // the empty one.
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        observer->OnNext(value_);
        observer->OnCompleted();
        return Disposable::Empty();
    }

private:
    T value_;
};

template <class T>
class EmptyObservable final : public IObservable<T> {
public:
    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        observer->OnCompleted();
        return Disposable::Empty();
    }
};

template <class T>
class NeverObservable final : public IObservable<T> {
public:
    using IObservable<T>::Subscribe;
    // Keeps no reference to the observer, so it is let go as soon as the caller's own references
    // are gone.
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>>) override { return Disposable::Empty(); }
};

template <class T>
class ThrowObservable final : public IObservable<T> {
public:
    explicit ThrowObservable(std::exception_ptr error) : error_(std::move(error)) {}
    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        // Each subscriber receives the same exception object, since an exception_ptr shares what
        // it points to.
        observer->OnError(error_);
        return Disposable::Empty();
    }

private:
    std::exception_ptr error_;
};

// The observer handed to a Create function.
template <class T>
class CreateSink final : public Sink<T>, public IObserver<T> {
public:
    using Sink<T>::Sink;
    // The Forward functions drop whatever comes after an end or a Dispose, so the Create function
    // may go on calling its observer without checking.
    void OnNext(const T& value) override { this->ForwardNext(value); }
    void OnError(std::exception_ptr error) override { this->ForwardError(error); }
    void OnCompleted() override { this->ForwardCompleted(); }
};

template <class T, class F>
class CreateObservable final : public IObservable<T> {
public:
    // The function is stored once and called again for each subscription, so state captured in it
    // is shared between subscribers.
    explicit CreateObservable(F subscribe) : subscribe_(std::move(subscribe)) {}
    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        auto sink = std::make_shared<CreateSink<T>>(std::move(observer));
        auto asObserver = std::shared_ptr<IObserver<T>>(sink);
        try {
            // A function returning nothing leaves the sink without an upstream; the sink then
            // lives as long as the returned handle or a copy of the observer does.
            if constexpr (std::is_void_v<std::invoke_result_t<F&, std::shared_ptr<IObserver<T>>>>) {
                subscribe_(asObserver);
            } else {
                // If the function already sent an end, SetUpstream disposes what it returned
                // straight away, so its clean-up still runs.
                sink->SetUpstream(DisposablePtr(subscribe_(asObserver)));
            }
        } catch (...) {
            // Turns an exception from the function into an error notice. One thrown after the sink
            // has ended is dropped, because ForwardError does nothing on a disposed sink.
            sink->OnError(std::current_exception());
        }
        return sink;
    }

private:
    F subscribe_;
};

template <class T>
class MergeSink final : public Sink<T>, public IObserver<T> {
public:
    // active_ starts at the full number of sources, not at those subscribed so far. With three
    // sources of which the first two complete inside Subscribe, it goes 3, 2, 1 and the merge
    // still waits for the third.
    MergeSink(std::shared_ptr<IObserver<T>> downstream, std::size_t sources)
        : Sink<T>(std::move(downstream)), active_(sources)
    {
    }
    void AddSource(DisposablePtr subscription)
    {
        // The source may have ended the merge with an error while it was being subscribed.
        // DisposeExtraSources has then already run, so this late subscription has to be disposed
        // here.
        if (this->IsDisposed()) {
            if (subscription) subscription->Dispose();
            return;
        }
        sources_.emplace_back().Set(std::move(subscription));
    }
    void OnNext(const T& value) override { this->ForwardNext(value); }
    // One failing source ends the whole merge: the others are disposed before the error is passed
    // on.
    void OnError(std::exception_ptr error) override { this->ForwardError(error); }
    void OnCompleted() override
    {
        // The test for zero comes first because active_ is unsigned and would wrap round if
        // decremented once more.
        if (active_ > 0 && --active_ == 0) this->ForwardCompleted();
    }
    // A dropped source counts as ended; when the last one was dropped there is no notice.
    void OnSourceDropped() override
    {
        // Shares the count with OnCompleted. Of two sources, one completing and the other then
        // being dropped goes 2, 1, 0 and ends silently; in the reverse order the last step is a
        // completion and is forwarded.
        if (active_ > 0 && --active_ == 0) Sink<T>::OnSourceDropped();
    }

protected:
    void DisposeExtraSources() override
    {
        std::vector<UpstreamRef> sources;
        // Emptied before anything is disposed, so code run by a Dispose cannot change the vector
        // this loop walks.
        sources.swap(sources_);
        for (auto& s : sources) s.Dispose();
    }

private:
    std::vector<UpstreamRef> sources_;
    std::size_t active_;
};

template <class T>
class MergeObservable final : public IObservable<T> {
public:
    explicit MergeObservable(std::vector<ObservablePtr<T>> sources) : sources_(std::move(sources)) {}
    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        // Without a source nothing would ever count active_ down, so the completion has to be sent
        // here.
        if (sources_.empty()) {
            observer->OnCompleted();
            return Disposable::Empty();
        }
        auto sink = std::make_shared<MergeSink<T>>(std::move(observer), sources_.size());
        for (const auto& source : sources_) {
            // An error from an earlier source has already ended the merge; the remaining sources
            // are not subscribed at all.
            if (sink->IsDisposed()) break;
            sink->AddSource(source->Subscribe(std::shared_ptr<IObserver<T>>(sink)));
        }
        return sink;
    }

private:
    std::vector<ObservablePtr<T>> sources_;
};

// Keeps the latest value of each side and sends a combined result for every new value once both
// sides have one. Each source gets its own Input, which knows its side at compile time and calls
// back into the shared sink.
template <class A, class B, class R, class F>
class CombineLatestSink final : public Sink<R> {
public:
    CombineLatestSink(std::shared_ptr<IObserver<R>> downstream, std::shared_ptr<F> combine)
        : Sink<R>(std::move(downstream)), combine_(std::move(combine))
    {
    }

    // One input; holds its sink alive for as long as the source holds the input.
    template <class V, int Side>
    class Input final : public IObserver<V>, public DropAware {
    public:
        explicit Input(std::shared_ptr<CombineLatestSink> sink) : sink_(std::move(sink)) {}
        void OnNext(const V& value) override { sink_->template Next<Side>(value); }
        void OnError(std::exception_ptr error) override { sink_->ForwardError(error); }
        void OnCompleted() override { sink_->template Completed<Side>(); }
        void OnSourceDropped() override { sink_->template Dropped<Side>(); }

    private:
        std::shared_ptr<CombineLatestSink> sink_;
    };

    // Takes the sink's own shared_ptr because the inputs must co-own it. The first source is
    // subscribed before the second, so if a sends 1 and 2 at once and b then sends 10, only (2,
    // 10) is combined.
    void Start(const ObservablePtr<A>& a, const ObservablePtr<B>& b, const std::shared_ptr<CombineLatestSink>& self)
    {
        auto left = a->Subscribe(std::make_shared<Input<A, 0>>(self));
        // The first source may already have ended everything, by failing or by completing without
        // a value; then b is never subscribed.
        if (this->IsDisposed()) {
            if (left) left->Dispose();
            return;
        }
        // Stored before b is subscribed, so that if b ends the sink during its Subscribe,
        // DisposeExtraSources finds this subscription and releases it.
        leftSub_.Set(std::move(left));
        auto right = b->Subscribe(std::make_shared<Input<B, 1>>(self));
        if (this->IsDisposed()) {
            if (right) right->Dispose();
            return;
        }
        rightSub_.Set(std::move(right));
    }

    template <int Side, class V>
    void Next(const V& value)
    {
        if constexpr (Side == 0)
            left_ = value;
        else
            right_ = value;
        // The value is kept even when the other side is still empty; it is used as soon as the
        // other side sends its first.
        if (!left_ || !right_) return;
        std::optional<R> result;
        try {
            result.emplace((*combine_)(*left_, *right_));
        } catch (...) {
            this->ForwardError(std::current_exception());
            return;
        }
        this->ForwardNext(*result);
    }

    template <int Side>
    void Completed()
    {
        // A side that completes without a value can never form a pair, so the result ends at once.
        // Otherwise its last value stays in use: if A sent 1 and completed, a later 10 from B
        // still gives (1, 10), and B's completion then ends the stream.
        bool hasValue = Side == 0 ? left_.has_value() : right_.has_value();
        (Side == 0 ? leftDone_ : rightDone_) = true;
        if (!hasValue || (leftDone_ && rightDone_)) this->ForwardCompleted();
    }

    // With both sources gone (dropped or completed, one of them dropped) nothing can
    // come any more: end without a notice.
    template <int Side>
    void Dropped()
    {
        (Side == 0 ? leftDropped_ : rightDropped_) = true;
        if ((leftDone_ || leftDropped_) && (rightDone_ || rightDropped_)) this->OnSourceDropped();
    }

protected:
    void DisposeExtraSources() override
    {
        // Both inputs are released through these two references; the base class's single upstream
        // is not used by this sink.
        leftSub_.Dispose();
        rightSub_.Dispose();
    }

private:
    std::shared_ptr<F> combine_;
    std::optional<A> left_;
    std::optional<B> right_;
    UpstreamRef leftSub_, rightSub_;
    bool leftDone_ = false, rightDone_ = false;
    bool leftDropped_ = false, rightDropped_ = false;
};

template <class A, class B, class R, class F>
class CombineLatestObservable final : public IObservable<R> {
public:
    CombineLatestObservable(ObservablePtr<A> a, ObservablePtr<B> b, F combine)
        : a_(std::move(a)), b_(std::move(b)), combine_(std::make_shared<F>(std::move(combine)))
    {
    }
    using IObservable<R>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<R>> observer) override
    {
        auto sink = std::make_shared<CombineLatestSink<A, B, R, F>>(std::move(observer), combine_);
        // Separate from the constructor, because a shared_ptr to the sink exists only once
        // make_shared has returned.
        sink->Start(a_, b_, sink);
        return sink;
    }

private:
    ObservablePtr<A> a_;
    ObservablePtr<B> b_;
    std::shared_ptr<F> combine_;
};

// ToReadOnlyReactiveProperty over a stream: the latest value, distinct until changed.
template <class T>
class StreamProperty final : public IReadOnlyReactiveProperty<T> {
public:
    StreamProperty() = default;
    ~StreamProperty() override
    {
        // The input holds a plain pointer to this property, so the subscription must not outlive
        // it. It is null if Connect never stored one.
        if (sourceSubscription_) sourceSubscription_->Dispose();
    }

    // The input does not own the property, so the source does not keep it alive; its holders do.
    // Values sent during Subscribe already go into Set.
    void Connect(const ObservablePtr<T>& source) { sourceSubscription_ = source->Subscribe(std::make_shared<Input>(this)); }

    const T& Value() const override
    {
        // The reference is to the stored value, whose content the next Set replaces; copy it to
        // keep it.
        if (value_) return *value_;
        if constexpr (std::is_default_constructible_v<T>) {
            // One fallback per T, shared by all properties. An int property without a value reads
            // 0, and only HasValue tells that apart from a real 0.
            static const T fallback{};
            return fallback;
        } else {
            throw InvalidOperationException("The property has no value yet.");
        }
    }
    bool HasValue() const override { return value_.has_value(); }

    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        // A late subscriber gets the last value, if there was one, and then the stored end,
        // without joining the list.
        if (stopped_) {
            if (value_) observer->OnNext(*value_);
            if (error_)
                observer->OnError(error_);
            else
                observer->OnCompleted();
            return Disposable::Empty();
        }
        // Added before the current value is sent, so a change made from inside that OnNext already
        // finds the new observer listed.
        auto slot = observers_.Add(observer);
        if (value_) {
            // A copy, because the observer may cause a Set that overwrites value_ while it still
            // reads its argument.
            T current = *value_;
            try {
                observer->OnNext(current);
            } catch (...) {
                // The exception keeps the caller from ever getting the handle, so the slot has to
                // be released here.
                slot->Dispose();
                throw;
            }
        }
        return slot;
    }

private:
    class Input final : public IObserver<T> {
    public:
        explicit Input(StreamProperty* owner) : owner_(owner) {}
        void OnNext(const T& value) override { owner_->Set(value); }
        void OnError(std::exception_ptr error) override { owner_->Stop(error); }
        void OnCompleted() override { owner_->Stop(nullptr); }

    private:
        StreamProperty* owner_;
    };

    void Set(const T& value)
    {
        // Types with == skip repeats, so 1, 1, 2 notifies twice; types without it notify on every
        // value.
        if constexpr (std::equality_comparable<T>)
            if (value_ && *value_ == value) return;
        value_ = value;
        // All observers of this round see the same value, even if one of them triggers a nested
        // Set.
        T current = value;
        observers_.ForEach([&](auto& slot) { slot.Observer().OnNext(current); });
    }
    void Stop(std::exception_ptr error)
    {
        if (stopped_) return;
        // The end is recorded before anyone is told, so an observer that subscribes again from its
        // end handler takes the ended branch in Subscribe. A null error_ means a normal
        // completion.
        stopped_ = true;
        error_ = error;
        auto taken = observers_.TakeAll();
        observers_.Finish(taken, [&](IObserver<T>& o) {
            if (error_)
                o.OnError(error_);
            else
                o.OnCompleted();
        });
    }

    std::optional<T> value_;
    ObserverList<T> observers_;
    DisposablePtr sourceSubscription_;
    std::exception_ptr error_;
    bool stopped_ = false;
};

} // namespace Engine::detail::rx

namespace Engine {

// --- IObservable members ---

template <class T>
template <class P>
    requires std::predicate<P&, const T&>
ObservablePtr<T> IObservable<T>::Where(P predicate)
{
    using Sink = detail::rx::WhereSink<T, P>;
    return detail::rx::MakeUnary<T, T, Sink>(SelfPtr(), std::make_shared<P>(std::move(predicate)));
}

template <class T>
template <class F>
    requires std::invocable<F&, const T&>
ObservablePtr<std::decay_t<std::invoke_result_t<F&, const T&>>> IObservable<T>::Select(F selector)
{
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    static_assert(!std::is_void_v<R>, "Select needs a selector that returns a value");
    using Sink = detail::rx::SelectSink<T, R, F>;
    // R is decayed, so a selector returning const std::string& gives a stream of std::string
    // copies, not references.
    return detail::rx::MakeUnary<T, R, Sink>(SelfPtr(), std::make_shared<F>(std::move(selector)));
}

template <class T>
ObservablePtr<T> IObservable<T>::Skip(std::int64_t count)
{
    // Nothing to skip, so no counting sink is needed; the result is still a wrapper and not the
    // source itself.
    if (count <= 0) return AsObservable();
    return detail::rx::MakeUnary<T, T, detail::rx::SkipSink<T>>(SelfPtr(), count);
}

template <class T>
ObservablePtr<T> IObservable<T>::Take(std::int64_t count)
{
    // Completes without subscribing to the source. TakeSink could not do this, since it checks for
    // the end only after forwarding a value.
    if (count <= 0) return Observable::Empty<T>();
    return detail::rx::MakeUnary<T, T, detail::rx::TakeSink<T>>(SelfPtr(), count);
}

template <class T>
ObservablePtr<T> IObservable<T>::First()
{
    return detail::rx::MakeUnary<T, T, detail::rx::FirstSink<T>>(SelfPtr(), detail::rx::NoPayload{});
}

template <class T>
ObservablePtr<T> IObservable<T>::DistinctUntilChanged()
    requires std::equality_comparable<T>
{
    return detail::rx::MakeUnary<T, T, detail::rx::DistinctSink<T>>(SelfPtr(), detail::rx::NoPayload{});
}

template <class T>
ObservablePtr<T> IObservable<T>::AsObservable()
{
    return std::make_shared<detail::rx::HiddenObservable<T>>(SelfPtr());
}

template <class T>
ObservablePtr<Unit> IObservable<T>::AsUnitObservable()
{
    return Select([](const T&) { return Unit::Default; });
}

template <class T>
std::shared_ptr<IReadOnlyReactiveProperty<T>> IObservable<T>::ToReadOnlyReactiveProperty()
{
    auto property = std::make_shared<detail::rx::StreamProperty<T>>();
    // Subscribes now, not at the property's first subscriber, so Value follows the source from
    // here on.
    property->Connect(SelfPtr());
    return property;
}

// --- Observable factories ---

template <class T>
ObservablePtr<std::decay_t<T>> Observable::Return(T value)
{
    return std::make_shared<detail::rx::ReturnObservable<std::decay_t<T>>>(std::move(value));
}

template <class T>
ObservablePtr<T> Observable::Empty()
{
    return std::make_shared<detail::rx::EmptyObservable<T>>();
}

template <class T>
ObservablePtr<T> Observable::Never()
{
    return std::make_shared<detail::rx::NeverObservable<T>>();
}

template <class T>
ObservablePtr<T> Observable::Throw(std::exception_ptr error)
{
    return std::make_shared<detail::rx::ThrowObservable<T>>(std::move(error));
}

template <class T, class F>
ObservablePtr<T> Observable::Create(F subscribe)
{
    static_assert(std::is_invocable_v<F&, std::shared_ptr<IObserver<T>>>,
                  "Create needs fn(std::shared_ptr<IObserver<T>>) returning a disposable or nothing");
    return std::make_shared<detail::rx::CreateObservable<T, F>>(std::move(subscribe));
}

template <class First, class... Rest>
ObservablePtr<detail::rx::ElementOfPtr<First>> Observable::Merge(const First& first, const Rest&... rest)
{
    using T = detail::rx::ElementOfPtr<First>;
    // The first argument fixes T; the others must convert to ObservablePtr<T>. Their order is the
    // order of subscription.
    std::vector<ObservablePtr<T>> sources;
    sources.reserve(1 + sizeof...(Rest));
    sources.push_back(ObservablePtr<T>(first));
    (sources.push_back(ObservablePtr<T>(rest)), ...);
    return Merge<T>(std::move(sources));
}

template <class T>
ObservablePtr<T> Observable::Merge(std::vector<ObservablePtr<T>> sources)
{
    return std::make_shared<detail::rx::MergeObservable<T>>(std::move(sources));
}

template <class A, class B, class F>
auto Observable::CombineLatest(const A& a, const B& b, F combine)
    -> ObservablePtr<std::decay_t<
        std::invoke_result_t<F&, const detail::rx::ElementOfPtr<A>&, const detail::rx::ElementOfPtr<B>&>>>
{
    using TA = detail::rx::ElementOfPtr<A>;
    using TB = detail::rx::ElementOfPtr<B>;
    using R = std::decay_t<std::invoke_result_t<F&, const TA&, const TB&>>;
    return std::make_shared<detail::rx::CombineLatestObservable<TA, TB, R, F>>(ObservablePtr<TA>(a), ObservablePtr<TB>(b),
                                                                               std::move(combine));
}

} // namespace Engine
