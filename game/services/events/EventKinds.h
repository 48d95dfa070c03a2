// The two kinds of events the game's event families are built from.
//
//   EventStream<T>      a stream: receivers subscribe to a subscribe-only view and get a
//                       handle whose Dispose ends the subscription; the family publishes.
//   KeyedEventStream<T, K> a stream whose receivers may take only the values of one key.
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

#include "engine/core/BlockPool.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "engine/types/Exceptions.h"
#include "game/services/events/internal/KeyedLists.h"
#include "game/services/events/internal/SnapshotList.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Brimrock::Services::Events {

// ---------------------------------------------------------------- streams

namespace detail {

// A subscription's handle: the first Dispose removes the entry `id` from the list its
// family's state gives `List` for. It refers to the state weakly, so it never keeps a
// family alive, and it carries what it needs itself (one object per subscription).
template <class State, class Remove>
class StreamSubscription final : public Engine::ICancelable {
public:
    StreamSubscription(std::weak_ptr<State> state, Remove remove) : state_(std::move(state)), remove_(std::move(remove)) {}

    void Dispose() override
    {
        if (disposed_) return;
        disposed_ = true;
        // Taken out first: the removal may drop the last reference to this object.
        std::shared_ptr<State> state = state_.lock();
        state_.reset();
        const Remove remove = remove_;
        if (state) remove(*state);
    }
    bool IsDisposed() const override { return disposed_; }

private:
    std::weak_ptr<State> state_;
    Remove remove_;
    bool disposed_ = false;
};

// From the block pool: receivers subscribe and leave all through a fight.
template <class State, class Remove>
Engine::DisposablePtr MakeSubscription(const std::shared_ptr<State>& state, Remove remove)
{
    using Subscription = StreamSubscription<State, Remove>;
    return std::allocate_shared<Subscription>(Engine::BlockPoolAllocator<Subscription>{}, std::weak_ptr<State>(state),
                                              std::move(remove));
}

} // namespace detail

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
            return detail::MakeSubscription(state_, [id](State& state) {
                state.list.RemoveLast([id](const Entry& e) { return e.id == id; });
            });
        }

    private:
        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state_;
    Engine::ObservablePtr<T> view_;
};

// A stream whose every value is published under a key (a hit under its target). A plain
// subscriber gets every value; one that subscribes for a key gets only the values of that
// key. A value reaches its plain subscribers and its key's subscribers merged in the order
// they subscribed, so the delivery contract above holds across both; it costs the plain
// subscribers plus the key's own, never those of every other key.
//
// Deliveries are numbered as they start (Started: the last number given). A receiver asks
// Delivering for the number of the delivery that is calling it, so a subscription kept
// switched off can tell, when it is switched on again, which deliveries began before
// that: those it would not have been part of as a new subscription.
template <class T, class Key>
class KeyedEventStream {
public:
    using Callback = std::function<void(const T&)>;

    KeyedEventStream() : state_(std::make_shared<State>()), view_(std::make_shared<View>(state_)) {}
    KeyedEventStream(const KeyedEventStream&) = delete;
    KeyedEventStream& operator=(const KeyedEventStream&) = delete;

    // The plain, subscribe-only view: every value, whatever its key.
    const Engine::ObservablePtr<T>& Observable() const { return view_; }

    // Only the values published under `key`; the handle's Dispose ends the subscription.
    Engine::DisposablePtr SubscribeFor(Key key, Callback onNext) const
    {
        if (!onNext) throw Engine::ArgumentNullException("onNext");
        const std::uint64_t id = state_->nextId.fetch_add(1, std::memory_order_relaxed);
        state_->keyed.Append(key, Entry{id, nullptr, std::make_shared<const Callback>(std::move(onNext))});
        return detail::MakeSubscription(state_, [key, id](State& state) {
            state.keyed.RemoveLast(key, [id](const Entry& e) { return e.id == id; });
        });
    }

    void Publish(const T& value, Key key) const
    {
        const Numbered numbered(state_->started.fetch_add(1, std::memory_order_relaxed) + 1);
        const Snapshot plain = state_->plain.Load();
        const Snapshot own = state_->keyed.Load(key);
        detail::VisitMerged(plain.get(), own.get(), [](const Entry& e) { return e.id; }, [&value](const Entry& entry) {
            if (entry.observer)
                entry.observer->OnNext(value);
            else
                (*entry.callback)(value);
        });
    }

    std::uint64_t Started() const { return state_->started.load(std::memory_order_relaxed); }
    // The number of the delivery of this stream running on this thread; 0 outside one.
    static std::uint64_t Delivering() { return delivering_; }

    std::size_t SubscriberCount() const
    {
        return state_->plain.Count() + state_->keyed.Count();
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        std::shared_ptr<Engine::IObserver<T>> observer; // a plain subscriber
        std::shared_ptr<const Callback> callback;       // a keyed one
    };
    using Snapshot = typename detail::SnapshotList<Entry>::Snapshot;
    struct State {
        detail::SnapshotList<Entry> plain;
        detail::KeyedLists<Entry, Key> keyed;
        std::atomic<std::uint64_t> nextId{1};
        std::atomic<std::uint64_t> started{0};
    };
    // The delivery's number while it runs; a nested one puts back the outer number.
    struct Numbered {
        explicit Numbered(std::uint64_t number) : outer(delivering_) { delivering_ = number; }
        ~Numbered() { delivering_ = outer; }
        Numbered(const Numbered&) = delete;
        Numbered& operator=(const Numbered&) = delete;
        std::uint64_t outer;
    };
    static inline thread_local std::uint64_t delivering_ = 0;

