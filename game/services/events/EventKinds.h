// The two kinds of events the game's event families are built from.
//
//   EventStream<T>      a stream: receivers subscribe to a subscribe-only view and get a
//                       handle whose Dispose ends the subscription; the family publishes.
//   ListenerList<A...>  a listener list: receivers add and remove callbacks (Listeners<A...>
//                       is the face a family hands out); the family invokes.
//
// Delivery, for both kinds (the contract every family relies on):
//  - Synchronous, on the caller's thread: publishing returns after every receiver ran.
//  - Receivers are called in the order they subscribed or were added.
//  - The receivers are fixed when a delivery starts: one that subscribes, unsubscribes,
//    is added or removed during a delivery does not change that delivery (it is, or is
//    not, called by the next one). A receiver may publish again; that nested delivery
//    runs to its end first.
//  - Nothing is stored: a receiver that comes after a publication does not get it.
//  - An exception thrown by a receiver leaves the publishing call; the receivers after it
//    do not get the value.
// Payloads are passed by reference: every receiver sees the same object.
#pragma once

#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "engine/types/Exceptions.h"
#include "game/services/events/internal/SnapshotList.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Brimrock::Services::Events {

// ---------------------------------------------------------------- streams

template <class T>
class EventStream {
public:
    EventStream() : state_(std::make_shared<State>()), view_(std::make_shared<View>(state_)) {}
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // The subscribe-only view receivers get; it cannot publish.
    const Engine::ObservablePtr<T>& Observable() const { return view_; }

    void Publish(const T& value) const
    {
        const auto snapshot = state_->list.Load();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) entry.observer->OnNext(value);
    }

    std::size_t SubscriberCount() const { return state_->list.Count(); }

private:
    struct Entry {
        std::uint64_t id = 0;
        std::shared_ptr<Engine::IObserver<T>> observer;
    };
    struct State {
        detail::SnapshotList<Entry> list;
        std::atomic<std::uint64_t> nextId{1};
    };

    class View final : public Engine::IObservable<T> {
    public:
        explicit View(std::shared_ptr<State> state) : state_(std::move(state)) {}

        using Engine::IObservable<T>::Subscribe;
        Engine::DisposablePtr Subscribe(std::shared_ptr<Engine::IObserver<T>> observer) override
        {
            if (!observer) throw Engine::ArgumentNullException("observer");
            const std::uint64_t id = state_->nextId.fetch_add(1, std::memory_order_relaxed);
            state_->list.Append(Entry{id, std::move(observer)});
            // The handle refers to the list weakly: it never keeps a family alive.
            return Engine::Disposable::Create([weak = std::weak_ptr<State>(state_), id] {
                if (auto state = weak.lock()) state->list.RemoveLast([id](const Entry& e) { return e.id == id; });
            });
        }

    private:
        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state_;
    Engine::ObservablePtr<T> view_;
};

// ---------------------------------------------------------------- listener lists

// The identity a listener is added and removed under. A listener added twice under one
// identity is called twice per delivery; removing that identity takes away its last
// addition. Owners that add one handler use ListenerId::Of(this); the Add that takes only
// a callback hands out a fresh identity of its own.
struct ListenerId {
    const void* owner = nullptr;
    std::uint64_t key = 0;

    static ListenerId Of(const void* owner, std::uint64_t key = 0) { return ListenerId{owner, key}; }
    bool IsEmpty() const { return owner == nullptr && key == 0; }
    friend bool operator==(const ListenerId&, const ListenerId&) = default;
};

namespace detail {
inline std::atomic<std::uint64_t> nextFreshListenerKey{1};
} // namespace detail

// What receivers see of a listener list: add and remove.
template <class... Args>
class Listeners {
public:
    using Callback = std::function<void(Args...)>;

    Listeners() = default;
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // Adds under a fresh identity and returns it; an empty callback adds nothing (and
    // returns an empty identity).
    ListenerId Add(Callback listener)
    {
        if (!listener) return {};
        const ListenerId id{nullptr, detail::nextFreshListenerKey.fetch_add(1, std::memory_order_relaxed)};
        Add(id, std::move(listener));
        return id;
    }
    void Add(ListenerId id, Callback listener)
    {
        if (!listener) return;
        list_.Append(Entry{id, std::make_shared<const Callback>(std::move(listener))});
    }
    // Removes the last addition under `id`; false when there is none.
    bool Remove(ListenerId id)
    {
        return list_.RemoveLast([id](const Entry& e) { return e.id == id; });
    }

    std::size_t Count() const { return list_.Count(); }
    bool HasListeners() const { return Count() > 0; }

protected:
    ~Listeners() = default;

    void Invoke(Args... args) const
    {
        const auto snapshot = list_.Load();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) (*entry.callback)(args...);
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Callback> callback;
    };
    detail::SnapshotList<Entry> list_;
};

// The list a family owns: receivers get its Listeners face, the family invokes it.
template <class... Args>
class ListenerList final : public Listeners<Args...> {
public:
    using Listeners<Args...>::Invoke;
};

} // namespace Brimrock::Services::Events
