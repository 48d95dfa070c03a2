// A stream you publish to by hand: events of services and components.
//
//   auto died = std::make_shared<Subject<Unit>>();
//   died->Subscribe([] { ... });        // or expose died->AsObservable()
//   died->OnNext(Unit::Default);
//
// Delivery follows the contract in engine/rx/Observable.h and allocates nothing per
// value. After OnError or OnCompleted the subject is finished: its subscriptions have
// ended, later values are ignored and a new subscriber gets the end notice at once.
// Dispose drops every subscriber without a notice and ignores everything afterwards.
#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/internal/ObserverList.h"

namespace Engine {

template <class T>
class Subject : public IObservable<T>, public IObserver<T>, public IDisposable {
public:
    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        if (!observer) throw ArgumentNullException("observer");
        if (disposed_) return Disposable::Empty();
        if (stopped_) {
            if (error_)
                observer->OnError(error_);
            else
                observer->OnCompleted();
            return Disposable::Empty();
        }
        return observers_.Add(std::move(observer));
    }

    void OnNext(const T& value) override
    {
        if (stopped_ || disposed_ || observers_.Empty()) return;
        // A handler may drop the last owner of this subject; stay alive until the end.
        auto keepAlive = this->weak_from_this().lock();
        observers_.ForEach([&value](auto& slot) { slot.Observer().OnNext(value); });
    }

    void OnError(std::exception_ptr error) override
    {
        if (stopped_ || disposed_) return;
        stopped_ = true;
        error_ = error;
        Finish();
    }

    void OnCompleted() override
    {
        if (stopped_ || disposed_) return;
        stopped_ = true;
        Finish();
    }

    void Dispose() override
    {
        if (disposed_) return;
        disposed_ = true;
        observers_.Clear();
    }

    bool HasObservers() const { return !observers_.Empty(); }
    bool IsStopped() const { return stopped_; }
    bool IsDisposed() const { return disposed_; }

private:
    void Finish()
    {
        auto keepAlive = this->weak_from_this().lock();
        auto taken = observers_.TakeAll();
        observers_.Finish(taken, [this](IObserver<T>& o) {
            if (error_)
                o.OnError(error_);
            else
                o.OnCompleted();
        });
    }

    detail::rx::ObserverList<T> observers_;
    std::exception_ptr error_;
    bool stopped_ = false;
    bool disposed_ = false;
};

template <class T>
using SubjectPtr = std::shared_ptr<Subject<T>>;

} // namespace Engine
