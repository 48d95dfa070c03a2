// An ad event: a multicast callback list whose subscribe and unsubscribe swap the whole
// list in one compare-and-swap, so they are safe from any thread while another thread
// raises; a raise walks the list as it stood when it began, on the raising thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Modules::Advertising {

template <class... Args>
class AdEvent {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // 0 (and no subscription) for an empty callback.
    Token Subscribe(Callback callback)
    {
        if (!callback) return 0;
        const Token token = nextToken_.fetch_add(1) + 1;
        auto entry = std::make_shared<const Entry>(Entry{token, std::move(callback)});
        Swap([&](List& list) {
            list.push_back(entry);
            return true;
        });
        return token;
    }

    // False when the token is not subscribed.
    bool Unsubscribe(Token token)
    {
        return Swap([token](List& list) {
            for (auto it = list.begin(); it != list.end(); ++it)
                if ((*it)->token == token) {
                    list.erase(it);
                    return true;
                }
            return false;
        });
    }

    bool Empty() const
    {
        auto list = list_.load();
        return !list || list->empty();
    }

    // Calls every subscriber in subscription order on the calling thread.
    template <class... CallArgs>
    void Raise(CallArgs&&... args) const
    {
        const auto list = list_.load();
        if (!list) return;
        for (const auto& entry : *list) entry->callback(args...);
    }

private:
    struct Entry {
        Token token;
        Callback callback;
    };
    using List = std::vector<std::shared_ptr<const Entry>>;

    // Applies `change` to a copy of the current list and publishes it, retrying when
    // another thread published first. `change` answers whether it changed anything.
    template <class Change>
    bool Swap(Change change)
    {
        auto current = list_.load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            if (!change(*next)) return false;
            std::shared_ptr<const List> published = std::move(next);
            if (list_.compare_exchange_weak(current, published)) return true;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<Token> nextToken_{0};
};

} // namespace Modules::Advertising
