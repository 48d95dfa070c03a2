// A command: Execute publishes its parameter to the subscribers while CanExecute is
// true. ReactiveCommand<> is the parameterless form (Unit).
//
//   auto fire = std::make_shared<ReactiveCommand<>>(hasAmmo);   // hasAmmo: stream of bool
//   fire->Subscribe([] { Shoot(); });
//   fire->Execute();                                           // false when it cannot run
//
// Dispose completes the subscribers and stops following the CanExecute source.
#pragma once

#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"

namespace Engine {

template <class T = Unit>
class ReactiveCommand : public IObservable<T>, public IDisposable {
public:
    // Always executable.
    ReactiveCommand() : canExecute_(std::make_shared<ReactiveProperty<bool>>(true)) {}
    // Executable while the latest value of `canExecuteSource` is true (`initialValue`
    // until it delivers).
    explicit ReactiveCommand(const ObservablePtr<bool>& canExecuteSource, bool initialValue = true)
        : canExecute_(std::make_shared<ReactiveProperty<bool>>(initialValue))
    {
        std::weak_ptr<ReactiveProperty<bool>> target = canExecute_;
        canExecuteSubscription_ = canExecuteSource->Subscribe([target](bool value) {
            if (auto property = target.lock()) property->SetValue(value);
        });
    }
    ReactiveCommand(const ReactiveCommand&) = delete;
    ReactiveCommand& operator=(const ReactiveCommand&) = delete;
    ~ReactiveCommand() override
    {
        if (canExecuteSubscription_) canExecuteSubscription_->Dispose();
    }

    ReadOnlyReactivePropertyPtr<bool> CanExecute() const { return canExecute_->ToReadOnlyReactiveProperty(); }

    // Publishes `parameter` when the command can execute; false when it cannot.
    bool Execute(const T& parameter)
    {
        if (disposed_ || !canExecute_->Value()) return false;
        trigger_.OnNext(parameter);
        return true;
    }
    bool Execute()
        requires std::same_as<T, Unit>
    {
        return Execute(Unit::Default);
    }

    using IObservable<T>::Subscribe;
    DisposablePtr Subscribe(std::shared_ptr<IObserver<T>> observer) override { return trigger_.Subscribe(std::move(observer)); }

    void Dispose() override
    {
        if (disposed_) return;
        disposed_ = true;
        if (canExecuteSubscription_) canExecuteSubscription_->Dispose();
        trigger_.OnCompleted();
        canExecute_->Dispose();
    }

    bool HasObservers() const { return trigger_.HasObservers(); }
    bool IsDisposed() const { return disposed_; }

private:
    Subject<T> trigger_;
    std::shared_ptr<ReactiveProperty<bool>> canExecute_;
    DisposablePtr canExecuteSubscription_;
    bool disposed_ = false;
};

template <class T = Unit>
using ReactiveCommandPtr = std::shared_ptr<ReactiveCommand<T>>;

} // namespace Engine
