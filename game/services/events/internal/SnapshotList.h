// The receiver list behind both kinds of game events: an ordered list that is replaced
// as a whole on every change, by compare-and-swap. A delivery walks the snapshot it took
// when it began, so receivers that come or go meanwhile do not change that delivery, and
// adding or removing from another thread never tears the list.
//
// A list a change replaced comes back, emptied, when its last holder lets go of it (at
// once, or when the delivery that walks it ends), and the next change fills it again:
// receivers that come and go in a running game cost no new lists, even when they go in
// the middle of a delivery. A list's entries (a receiver's callback) go with its last
// holder, as they would with the list itself.
#pragma once

#include "engine/core/BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Brimrock::Services::Events::detail {

template <class Entry>
class SnapshotList {
public:
    using Snapshot = std::shared_ptr<const std::vector<Entry>>;

    SnapshotList() = default;
    SnapshotList(const SnapshotList&) = delete;
    SnapshotList& operator=(const SnapshotList&) = delete;

    // The current entries (empty pointer when there are none).
    Snapshot Load() const { return entries_.load(std::memory_order_acquire); }

    void Append(Entry entry)
    {
        Snapshot current = Load();
        for (;;) {
            std::shared_ptr<std::vector<Entry>> next = Fresh();
            if (current) next->assign(current->begin(), current->end());
            next->push_back(entry);
            Snapshot replacement(std::move(next));
            if (entries_.compare_exchange_weak(current, replacement, std::memory_order_acq_rel)) return;
        }
    }

    // Removes the last entry for which `matches` holds; false when none does.
    template <class P>
    bool RemoveLast(P matches)
    {
        Snapshot current = Load();
        for (;;) {
            if (!current) return false;
            auto found = std::find_if(current->rbegin(), current->rend(), matches);
            if (found == current->rend()) return false;
            const auto index = static_cast<std::ptrdiff_t>(std::distance(found, current->rend()) - 1);
            Snapshot replacement;
            if (current->size() > 1) {
                std::shared_ptr<std::vector<Entry>> next = Fresh();
                next->reserve(current->size() - 1);
                next->insert(next->end(), current->begin(), current->begin() + index);
                next->insert(next->end(), current->begin() + index + 1, current->end());
                replacement = std::move(next);
            }
            if (entries_.compare_exchange_weak(current, replacement, std::memory_order_acq_rel)) return true;
        }
    }

    std::size_t Count() const
    {
        const Snapshot s = Load();
        return s ? s->size() : 0;
    }

private:
    // The lists that came back. It outlives the event list while a delivery still walks
    // one of its lists.
    struct Store {
        Store() = default;
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        ~Store()
        {
            for (std::vector<Entry>* list : resting) delete list;
        }
        std::mutex mutex;
        std::vector<std::vector<Entry>*> resting;
        std::size_t made = 0;
    };
    // A list's last holder lets go: its entries go now, the list itself rests.
    struct GiveBack {
        std::shared_ptr<Store> store;
        void operator()(std::vector<Entry>* list) const
        {
            // Outside the lock: an entry that goes may end a subscription to this very list.
            list->clear();
            std::lock_guard lock(store->mutex);
            store->resting.push_back(list);
        }
    };

    // An empty list to fill: one that came back, else a new one. Its handle comes from the
    // block pool, so that replacing a list takes no heap once the pool is warm.
    std::shared_ptr<std::vector<Entry>> Fresh()
    {
        std::vector<Entry>* list = nullptr;
        {
            std::lock_guard lock(store_->mutex);
            if (!store_->resting.empty()) {
                list = store_->resting.back();
                store_->resting.pop_back();
            }
        }
        if (!list) {
            list = new std::vector<Entry>();
            std::lock_guard lock(store_->mutex);
            // Every list made may rest at once: coming back never grows the store.
            const std::size_t made = ++store_->made;
            if (store_->resting.capacity() < made) store_->resting.reserve(std::max(made, 2 * store_->resting.capacity()));
        }
        return std::shared_ptr<std::vector<Entry>>(list, GiveBack{store_}, Engine::BlockPoolAllocator<std::vector<Entry>>{});
    }

    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    std::atomic<Snapshot> entries_;
};

} // namespace Brimrock::Services::Events::detail
