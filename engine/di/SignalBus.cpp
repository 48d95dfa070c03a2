/*
 * Keeps signal channels per bus and delivers each fire synchronously to the channel's slots.
 * Firing and subscribing both resolve the type through Locate, so a child bus works directly on
 * the channel of the nearest bus that declares it. A child also records each subscription it
 * places on an ancestor, which lets UnsubscribeErased and Dispose find it again. Removal clears a
 * slot's live flag as well as erasing it, because a delivery in progress still holds its own copy
 * of the slot list.
 */
#include "engine/di/SignalBus.h"

#include "engine/log/Debug.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {

// One counter serves every bus, so an id held by a child cannot match a different subscription on
// its parent. Incrementing first makes 1 the first id and leaves 0 to mean no subscription.
SignalSubscriptionId NextSubscriptionId()
{
    static SignalSubscriptionId last = 0;
    return ++last;
}

} // namespace

struct SignalBus::Channel {
    struct Slot {
        SignalSubscriptionId id;
        Handler handler;
        bool live = true;
    };
    TypeId type = nullptr;
    SignalMissingHandlerResponse response = SignalMissingHandlerResponse::Ignore;
    std::vector<std::shared_ptr<Slot>> slots;
};

struct SignalBus::State {
    std::shared_ptr<SignalBus> parent;
    std::unordered_map<TypeId, std::unique_ptr<Channel>> channels;
    // Subscriptions this bus made on an ancestor's channel, dropped on Dispose.
    struct Forwarded {
        // Weak, so the record does not keep the ancestor alive; if that bus is gone, its slots
        // went with it.
        std::weak_ptr<SignalBus> bus;
        TypeId type;
        SignalSubscriptionId id;
    };
    std::vector<Forwarded> forwarded;
    std::unordered_map<TypeId, std::shared_ptr<IDisposable>> streams;
    bool disposed = false;
};

SignalBus::SignalBus(std::shared_ptr<SignalBus> parent) : state_(std::make_unique<State>())
{
    state_->parent = std::move(parent);
}

SignalBus::~SignalBus() = default;

const std::shared_ptr<SignalBus>& SignalBus::ParentBus() const { return state_->parent; }

bool SignalBus::IsDisposed() const { return state_->disposed; }

// Only this bus is checked for duplicates, so a child may redeclare a parent's signal and then
// shadows it for its own fires and subscriptions.
void SignalBus::DeclareSignal(TypeId signal, SignalMissingHandlerResponse response)
{
    if (state_->disposed) return;
    auto& slot = state_->channels[signal];
    if (slot) throw DiException("The signal '" + signal->FullName() + "' is declared twice");
    slot = std::make_unique<Channel>();
    slot->type = signal;
    slot->response = response;
}

// Looks at this bus only: a signal declared by an ancestor counts as undeclared here.
void SignalBus::SetMissingHandlerResponse(TypeId signal, SignalMissingHandlerResponse response)
{
    auto it = state_->channels.find(signal);
    if (it == state_->channels.end()) throw DiException("The signal '" + signal->FullName() + "' is not declared");
    it->second->response = response;
}

std::pair<SignalBus*, SignalBus::Channel*> SignalBus::Locate(TypeId signal) const
{
    // Walks from this bus upwards and stops at the first match. A disposed bus ends the walk, even
    // if buses above it declare the type.
    for (const SignalBus* bus = this; bus; bus = bus->state_->parent.get()) {
        if (bus->state_->disposed) break;
        auto it = bus->state_->channels.find(signal);
        if (it != bus->state_->channels.end()) return {const_cast<SignalBus*>(bus), it->second.get()};
    }
    return {nullptr, nullptr};
}

// Inserts a null entry on first request, and it stays null if GetStream then throws on an
// undeclared type, hence the null check in Dispose.
std::shared_ptr<IDisposable>& SignalBus::StreamSlot(TypeId signal) { return state_->streams[signal]; }

bool SignalBus::IsSignalDeclared(TypeId signal) const { return Locate(signal).second != nullptr; }

std::size_t SignalBus::SubscriberCount(TypeId signal) const
{
    Channel* channel = Locate(signal).second;
    return channel ? channel->slots.size() : 0;
}

