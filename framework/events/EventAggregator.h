// The framework's typed event bus.
//
// An aggregator holds subscriber descriptors and publishes an event to those that
// accept the type the publisher names. Subscribers run synchronously, in snapshot
// order, while the aggregator's (reentrant) subscriber lock is held; the publication
// returns one task that completes when every subscriber's task has. Scopes group
// subscriptions so they can be dropped together. EventDispatcher is the process-wide
// front over one aggregator.
#pragma once

#include "engine/threading/Task.h"
#include "engine/types/Disposable.h"
#include "engine/types/TypeRegistry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Corvel::Ioc {

using Engine::Task;
using Engine::TypeId;

// Marker of the events this bus carries.
class IEvent {
public:
    virtual ~IEvent() = default;
};

namespace detail {
// Calls the subscriber's handler for event type X when it has one: the way an object
// registered as a "complex" subscriber is reached for X and the types X derives from.
using ComplexCall = bool (*)(Engine::Object& subscriber, const IEvent& evt, Task<void>& result);
using ComplexAccepts = bool (*)(const Engine::Object& subscriber);
struct ComplexEntry {
    ComplexCall call = nullptr;
    ComplexAccepts accepts = nullptr;
};
void RegisterComplexCall(TypeId eventType, ComplexEntry entry);
const ComplexEntry* FindComplexCall(TypeId eventType);
} // namespace detail

template <class T>
class IEventSubscriber {
public:
    IEventSubscriber() { (void)kRegistered; }
    virtual ~IEventSubscriber() = default;
    virtual Task<void> OnHandleEventAsync(const T& evt) = 0;

private:
    static bool Call(Engine::Object& subscriber, const IEvent& evt, Task<void>& result)
    {
        auto* s = dynamic_cast<IEventSubscriber<T>*>(&subscriber);
        auto* e = dynamic_cast<const T*>(&evt);
        if (!s || !e) return false;
        result = s->OnHandleEventAsync(*e);
        return true;
    }
    static bool Accepts(const Engine::Object& subscriber) { return dynamic_cast<const IEventSubscriber<T>*>(&subscriber); }
    inline static const bool kRegistered =
        (detail::RegisterComplexCall(Engine::TypeOf<T>(), detail::ComplexEntry{&Call, &Accepts}), true);
};

// A handler function with an identity: subscribing and removing the same handler
// object refer to one subscription (a new handler object is a new subscriber).
template <class T>
using EventFunction = std::shared_ptr<std::function<Task<void>(const T&)>>;

template <class T>
EventFunction<T> MakeEventFunction(std::function<Task<void>(const T&)> fn)
{
    return std::make_shared<std::function<Task<void>(const T&)>>(std::move(fn));
}

class ISubscriptionToken {
public:
    virtual ~ISubscriptionToken() = default;
};

class ISubscriberDescriptor : public ISubscriptionToken {
public:
    virtual TypeId EventType() const = 0; // the exact type, or nullptr for a complex subscriber
    // Whether an event published as `eventType` reaches this subscriber.
    virtual bool HandlesEvent(TypeId eventType) const = 0;
    // Delivers; false when the subscriber gave no task.
    virtual bool Publish(TypeId eventType, const IEvent& evt, Task<void>& result) = 0;
    virtual bool Equals(const ISubscriberDescriptor& other) const = 0;
    virtual int HashCode() const = 0;
};

using SubscriptionToken = std::shared_ptr<ISubscriptionToken>;
using DescriptorPtr = std::shared_ptr<ISubscriberDescriptor>;

