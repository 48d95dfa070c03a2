// Observers made from callables, and the sink that every operator builds on.
#pragma once

#include "engine/core/BlockPool.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observer.h"

#include <concepts>
#include <exception>
#include <memory>
#include <utility>

namespace Engine::detail::rx {

// Used when a subscriber gave no error handler: the error is logged, never lost.
void LogUnhandledError(std::exception_ptr error);

struct LogError {
    void operator()(std::exception_ptr error) const { LogUnhandledError(error); }
};
struct NoOp {
    void operator()() const {}
};

template <class F, class T>
concept NextHandler = std::invocable<F&, const T&> || std::invocable<F&>;
template <class F>
concept ErrorHandler = std::invocable<F&, std::exception_ptr>;
template <class F>
concept CompletedHandler = std::invocable<F&> && !ErrorHandler<F>;

template <class T, class F>
void InvokeNext(F& fn, const T& value)
{
    if constexpr (std::invocable<F&, const T&>)
        fn(value);
    else
        fn();
}

// An observer made for one subscription: subscriptions come and go in play (a cast, a
// delayed step), so the object and its count share a block from the pool.
template <class O, class... Args>
std::shared_ptr<O> MakeObserver(Args&&... args)
{
    return std::allocate_shared<O>(BlockPoolAllocator<O>{}, std::forward<Args>(args)...);
}

// A subscriber given as callables. After an error or completion it ignores everything.
template <class T, class FNext, class FError, class FDone>
class CallbackObserver final : public IObserver<T> {
public:
    CallbackObserver(FNext onNext, FError onError, FDone onCompleted)
        : onNext_(std::move(onNext)), onError_(std::move(onError)), onCompleted_(std::move(onCompleted))
    {
    }
    void OnNext(const T& value) override
    {
        if (!stopped_) InvokeNext(onNext_, value);
    }
    void OnError(std::exception_ptr error) override
    {
        if (stopped_) return;
        stopped_ = true;
        onError_(error);
    }
    void OnCompleted() override
    {
        if (stopped_) return;
        stopped_ = true;
        onCompleted_();
    }

private:
    FNext onNext_;
    FError onError_;
    FDone onCompleted_;
    bool stopped_ = false;
};

// Marks the disposables that their source owns (list slots, operator sinks): a
// subscriber refers to those weakly. The chain of a subscription is owned from the
// source down (source -> slot -> sink -> ... -> the subscriber's observer), so nothing
// in it forms a cycle and a source that goes away takes its whole chain with it.
class SourceOwned {
protected:
    ~SourceOwned() = default;
};

// Told when its source dropped it without an end notice (the source was destroyed or
// cleared), so an operator chain lets go of its subscriber at once instead of waiting
// for its handle to be disposed.
class DropAware {
public:
    virtual void OnSourceDropped() = 0;

protected:
    ~DropAware() = default;
};

// A sink's hold on a source subscription: weak for source-owned disposables, owning for
// anything else (what a Create function or a hand-written observable returned).
// A sink that dies un-disposed (its sources let it go, so nothing can call it) drops
// the owning kind with a Dispose.
class UpstreamRef {
public:
    UpstreamRef() = default;
    UpstreamRef(UpstreamRef&&) = default;
    UpstreamRef& operator=(UpstreamRef&&) = default;
    UpstreamRef(const UpstreamRef&) = delete;
    UpstreamRef& operator=(const UpstreamRef&) = delete;
    ~UpstreamRef()
    {
        if (!strong_) return;
        try {
            strong_->Dispose();
        } catch (...) {
            LogUnhandledError(std::current_exception());
        }
    }

    void Set(DisposablePtr subscription)
    {
        if (dynamic_cast<const SourceOwned*>(subscription.get()))
            weak_ = subscription;
        else
            strong_ = std::move(subscription);
    }
    void Dispose()
    {
        auto strong = std::move(strong_);
        strong_ = nullptr;
        auto weak = weak_.lock();
        weak_.reset();
        if (strong) strong->Dispose();
        if (weak) weak->Dispose();
    }

private:
    DisposablePtr strong_;
    std::weak_ptr<IDisposable> weak_;
};

// Base of an operator's per-subscription state. It is the disposable the subscriber
// gets and owns the subscription to its source(s). It forwards at most one end notice,
// after which (or after Dispose) nothing reaches the subscriber and the sources are
// released. The subscriber is released on Dispose, but never while a call into it is
// still on the stack.
template <class TOut>
class Sink : public ICancelable, public SourceOwned, public DropAware {
public:
    explicit Sink(std::shared_ptr<IObserver<TOut>> downstream) : downstream_(std::move(downstream)) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void Dispose() override
    {
        if (disposed_) return;
        disposed_ = true;
        if (busy_ == 0) downstream_.reset();
        DisposeSources();
    }
    bool IsDisposed() const override { return disposed_; }
    // Passed down the chain: every sink below lets go of its subscriber too.
    void OnSourceDropped() override
    {
        if (disposed_) return;
        auto downstream = downstream_;
        Dispose();
        if (auto* aware = dynamic_cast<DropAware*>(downstream.get())) aware->OnSourceDropped();
    }

    // The source subscription; when the sink already ended, it is disposed at once.
    void SetUpstream(DisposablePtr upstream)
    {
        if (disposed_) {
            if (upstream) upstream->Dispose();
            return;
        }
        upstream_.Set(std::move(upstream));
    }

protected:
    // Extra sources of multi-input operators are released here.
    virtual void DisposeExtraSources() {}

    void ForwardNext(const TOut& value)
    {
        if (disposed_) return;
        Busy busy(*this);
        downstream_->OnNext(value);
    }
    void ForwardError(std::exception_ptr error)
    {
        if (disposed_) return;
        Busy busy(*this);
        Dispose();
        downstream_->OnError(error);
    }
    void ForwardCompleted()
    {
        if (disposed_) return;
        Busy busy(*this);
        Dispose();
        downstream_->OnCompleted();
    }

private:
    struct Busy {
        explicit Busy(Sink& sink) : sink(sink) { ++sink.busy_; }
        ~Busy()
        {
            if (--sink.busy_ == 0 && sink.disposed_) sink.downstream_.reset();
        }
        Sink& sink;
    };

    void DisposeSources()
    {
        upstream_.Dispose();
        DisposeExtraSources();
    }

    std::shared_ptr<IObserver<TOut>> downstream_;
    UpstreamRef upstream_;
    int busy_ = 0;
    bool disposed_ = false;
};

} // namespace Engine::detail::rx