    class View final : public Engine::IObservable<T> {
    public:
        explicit View(std::shared_ptr<State> state) : state_(std::move(state)) {}

        using Engine::IObservable<T>::Subscribe;
        Engine::DisposablePtr Subscribe(std::shared_ptr<Engine::IObserver<T>> observer) override
        {
            if (!observer) throw Engine::ArgumentNullException("observer");
            const std::uint64_t id = state_->nextId.fetch_add(1, std::memory_order_relaxed);
            state_->plain.Append(Entry{id, std::move(observer), nullptr});
            return detail::MakeSubscription(state_, [id](State& state) {
                state.plain.RemoveLast([id](const Entry& e) { return e.id == id; });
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
// A lambda or other function object (never empty), as opposed to a ready callback.
template <class F, class Callback>
inline constexpr bool IsHandler = std::is_class_v<std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, Callback>;
} // namespace detail

// What receivers see of a listener list: add and remove.
//
// A receiver that acts only on the events of one sender adds for that sender's key
// (AddFor): it is called only when the family invokes with that key, in its place among
// the plain listeners by the order of addition, so that an event costs the plain
// listeners plus its sender's own, never those of every other sender. A key is the
// address of the whole object (ListenerKey), whichever of its faces the sender is given
// as; a receiver keyed by a character whose object may be reused keeps its own check of
// the sender, for an object that took a gone one's address.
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
        plain_.Append(Entry{id, NextOrder(), std::make_shared<const Callback>(std::move(listener))});
    }
    template <class F, class = std::enable_if_t<detail::IsHandler<F, Callback>>>
    void Add(ListenerId id, F&& listener)
    {
        plain_.Append(Entry{id, NextOrder(), Pooled(std::forward<F>(listener))});
    }
    // Removes the last plain addition under `id`; false when there is none.
    bool Remove(ListenerId id)
    {
        return plain_.RemoveLast([id](const Entry& e) { return e.id == id; });
    }

    // Adds for the events of the sender `key` only; a null key adds nothing.
    void AddFor(const void* key, ListenerId id, Callback listener)
    {
        if (!listener || !key) return;
        keyed_.Append(key, Entry{id, NextOrder(), std::make_shared<const Callback>(std::move(listener))});
    }
    template <class F, class = std::enable_if_t<detail::IsHandler<F, Callback>>>
    void AddFor(const void* key, ListenerId id, F&& listener)
    {
        if (!key) return;
        keyed_.Append(key, Entry{id, NextOrder(), Pooled(std::forward<F>(listener))});
    }
    // Removes the last addition under `id` for `key`; false when there is none.
    bool RemoveFor(const void* key, ListenerId id)
    {
        return keyed_.RemoveLast(key, [id](const Entry& e) { return e.id == id; });
    }

    // Plain and keyed listeners alike.
    std::size_t Count() const { return plain_.Count() + keyed_.Count(); }
    bool HasListeners() const { return Count() > 0; }

protected:
    ~Listeners() = default;

    // The plain listeners only.
    void Invoke(Args... args) const
    {
        const auto snapshot = plain_.Load();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) (*entry.callback)(args...);
    }
    // The plain listeners and those of `key`, in the order they were added.
    void InvokeFor(const void* key, Args... args) const
    {
        const auto plain = plain_.Load();
        const auto own = key ? keyed_.Load(key) : decltype(keyed_.Load(key))();
        detail::VisitMerged(plain.get(), own.get(), [](const Entry& e) { return e.order; },
                            [&](const Entry& entry) { (*entry.callback)(args...); });
    }

private:
    // The handler and the callback that calls it in one pooled block: a handler that
    // captures more than a pointer (a weak reference, say) would otherwise cost the
    // callback a heap block of its own on every addition.
    template <class F>
    static std::shared_ptr<const Callback> Pooled(F&& handler)
    {
        struct Held {
            explicit Held(F&& f) : handler(std::forward<F>(f)) {}
            std::decay_t<F> handler;
            Callback call;
        };
        auto held = std::allocate_shared<Held>(Engine::BlockPoolAllocator<Held>{}, std::forward<F>(handler));
        Held* raw = held.get();
        raw->call = [raw](Args... args) { raw->handler(std::forward<Args>(args)...); };
        return std::shared_ptr<const Callback>(std::move(held), &raw->call);
    }

    struct Entry {
        ListenerId id;
        std::uint64_t order = 0;
        std::shared_ptr<const Callback> callback;
    };
    std::uint64_t NextOrder() { return nextOrder_.fetch_add(1, std::memory_order_relaxed); }

    detail::SnapshotList<Entry> plain_;
    detail::KeyedLists<Entry, const void*> keyed_;
    std::atomic<std::uint64_t> nextOrder_{1};
};

// The key a sender's keyed listeners are added under: the address of the whole object,
// the same whether it is given as a character or as an object.
template <class T>
const void* ListenerKey(const T* sender)
{
    return sender ? dynamic_cast<const void*>(sender) : nullptr;
}

// The list a family owns: receivers get its Listeners face, the family invokes it.
template <class... Args>
class ListenerList final : public Listeners<Args...> {
public:
    using Listeners<Args...>::Invoke;
    using Listeners<Args...>::InvokeFor;
};

} // namespace Brimrock::Services::Events
