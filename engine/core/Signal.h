// The engine's event type: a list of callbacks with connection tokens.
//
// Delivery is synchronous and in connection order. A callback connected during an
// emission is not called by that emission; one disconnected during an emission is
// not called after its disconnection. Emissions may nest.
//
// Connecting and disconnecting are safe from any thread, also while another thread
// emits: under a short lock, a change copies the list when an emission holds it and
// replaces it whole, so an emission walks the list as it stood when it began and never
// holds the lock while a callback runs. A callback whose disconnection returns on one thread while another
// thread is inside that very callback may still finish that one call.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {

using SignalToken = std::uint64_t;

template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    SignalToken Connect(Callback callback)
    {
        std::lock_guard lock(mutex_);
        auto slot = std::make_shared<Slot>(++lastToken_, std::move(callback));
        Writable().push_back(slot);
        return slot->token;
    }

    // True when the token was connected.
    bool Disconnect(SignalToken token)
    {
        std::lock_guard lock(mutex_);
        if (!slots_) return false;
        auto found = std::find_if(slots_->begin(), slots_->end(), [token](const auto& s) { return s->token == token; });
        if (found == slots_->end()) return false;
        (*found)->live.store(false);
        const auto at = found - slots_->begin();
        SlotList& list = Writable();
        list.erase(list.begin() + at);
        return true;
    }

    void DisconnectAll()
    {
        std::lock_guard lock(mutex_);
        if (!slots_) return;
        for (auto& s : *slots_) s->live.store(false);
        slots_.reset();
    }

    void Emit(Args... args) const
    {
        // A list an emission holds is never changed: holding it is the snapshot, so
        // connections made during delivery wait for the next emission.
        std::shared_ptr<const SlotList> snapshot = Current();
        if (!snapshot) return;
        for (const auto& slot : *snapshot)
            if (slot->live.load()) slot->callback(args...);
    }

    void operator()(Args... args) const { Emit(std::forward<Args>(args)...); }

    std::size_t Count() const
    {
        auto current = Current();
        return current ? current->size() : 0;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Slot {
        Slot(SignalToken t, Callback c) : token(t), callback(std::move(c)) {}
        SignalToken token;
        Callback callback;
        std::atomic<bool> live{true};
    };
    using SlotList = std::vector<std::shared_ptr<Slot>>;

    std::shared_ptr<const SlotList> Current() const
    {
        std::lock_guard lock(mutex_);
        return slots_;
    }
    // The list to change, under the lock. Copies are only ever taken under the lock, so
    // a list nobody else holds can be changed in place; one an emission holds is copied.
    SlotList& Writable()
    {
        if (!slots_) slots_ = std::make_shared<SlotList>();
        else if (slots_.use_count() > 1) slots_ = std::make_shared<SlotList>(*slots_);
        else std::atomic_thread_fence(std::memory_order_acquire); // after the last emission let go
        return *slots_;
    }

    mutable std::mutex mutex_;
    // Empty until the first connection.
    std::shared_ptr<SlotList> slots_;
    SignalToken lastToken_ = 0;
};

} // namespace Engine
