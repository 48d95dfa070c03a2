// Signals: small value records sent through a context's signal bus.
//
// A signal type is declared in an installer (container.DeclareSignal<T>()); firing
// or subscribing to a type that neither this bus nor an ancestor's declares is an
// error naming the type (TryFire answers false instead). Delivery is synchronous, in
// subscription order; a subscriber added during a delivery is not called by it, one
// removed during it is not called after its removal, and deliveries may nest.
// Firing with no subscriber is fine unless the declaration asks for a warning or for
// a subscriber (RequireSubscriber throws).
//
// A scene's bus has the project's bus as parent: signals declared above are fired
// and subscribed through the bus that declared them, and the subscriptions a child
// bus made there are dropped when the child is disposed (when its scene ends).
// GetStream<T>() gives the signal as a reactive stream; its subscribers are called
// where the stream first subscribed (the first GetStream of T on this bus) among
// the bus's subscriptions. After Dispose a bus ignores Fire and Subscribe, and its
// streams go silent.
#pragma once

#include "engine/di/DiException.h"
#include "engine/rx/Subject.h"
#include "engine/types/Disposable.h"
#include "engine/types/TypeRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

// Unique for the process; 0 is never a subscription.
using SignalSubscriptionId = std::uint64_t;

enum class SignalMissingHandlerResponse : std::uint8_t {
    Ignore = 0, // no subscriber is fine (the default)
    Warn = 1,   // log a warning
    Throw = 2,  // a DiException
};

class SignalBus final : public Object, public IDisposable {
public:
    explicit SignalBus(std::shared_ptr<SignalBus> parent = nullptr);
    ~SignalBus() override;
    SignalBus(const SignalBus&) = delete;
    SignalBus& operator=(const SignalBus&) = delete;

    // Declaring a type twice on one bus is an error.
    void DeclareSignal(TypeId signal, SignalMissingHandlerResponse response = SignalMissingHandlerResponse::Ignore);
    template <class T>
    void DeclareSignal(SignalMissingHandlerResponse response = SignalMissingHandlerResponse::Ignore)
    {
        DeclareSignal(TypeOf<T>(), response);
    }
    void SetMissingHandlerResponse(TypeId signal, SignalMissingHandlerResponse response);

    // Declared here or by an ancestor.
    bool IsSignalDeclared(TypeId signal) const;
    template <class T>
    bool IsSignalDeclared() const
    {
        return IsSignalDeclared(TypeOf<T>());
    }

    template <class T>
    void Fire(const T& signal)
    {
        FireErased(TypeOf<T>(), &signal, false);
    }
    template <class T>
    void Fire()
    {
        const T signal{};
        Fire(signal);
    }
    // As Fire, but false (and nothing delivered) when the type is not declared.
    template <class T>
    bool TryFire(const T& signal)
    {
        return FireErased(TypeOf<T>(), &signal, true);
    }
    template <class T>
    bool TryFire()
    {
        const T signal{};
        return TryFire(signal);
    }

    template <class T>
    SignalSubscriptionId Subscribe(std::function<void(const T&)> callback)
    {
        return SubscribeErased(TypeOf<T>(), [cb = std::move(callback)](const void* s) { cb(*static_cast<const T*>(s)); });
    }
    template <class T>
    SignalSubscriptionId Subscribe(std::function<void()> callback)
    {
        return SubscribeErased(TypeOf<T>(), [cb = std::move(callback)](const void*) { cb(); });
    }
    // True when the subscription was live. Unsubscribing inside a delivery stops it
    // from being called later in that delivery.
    template <class T>
    bool Unsubscribe(SignalSubscriptionId id)
    {
        return UnsubscribeErased(TypeOf<T>(), id);
    }
    bool Unsubscribe(SignalSubscriptionId id) { return UnsubscribeErased(nullptr, id); }

    // The signal as a stream (one per type and bus). An undeclared type is an error.
    template <class T>
    std::shared_ptr<IObservable<T>> GetStream()
    {
        std::shared_ptr<IDisposable>& slot = StreamSlot(TypeOf<T>());
        auto subject = std::dynamic_pointer_cast<Subject<T>>(slot);
        if (!subject) {
            auto made = std::make_shared<Subject<T>>();
            std::weak_ptr<Subject<T>> weak = made;
            SubscribeErased(TypeOf<T>(), [weak](const void* s) {
                if (auto live = weak.lock()) live->OnNext(*static_cast<const T*>(s));
            });
            StreamSlot(TypeOf<T>()) = made;
            subject = std::move(made);
        }
        return subject->AsObservable();
    }

    // Live subscriptions of the type on the bus that declares it.
    template <class T>
    std::size_t SubscriberCount() const
    {
        return SubscriberCount(TypeOf<T>());
    }
    std::size_t SubscriberCount(TypeId signal) const;

    const std::shared_ptr<SignalBus>& ParentBus() const;

    // Drops every subscription, its own and those it made on ancestors.
    void Dispose() override;
    bool IsDisposed() const;

    // Type-erased forms behind the templates.
    using Handler = std::function<void(const void*)>;
    bool FireErased(TypeId signal, const void* value, bool tryOnly);
    SignalSubscriptionId SubscribeErased(TypeId signal, Handler handler);
    // A null signal type searches every channel.
    bool UnsubscribeErased(TypeId signal, SignalSubscriptionId id);

private:
    struct Channel;
    struct State;
    // The bus that declares the type (this or an ancestor) and its channel.
    std::pair<SignalBus*, Channel*> Locate(TypeId signal) const;
    std::shared_ptr<IDisposable>& StreamSlot(TypeId signal);

    std::unique_ptr<State> state_;
};

// How a declared signal treats a fire with no subscriber; made by DeclareSignal.
class SignalDeclarationBinder {
public:
    SignalDeclarationBinder(std::shared_ptr<SignalBus> bus, TypeId signal) : bus_(std::move(bus)), signal_(signal) {}

    SignalDeclarationBinder OptionalSubscriber();
    SignalDeclarationBinder OptionalSubscriberWithWarning();
    SignalDeclarationBinder RequireSubscriber();
    // Delivery is always synchronous; kept so installers can say so.
    SignalDeclarationBinder RunSync() { return *this; }

private:
    std::shared_ptr<SignalBus> bus_;
    TypeId signal_;
};

} // namespace Engine
