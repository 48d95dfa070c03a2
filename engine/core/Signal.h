// The engine's event type: a list of callbacks with connection tokens.
//
// Delivery is synchronous and in connection order. A callback connected during an
// emission is not called by that emission; one disconnected during an emission is
// not called after its disconnection. Emissions may nest.
//
// Connecting and disconnecting are safe from any thread, also while another thread
// emits: the list is copied on change and replaced whole under a short lock, so an
// emission walks the list as it stood when it began and never holds the lock while a
// callback runs. A callback whose disconnection returns on one thread while another
// thread is inside that very callback may still finish that one call.
#pragma once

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
        auto next = slots_ ? std::make_shared<SlotList>(*slots_) : std::make_shared<SlotList>();
        next->push_back(slot);
        slots_ = std::move(next);
        return slot->token;
    }

    // True when the token was connected.
    bool Disconnect(SignalToken token)
    {
        std::lock_guard lock(mutex_);
        if (!slots_) return false;
        for (auto it = slots_->begin(); it != slots_->end(); ++it) {
            if ((*it)->token != token) continue;
            (*it)->live.store(false);
            auto next = std::make_shared<SlotList>();
            next->reserve(slots_->size() - 1);
            for (const auto& s : *slots_)
                if (s->token != token) next->push_back(s);
            slots_ = std::move(next);
            return true;
        }
        return false;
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
        // The list is never changed in place: holding it is the snapshot, so connections
        // made during delivery wait for the next emission.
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

    mutable std::mutex mutex_;
    // Empty until the first connection; replaced whole on every change.
    std::shared_ptr<const SlotList> slots_;
    SignalToken lastToken_ = 0;
};

} // namespace Engine