bool SignalBus::FireErased(TypeId signal, const void* value, bool tryOnly)
{
    if (state_->disposed) return false;
    Channel* channel = Locate(signal).second;
    if (!channel) {
        if (tryOnly) return false;
        throw DiException("Fired the undeclared signal '" + signal->FullName() + "' (declare it with DeclareSignal<" +
                          signal->FullName() + ">() in an installer)");
    }
    if (channel->slots.empty()) {
        switch (channel->response) {
        case SignalMissingHandlerResponse::Ignore:
            break;
        case SignalMissingHandlerResponse::Warn:
            Debug::LogWarning("Fired the signal '" + signal->FullName() + "' with no subscriber");
            break;
        case SignalMissingHandlerResponse::Throw:
            throw DiException("Fired the signal '" + signal->FullName() +
                              "' with no subscriber, but its declaration requires one");
        }
        // True means the signal was declared, not that anyone received it.
        return true;
    }
    // Snapshot: subscriptions made during delivery wait for the next fire.
    auto snapshot = channel->slots;
    // The copied pointers keep a handler alive while it runs, even if it unsubscribes itself. The
    // flag is read just before each call: with slots A and B, if A removes B, B is skipped.
    for (auto& slot : snapshot)
        if (slot->live) slot->handler(value);
    return true;
}

SignalSubscriptionId SignalBus::SubscribeErased(TypeId signal, Handler handler)
{
    if (state_->disposed) return 0;
    auto [owner, channel] = Locate(signal);
    if (!channel)
        throw DiException("Subscribed to the undeclared signal '" + signal->FullName() + "' (declare it with DeclareSignal<" +
                          signal->FullName() + ">() in an installer)");
    SignalSubscriptionId id = NextSubscriptionId();
    channel->slots.push_back(std::make_shared<Channel::Slot>(Channel::Slot{id, std::move(handler), true}));
    // If a child subscribes to its parent's signal and gets id 7, slot 7 sits in the parent's
    // channel and the child records parent, type and 7.
    if (owner != this) {
        auto owned = std::static_pointer_cast<SignalBus>(owner->shared_from_this());
        state_->forwarded.push_back({owned, signal, id});
    }
    return id;
}

bool SignalBus::UnsubscribeErased(TypeId signal, SignalSubscriptionId id)
{
    if (id == 0) return false;
    auto removeFrom = [id](Channel& channel) {
        for (auto it = channel.slots.begin(); it != channel.slots.end(); ++it)
            if ((*it)->id == id) {
                (*it)->live = false;
                channel.slots.erase(it);
                return true;
            }
        return false;
    };
    // Own channels come first; only then are the records of subscriptions made on ancestors
    // searched.
    for (auto& [type, channel] : state_->channels)
        if ((!signal || type == signal) && removeFrom(*channel)) return true;
    auto& forwarded = state_->forwarded;
    for (auto it = forwarded.begin(); it != forwarded.end(); ++it) {
        if (it->id != id || (signal && it->type != signal)) continue;
        auto bus = it->bus.lock();
        // Copied out before the erase invalidates the iterator. The recorded type also narrows a
        // search that began with a null type to one channel.
        TypeId type = it->type;
        forwarded.erase(it);
        return bus && bus->UnsubscribeErased(type, id);
    }
    return false;
}

void SignalBus::Dispose()
{
    if (state_->disposed) return;
    auto forwarded = std::move(state_->forwarded);
    state_->forwarded.clear();
    for (auto& f : forwarded)
        if (auto bus = f.bus.lock()) bus->UnsubscribeErased(f.type, f.id);
    for (auto& [type, channel] : state_->channels) {
        // Silences slots that a delivery further up the call stack may still hold in its snapshot.
        for (auto& slot : channel->slots) slot->live = false;
        channel->slots.clear();
    }
    // Set before the streams are disposed, so code they call back into finds a dead bus: fires
    // return false and subscriptions return 0.
    state_->disposed = true;
    auto streams = std::move(state_->streams);
    state_->streams.clear();
    for (auto& [type, stream] : streams)
        if (stream) stream->Dispose();
    state_->channels.clear();
    state_->parent.reset();
}

SignalDeclarationBinder SignalDeclarationBinder::OptionalSubscriber()
{
    bus_->SetMissingHandlerResponse(signal_, SignalMissingHandlerResponse::Ignore);
    return *this;
}

SignalDeclarationBinder SignalDeclarationBinder::OptionalSubscriberWithWarning()
{
    bus_->SetMissingHandlerResponse(signal_, SignalMissingHandlerResponse::Warn);
    return *this;
}

// Each of these calls overwrites the response, so the last in a chain wins: OptionalSubscriber
// followed by RequireSubscriber ends with Throw.
SignalDeclarationBinder SignalDeclarationBinder::RequireSubscriber()
{
    bus_->SetMissingHandlerResponse(signal_, SignalMissingHandlerResponse::Throw);
    return *this;
}

} // namespace Engine

BRIM_TYPE(Engine::SignalBus, "Engine", .Implements<Engine::IDisposable>())