namespace detail {

int HashOf(const void* p);

template <class T>
class SimpleSubscriberDescriptor final : public ISubscriberDescriptor {
public:
    explicit SimpleSubscriberDescriptor(std::shared_ptr<IEventSubscriber<T>> s) : subscriber(std::move(s)) {}
    TypeId EventType() const override { return Engine::TypeOf<T>(); }
    bool HandlesEvent(TypeId type) const override { return type == Engine::TypeOf<T>(); }
    bool Publish(TypeId, const IEvent& evt, Task<void>& result) override
    {
        result = subscriber->OnHandleEventAsync(static_cast<const T&>(evt));
        return result.IsValid();
    }
    bool Equals(const ISubscriberDescriptor& other) const override
    {
        auto* o = dynamic_cast<const SimpleSubscriberDescriptor*>(&other);
        return o && o->subscriber == subscriber;
    }
    int HashCode() const override
    {
        unsigned h = 17;
        h = h * 31u + static_cast<unsigned>(HashOf(subscriber.get()));
        h = h * 31u + static_cast<unsigned>(HashOf(Engine::TypeOf<T>()));
        return static_cast<int>(h);
    }
    std::shared_ptr<IEventSubscriber<T>> subscriber;
};

template <class T>
class DelegateSubscriberDescriptor final : public ISubscriberDescriptor {
public:
    explicit DelegateSubscriberDescriptor(EventFunction<T> f) : subscriber(std::move(f)) {}
    TypeId EventType() const override { return Engine::TypeOf<T>(); }
    bool HandlesEvent(TypeId type) const override { return type == Engine::TypeOf<T>(); }
    bool Publish(TypeId, const IEvent& evt, Task<void>& result) override
    {
        result = (*subscriber)(static_cast<const T&>(evt));
        return result.IsValid();
    }
    bool Equals(const ISubscriberDescriptor& other) const override
    {
        auto* o = dynamic_cast<const DelegateSubscriberDescriptor*>(&other);
        return o && o->subscriber == subscriber;
    }
    int HashCode() const override { return HashOf(subscriber.get()); }
    EventFunction<T> subscriber;
};

class ComplexSubscriberDescriptor final : public ISubscriberDescriptor {
public:
    explicit ComplexSubscriberDescriptor(std::shared_ptr<Engine::Object> s) : subscriber(std::move(s)) {}
    TypeId EventType() const override { return nullptr; }
    bool HandlesEvent(TypeId type) const override;
    bool Publish(TypeId type, const IEvent& evt, Task<void>& result) override;
    bool Equals(const ISubscriberDescriptor& other) const override
    {
        auto* o = dynamic_cast<const ComplexSubscriberDescriptor*>(&other);
        return o && o->subscriber == subscriber;
    }
    int HashCode() const override { return HashOf(subscriber.get()); }
    std::shared_ptr<Engine::Object> subscriber;

private:
    const ComplexEntry* EntryFor(TypeId type) const;
};

} // namespace detail

class ISubscribersCollection {
public:
    virtual ~ISubscribersCollection() = default;
    virtual int SubscribersCount() const = 0;
    virtual SubscriptionToken AddSubscriberDescriptor(DescriptorPtr descriptor) = 0;
    virtual bool RemoveSubscriber(const SubscriptionToken& token) = 0;
    // Removal by subscriber: a new descriptor of the matching kind removes its equal.
    virtual bool RemoveSubscriberDescriptor(const DescriptorPtr& descriptor) = 0;

    template <class T>
    SubscriptionToken AddSubscriber(std::shared_ptr<IEventSubscriber<T>> subscriber)
    {
        if (!subscriber) return nullptr;
        return AddSubscriberDescriptor(std::make_shared<detail::SimpleSubscriberDescriptor<T>>(std::move(subscriber)));
    }
    template <class T>
    SubscriptionToken AddSubscriber(EventFunction<T> function)
    {
        if (!function || !*function) return nullptr;
        return AddSubscriberDescriptor(std::make_shared<detail::DelegateSubscriberDescriptor<T>>(std::move(function)));
    }
    SubscriptionToken AddSubscriber(std::shared_ptr<Engine::Object> subscriber)
    {
        if (!subscriber) return nullptr;
        return AddSubscriberDescriptor(std::make_shared<detail::ComplexSubscriberDescriptor>(std::move(subscriber)));
    }

    template <class T>
    bool RemoveSubscriber(std::shared_ptr<IEventSubscriber<T>> subscriber)
    {
        if (!subscriber) return false;
        return RemoveSubscriberDescriptor(std::make_shared<detail::SimpleSubscriberDescriptor<T>>(std::move(subscriber)));
    }
    template <class T>
    bool RemoveSubscriber(EventFunction<T> function)
    {
        if (!function) return false;
        return RemoveSubscriberDescriptor(std::make_shared<detail::DelegateSubscriberDescriptor<T>>(std::move(function)));
    }
    bool RemoveSubscriberObject(std::shared_ptr<Engine::Object> subscriber)
    {
        if (!subscriber) return false;
        return RemoveSubscriberDescriptor(std::make_shared<detail::ComplexSubscriberDescriptor>(std::move(subscriber)));
    }
};

