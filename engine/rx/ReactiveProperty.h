// Values that announce their changes.
//
// Subscribing delivers the current value at once, then every change. Setting a value
// equal (==) to the current one publishes nothing; SetValueAndForceNotify publishes
// anyway. Types without == publish on every set. Values are delivered as copies, so a
// handler that sets the property again from inside a delivery starts a nested delivery
// of the new value and the outer delivery goes on with the value it started with.
// Dispose completes the subscribers; the value stays readable but no longer changes
// subscribers (sets after Dispose only store the value).
//
// A property held by value (a member) works the same; its read-only views and
// operators then refer to it without owning it.
#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/internal/ObserverList.h"

#include <cstdint>
#include <string>

namespace Engine {

template <class T>
class ReactiveProperty : public IReadOnlyReactiveProperty<T>, public IDisposable {
public:
    ReactiveProperty() requires std::default_initializable<T> : value_() {}
    explicit ReactiveProperty(T initial) : value_(std::move(initial)) {}
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;

    const T& Value() const override { return value_; }

    void SetValue(const T& value)
    {
        if constexpr (std::equality_comparable<T>)
            if (value_ == value) return;
        SetValueAndForceNotify(value);
    }

    void SetValueAndForceNotify(const T& value)
    {
        value_ = value;
        if (disposed_ || observers_.Empty()) return;
        auto keepAlive = this->weak_from_this().lock();
        const T current = value_;
        observers_.ForEach([&current](auto& slot) { slot.Observer().OnNext(current); });
    }

    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
    {
        if (!observer) throw ArgumentNullException("observer");
        if (disposed_) {
            observer->OnCompleted();
            return Disposable::Empty();
        }
        auto slot = observers_.Add(observer);
        const T current = value_;
        try {
            observer->OnNext(current);
        } catch (...) {
            slot->Dispose();
            throw;
        }
        return slot;
    }

    // A view that reads and subscribes but cannot set.
    std::shared_ptr<IReadOnlyReactiveProperty<T>> ToReadOnlyReactiveProperty()
    {
        auto self = std::static_pointer_cast<ReactiveProperty>(this->SelfPtr());
        return std::make_shared<View>(std::move(self));
    }

    void Dispose() override
    {
        if (disposed_) return;
        disposed_ = true;
        auto taken = observers_.TakeAll();
        observers_.Finish(taken, [](IObserver<T>& o) { o.OnCompleted(); });
    }

    bool HasObservers() const { return !observers_.Empty(); }
    bool IsDisposed() const { return disposed_; }

private:
    class View final : public IReadOnlyReactiveProperty<T> {
    public:
        explicit View(std::shared_ptr<ReactiveProperty> source) : source_(std::move(source)) {}
        const T& Value() const override { return source_->Value(); }
        using IObservable<T>::Subscribe;
        DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override
        {
            return source_->Subscribe(std::move(observer));
        }

    private:
        std::shared_ptr<ReactiveProperty> source_;
    };

    T value_;
    detail::rx::ObserverList<T> observers_;
    bool disposed_ = false;
};

template <class T>
using ReactivePropertyPtr = std::shared_ptr<ReactiveProperty<T>>;
template <class T>
using ReadOnlyReactivePropertyPtr = std::shared_ptr<IReadOnlyReactiveProperty<T>>;

using BoolReactiveProperty = ReactiveProperty<bool>;
using IntReactiveProperty = ReactiveProperty<std::int32_t>;
using LongReactiveProperty = ReactiveProperty<std::int64_t>;
using FloatReactiveProperty = ReactiveProperty<float>;
using DoubleReactiveProperty = ReactiveProperty<double>;
using StringReactiveProperty = ReactiveProperty<std::string>;

} // namespace Engine
