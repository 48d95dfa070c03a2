/*
 * Delivers published events to matching subscribers, and keeps both the subscriber list and the
 * table of handlers per event type. Adding, removing and publishing run under the aggregator's
 * recursive lock, and subscribers are matched by Equals, not by descriptor address. A complex
 * subscriber is resolved at publish time by looking up the event's type and its ancestors in the
 * table that IEventSubscriber fills. A scope forwards to its aggregator and remembers what was
 * added through it, so Dispose can drop it all in one call.
 */
#include "framework/events/EventAggregator.h"

#include <algorithm>
#include <functional>

namespace Corvel::Ioc {

namespace detail {

namespace {

std::mutex& CallsLock()
{
    static std::mutex m;
    return m;
}

// Built on first use because IEventSubscriber registers during static initialization, whose order
// across source files is not fixed. The map is never deleted, so it outlives static destruction.
// Hold CallsLock while touching it.
std::unordered_map<TypeId, ComplexEntry>& Calls()
{
    static auto* calls = new std::unordered_map<TypeId, ComplexEntry>();
    return *calls;
}

// The event type and every type it derives from, as the registry knows them, nearest first.
void CollectAcceptedTypes(TypeId type, std::vector<TypeId>& out)
{
    // A null type ends the walk up the base chain; the duplicate check keeps an interface reached
    // by two paths at its first position.
    if (!type || std::find(out.begin(), out.end(), type) != out.end()) return;
    out.push_back(type);
    for (TypeId i : type->Interfaces()) CollectAcceptedTypes(i, out);
    CollectAcceptedTypes(type->BaseType(), out);
}

} // namespace

void RegisterComplexCall(TypeId eventType, ComplexEntry entry)
{
    std::lock_guard lock(CallsLock());
    Calls()[eventType] = entry;
}

// The pointer is used after the lock is released. That works because entries are not erased and a
// rehash of unordered_map does not move its elements.
const ComplexEntry* FindComplexCall(TypeId eventType)
{
    std::lock_guard lock(CallsLock());
    auto it = Calls().find(eventType);
    return it == Calls().end() ? nullptr : &it->second;
}

int HashOf(const void* p) { return static_cast<int>(std::hash<const void*>{}(p)); }

// The first accepted candidate wins, so a subscriber with handlers for both a derived event and
// its base gets one call, on the derived handler, when the derived type is published.
const ComplexEntry* ComplexSubscriberDescriptor::EntryFor(TypeId type) const
{
    std::vector<TypeId> candidates;
    CollectAcceptedTypes(type, candidates);
    for (TypeId t : candidates)
        if (const ComplexEntry* entry = FindComplexCall(t); entry && entry->accepts(*subscriber)) return entry;
    return nullptr;
}

bool ComplexSubscriberDescriptor::HandlesEvent(TypeId type) const { return EntryFor(type) != nullptr; }

bool ComplexSubscriberDescriptor::Publish(TypeId type, const IEvent& evt, Task<void>& result)
{
    const ComplexEntry* entry = EntryFor(type);
    return entry && entry->call(*subscriber, evt, result) && result.IsValid();
}

} // namespace detail

SubscriptionToken EventAggregator::AddSubscriberDescriptor(DescriptorPtr descriptor)
{
    if (!descriptor) return nullptr;
    std::lock_guard guard(lock_);
    bool present = std::any_of(subscribers_.begin(), subscribers_.end(),
                               [&](const DescriptorPtr& d) { return d->Equals(*descriptor); });
    // An equal subscriber keeps its entry; the new descriptor still serves as a token.
    if (!present) subscribers_.push_back(descriptor);
    // The count is mirrored in an atomic so that SubscribersCount can read it without taking the
    // lock; each change to subscribers_ must update it.
    count_.store(static_cast<int>(subscribers_.size()));
    return descriptor;
}

// Returns the caller's descriptor, not the stored one it equals; null means that nothing was
// removed.
DescriptorPtr EventAggregator::RemoveReturningToken(const DescriptorPtr& descriptor)
{
    if (!descriptor) return nullptr;
    std::lock_guard guard(lock_);
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                           [&](const DescriptorPtr& d) { return d->Equals(*descriptor); });
    if (it == subscribers_.end()) return nullptr;
    subscribers_.erase(it);
    count_.store(static_cast<int>(subscribers_.size()));
    return descriptor;
}

bool EventAggregator::RemoveSubscriber(const SubscriptionToken& token)
{
    // A null token, or one that is not a descriptor, casts to null and ends up as false.
    auto descriptor = std::dynamic_pointer_cast<ISubscriberDescriptor>(token);
    return RemoveReturningToken(descriptor) != nullptr;
}

