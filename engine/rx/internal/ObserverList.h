// The subscriber list behind subjects, properties and the per-frame streams.
//
// Delivery walks the list in subscription order without copying it: a delivery
// visits only the entries that existed when it began (later ones are appended past
// its end), an entry disposed mid-delivery is tombstoned and skipped, and deliveries
// may nest. Tombstones are compacted only when no delivery is running, and observers
// released while one runs are parked until the outermost delivery ends, so a handler
// that disposes its own subscription keeps running on live memory; a parked slot keeps
// its observer and waits on a chain through the slots, taking no storage. Steady-state
// delivery allocates nothing, and neither does subscribing once the block pool holds
// slots let go earlier: a slot's block goes back only when nobody holds the slot, not
// even weakly (an operator's sink keeps its source that way), so a handle kept from an
// ended subscription never names a later one.
#pragma once

#include "engine/core/BlockPool.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observer.h"
#include "engine/rx/internal/Observers.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::detail::rx {

struct NoPayload {};

template <class T, class Payload = NoPayload>
class ObserverList {
public:
    // One subscription; also the disposable handed to the subscriber.
    class Slot final : public ICancelable, public SourceOwned {
    public:
        Slot(ObserverList* owner, std::shared_ptr<IObserver<T>> observer, std::size_t index, Payload payload)
            : payload(std::move(payload)), owner_(owner), observer_(std::move(observer)), index_(index)
        {
        }
        void Dispose() override
        {
            if (owner_) owner_->Remove(*this);
        }
        bool IsDisposed() const override { return owner_ == nullptr; }
        IObserver<T>& Observer() const { return *observer_; }

        Payload payload;

    private:
        friend class ObserverList;
        ObserverList* owner_;
        std::shared_ptr<IObserver<T>> observer_;
        std::size_t index_;
        // The slot parked after this one while a delivery runs.
        std::shared_ptr<Slot> nextParked_;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    ~ObserverList() { Clear(); }

    SlotPtr Add(std::shared_ptr<IObserver<T>> observer, Payload payload = {})
    {
        // Keeps a list that is only ever subscribed and unsubscribed (never delivered) small.
        if (depth_ == 0 && holes_ > 8 && holes_ * 2 > items_.size()) Compact();
        auto slot = std::allocate_shared<Slot>(BlockPoolAllocator<Slot>{}, this, std::move(observer), items_.size(),
                                               std::move(payload));
        items_.push_back(slot);
        ++live_;
        return slot;
    }

    std::size_t LiveCount() const { return live_; }
    bool Empty() const { return live_ == 0; }
    bool Delivering() const { return depth_ > 0; }

    // Calls fn(slot) for each live slot that existed when the call began.
    template <class F>
    void ForEach(F&& fn)
    {
        if (depth_ == 0 && holes_ > 0) Compact();
        const std::size_t count = items_.size();
        DeliveryScope scope(*this);
        for (std::size_t i = 0; i < count && i < items_.size(); ++i)
            if (Slot* slot = items_[i].get()) fn(*slot);
    }

    // Ends every subscription without telling the observers and hands the slots to the
    // caller (for a final OnError/OnCompleted). The slots report disposed.
    std::vector<SlotPtr> TakeAll()
    {
        std::vector<SlotPtr> taken;
        taken.reserve(live_);
        for (auto& item : items_)
            if (item) {
                item->owner_ = nullptr;
                taken.push_back(std::move(item));
            }
        items_.clear();
        holes_ = 0;
        live_ = 0;
        return taken;
    }

    // Delivers a final notice to slots taken with TakeAll, then releases them.
    template <class F>
    void Finish(std::vector<SlotPtr>& taken, F&& fn)
    {
        {
            DeliveryScope scope(*this);
            for (auto& slot : taken) fn(slot->Observer());
        }
        Release(std::move(taken), false);
    }

    // Drops every subscription silently (operator chains are told, see DropAware).
    void Clear()
    {
        auto taken = TakeAll();
        Release(std::move(taken), true);
    }

private:
    struct DeliveryScope {
        explicit DeliveryScope(ObserverList& list) : list(list) { ++list.depth_; }
        ~DeliveryScope()
        {
            if (--list.depth_ == 0 && list.parked_) {
                // Taken out first: releasing an observer may run code that delivers again
                // (and may end the list).
                SlotPtr parked = std::move(list.parked_);
                list.parked_ = nullptr;
                list.lastParked_ = nullptr;
                ReleaseParked(std::move(parked));
            }
        }
        ObserverList& list;
    };

    void Remove(Slot& slot)
    {
        slot.owner_ = nullptr;
        --live_;
        ++holes_;
        SlotPtr keep = std::move(items_[slot.index_]);
        if (depth_ > 0) {
            Park(std::move(keep));
            return;
        }
        // Released here, after the list is consistent again: the slot, then its observer.
        std::shared_ptr<void> observer = std::move(slot.observer_);
        keep.reset();
    }

    // Parked slots keep their observers until the outermost delivery ends; they are
    // released in the order they were parked, each observer before its slot.
    void Park(SlotPtr slot)
    {
        Slot* raw = slot.get();
        if (lastParked_)
            lastParked_->nextParked_ = std::move(slot);
        else
            parked_ = std::move(slot);
        lastParked_ = raw;
    }
    static void ReleaseParked(SlotPtr slot)
    {
        while (slot) {
            slot->observer_.reset();
            SlotPtr next = std::move(slot->nextParked_);
            slot = std::move(next);
        }
    }

    template <class V>
    void Release(V&& taken, bool tellDropped)
    {
        if (tellDropped)
            for (auto& slot : taken)
                if (auto* aware = dynamic_cast<DropAware*>(slot->observer_.get())) aware->OnSourceDropped();
        if (depth_ > 0) {
            for (auto& slot : taken) Park(std::move(slot));
        } else {
            for (auto& slot : taken) slot->observer_.reset();
        }
        taken.clear();
    }

    void Compact()
    {
        std::size_t write = 0;
        for (std::size_t read = 0; read < items_.size(); ++read) {
            if (!items_[read]) continue;
            items_[read]->index_ = write;
            if (write != read) items_[write] = std::move(items_[read]);
            ++write;
        }
        items_.resize(write);
        holes_ = 0;
    }

    std::vector<SlotPtr> items_;
    // The first and the last slot parked by the deliveries under way.
    SlotPtr parked_;
    Slot* lastParked_ = nullptr;
    std::size_t live_ = 0;
    std::size_t holes_ = 0;
    int depth_ = 0;
};

} // namespace Engine::detail::rx
