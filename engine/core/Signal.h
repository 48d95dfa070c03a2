// The engine's event type: a list of callbacks with connection tokens.
//
// Delivery is synchronous and in connection order. A callback connected during an
// emission is not called by that emission; one disconnected during an emission is
// not called after its disconnection. Emissions may nest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
        auto slot = std::make_shared<Slot>(Slot{++lastToken_, std::move(callback), true});
        slots_.push_back(slot);
        return slot->token;
    }

    // True when the token was connected.
    bool Disconnect(SignalToken token)
    {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->live = false;
                slots_.erase(it);
                return true;
            }
        }
        return false;
    }

    void DisconnectAll()
    {
        for (auto& s : slots_) s->live = false;
        slots_.clear();
    }

    void Emit(Args... args) const
    {
        if (slots_.empty()) return;
        // Snapshot: connections made during delivery wait for the next emission.
        auto snapshot = slots_;
        for (auto& slot : snapshot)
            if (slot->live) slot->callback(args...);
    }

    void operator()(Args... args) const { Emit(std::forward<Args>(args)...); }

    std::size_t Count() const { return slots_.size(); }
    bool Empty() const { return slots_.empty(); }

private:
    struct Slot {
        SignalToken token;
        Callback callback;
        bool live;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    SignalToken lastToken_ = 0;
};

} // namespace Engine