bool EventAggregator::RemoveSubscriberDescriptor(const DescriptorPtr& descriptor)
{
    return RemoveReturningToken(descriptor) != nullptr;
}

void EventAggregator::RemoveAll(const std::vector<DescriptorPtr>& descriptors)
{
    std::lock_guard guard(lock_);
    for (const auto& d : descriptors)
        std::erase_if(subscribers_, [&](const DescriptorPtr& s) { return s->Equals(*d); });
    count_.store(static_cast<int>(subscribers_.size()));
}

Task<void> EventAggregator::Publish(TypeId eventType, const IEvent& evt)
{
    std::vector<Task<void>> tasks;
    {
        std::lock_guard guard(lock_);
        // Handlers may subscribe or unsubscribe on this thread through the recursive lock, which
        // would invalidate iteration over subscribers_. With the copy, a subscriber removed by an
        // earlier handler still gets this event, and one added now waits for the next.
        std::vector<DescriptorPtr> snapshot;
        for (const auto& d : subscribers_)
            if (d->HandlesEvent(eventType)) snapshot.push_back(d);
        // Subscriber code runs here, under the lock; a synchronous throw ends the delivery.
        for (const auto& d : snapshot) {
            Task<void> result;
            if (d->Publish(eventType, evt, result)) tasks.push_back(std::move(result));
        }
    }
    // Only valid tasks are collected: if three subscribers match and one returns an invalid task,
    // the result waits for two.
    if (tasks.empty()) return Task<void>::CompletedTask();
    return Engine::WhenAll(std::move(tasks));
}

std::shared_ptr<IEventAggregatorScope> EventAggregator::CreateScope()
{
    // shared_from_this needs the aggregator to be owned by a shared_ptr already; the scope then
    // shares that ownership and keeps it alive.
    return std::make_shared<Scope>(shared_from_this());
}

int EventAggregator::Scope::SubscribersCount() const { return static_cast<int>(tokens.size()); }

SubscriptionToken EventAggregator::Scope::AddSubscriberDescriptor(DescriptorPtr descriptor)
{
    SubscriptionToken token = eventAggregator->AddSubscriberDescriptor(std::move(descriptor));
    if (auto d = std::dynamic_pointer_cast<ISubscriberDescriptor>(token)) {
        // A set of tokens: the same subscriber added twice is one subscription here, as
        // it is in the aggregator.
        std::lock_guard guard(lock_);
        if (std::none_of(tokens.begin(), tokens.end(), [&](const DescriptorPtr& t) { return t->Equals(*d); })) tokens.push_back(d);
    }
    return token;
}

bool EventAggregator::Scope::RemoveSubscriber(const SubscriptionToken& token)
{
    // The result tells only whether the aggregator removed something; the scope forgets the token
    // either way.
    bool removed = eventAggregator->RemoveSubscriber(token);
    if (auto d = std::dynamic_pointer_cast<ISubscriberDescriptor>(token)) {
        std::lock_guard guard(lock_);
        auto it = std::find_if(tokens.begin(), tokens.end(), [&](const DescriptorPtr& t) { return t->Equals(*d); });
        if (it != tokens.end()) tokens.erase(it);
    }
    return removed;
}

bool EventAggregator::Scope::RemoveSubscriberDescriptor(const DescriptorPtr& descriptor)
{
    DescriptorPtr removed = eventAggregator->RemoveReturningToken(descriptor);
    if (!removed) return false;
    std::lock_guard guard(lock_);
    auto it = std::find_if(tokens.begin(), tokens.end(), [&](const DescriptorPtr& t) { return t->Equals(*removed); });
    if (it != tokens.end()) tokens.erase(it);
    return true;
}

// Removal goes by Equals, so an equal subscriber that was also added directly to the aggregator
// loses its single shared entry too. A repeated call finds no tokens and returns.
void EventAggregator::Scope::Dispose()
{
    std::lock_guard guard(lock_);
    if (tokens.empty()) return;
    eventAggregator->RemoveAll(tokens);
    tokens.clear();
}

EventAggregator& EventDispatcher::Aggregator()
{
    // Held in a shared_ptr so that CreateScope works on it, and never deleted so that it stays
    // usable during static destruction.
    static auto* aggregator = new std::shared_ptr<EventAggregator>(std::make_shared<EventAggregator>());
    return **aggregator;
}

} // namespace Corvel::Ioc