class IEventAggregatorScope : public ISubscribersCollection, public Engine::IDisposable {};

class EventAggregator;

class IEventAggregator : public ISubscribersCollection {
public:
    // Publishes to the subscribers of exactly T (and to complex subscribers that take T
    // or a type T derives from). An empty event completes at once.
    template <class T>
    Task<void> PublishEventAsync(const std::shared_ptr<T>& evt)
    {
        if (!evt) return Task<void>::CompletedTask();
        return Publish(Engine::TypeOf<T>(), *evt);
    }
    template <class T>
    Task<void> PublishEventAsync(const T& evt)
    {
        static_assert(std::is_base_of_v<IEvent, T>, "events implement IEvent");
        return Publish(Engine::TypeOf<T>(), evt);
    }
    virtual Task<void> Publish(TypeId eventType, const IEvent& evt) = 0;
    virtual std::shared_ptr<IEventAggregatorScope> CreateScope() = 0;
};

class EventAggregator final : public IEventAggregator, public std::enable_shared_from_this<EventAggregator> {
public:
    int SubscribersCount() const override { return count_.load(); }
    SubscriptionToken AddSubscriberDescriptor(DescriptorPtr descriptor) override;
    bool RemoveSubscriber(const SubscriptionToken& token) override;
    bool RemoveSubscriberDescriptor(const DescriptorPtr& descriptor) override;
    Task<void> Publish(TypeId eventType, const IEvent& evt) override;
    std::shared_ptr<IEventAggregatorScope> CreateScope() override;

    // For scopes: removes and returns the removed descriptor, or empty.
    DescriptorPtr RemoveReturningToken(const DescriptorPtr& descriptor);
    void RemoveAll(const std::vector<DescriptorPtr>& descriptors);

    class Scope;

private:
    mutable std::recursive_mutex lock_; // the subscriber lock
    std::vector<DescriptorPtr> subscribers_;
    std::atomic<int> count_{0};
};

class EventAggregator::Scope final : public IEventAggregatorScope {
public:
    explicit Scope(std::shared_ptr<EventAggregator> aggregator) : eventAggregator(std::move(aggregator)) {}
    int SubscribersCount() const override;
    SubscriptionToken AddSubscriberDescriptor(DescriptorPtr descriptor) override;
    bool RemoveSubscriber(const SubscriptionToken& token) override;
    bool RemoveSubscriberDescriptor(const DescriptorPtr& descriptor) override;
    void Dispose() override;

private:
    std::shared_ptr<EventAggregator> eventAggregator;
    mutable std::mutex lock_; // the scope lock
    std::vector<DescriptorPtr> tokens;
};

// The process-wide event bus of the modules.
class EventDispatcher {
public:
    template <class T>
    static SubscriptionToken Subscribe(std::function<Task<void>(const T&)> function)
    {
        return Aggregator().AddSubscriber<T>(MakeEventFunction<T>(std::move(function)));
    }
    // An action is wrapped in a new function each time: subscribing one action twice
    // makes two subscriptions.
    template <class T>
    static SubscriptionToken Subscribe(std::function<void(const T&)> action)
    {
        if (!action) return nullptr;
        return Subscribe<T>(std::function<Task<void>(const T&)>([action = std::move(action)](const T& evt) {
            action(evt);
            return Task<void>::CompletedTask();
        }));
    }
    // Publishes and does not wait: errors of asynchronous handlers are not observed.
    template <class T>
    static void Dispatch(const T& evt)
    {
        Task<void> task = Aggregator().PublishEventAsync(evt);
        (void)task;
    }
    static void Unsubscribe(const SubscriptionToken& token) { Aggregator().RemoveSubscriber(token); }
    static EventAggregator& Aggregator();
};

} // namespace Corvel::Ioc
