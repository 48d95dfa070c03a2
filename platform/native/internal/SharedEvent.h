// A subscriber list that any thread may change: adding and removing take a lock, a raise
// calls the subscribers present when it began, in the order they subscribed, without it.
// Removing returns at once, so a raise already under way on another thread may still
// call the removed subscriber.
#pragma once

#include "engine/core/Signal.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ZunKit::Internal {

template <class... Args>
class SharedEvent {
public:
    using Handler = std::function<void(Args...)>;

    Engine::SignalToken Add(Handler handler)
    {
        std::lock_guard lock(mutex_);
        subscribers_.push_back({++lastToken_, std::make_shared<const Handler>(std::move(handler))});
        return lastToken_;
    }

    // True when the token was subscribed.
    bool Remove(Engine::SignalToken token)
    {
        std::lock_guard lock(mutex_);
        for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it)
            if (it->token == token) {
                subscribers_.erase(it);
                return true;
            }
        return false;
    }

    bool Empty() const
    {
        std::lock_guard lock(mutex_);
        return subscribers_.empty();
    }

    std::size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return subscribers_.size();
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        subscribers_.clear();
    }

    // An error of a subscriber propagates; the later ones do not run.
    void Raise(Args... args) const
    {
        std::vector<Subscriber> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = subscribers_;
        }
        for (const auto& s : snapshot) (*s.handler)(args...);
    }

private:
    struct Subscriber {
        Engine::SignalToken token;
        std::shared_ptr<const Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Subscriber> subscribers_;
    Engine::SignalToken lastToken_ = 0;
};

} // namespace ZunKit::Internal
