// The per-key receiver lists behind the keyed forms of both kinds of game events, and the
// walk that merges a key's receivers with the plain ones.
//
// Every entry carries the number it was added under (one counter per event, over its plain
// and keyed receivers alike), so a delivery walks the plain snapshot and its key's snapshot
// side by side and calls each receiver in the order it was added. Each snapshot is taken
// when the delivery begins, so the delivery contract of EventKinds.h holds across both.
//
// A key whose receivers all left keeps its list, moved aside and handed to the next key
// that needs one: characters come and go all through a room (pools give them back under
// the same or another address), and a receiver that comes back costs no new list. The
// keys are kept sorted in one array, so the lookup of a delivery is a binary search and a
// key that comes or goes allocates nothing once the array has grown to the room's size.
#pragma once

#include "game/services/events/internal/SnapshotList.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Brimrock::Services::Events::detail {

// Calls `visit` on every entry of `a` and `b` (either may be empty) in the order of
// `order(entry)`, which increases along each of them.
template <class Entry, class Order, class Visit>
void VisitMerged(const std::vector<Entry>* a, const std::vector<Entry>* b, Order order, Visit&& visit)
{
    const std::size_t na = a ? a->size() : 0;
    const std::size_t nb = b ? b->size() : 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < na || j < nb) {
        const bool takeA = j == nb || (i < na && order((*a)[i]) < order((*b)[j]));
        visit(takeA ? (*a)[i++] : (*b)[j++]);
    }
}

template <class Entry, class Key>
class KeyedLists {
public:
    using Snapshot = typename SnapshotList<Entry>::Snapshot;

    KeyedLists() = default;
    KeyedLists(const KeyedLists&) = delete;
    KeyedLists& operator=(const KeyedLists&) = delete;

    void Append(const Key& key, Entry entry)
    {
        std::lock_guard lock(mutex_);
        auto it = Find(key);
        if (it == keys_.end() || it->key != key) {
            std::unique_ptr<SnapshotList<Entry>> list;
            if (!spare_.empty()) {
                list = std::move(spare_.back());
                spare_.pop_back();
            } else {
                list = std::make_unique<SnapshotList<Entry>>();
                // Every list made may rest among the spare ones at once (a room whose
                // characters all left): the room for that is taken with the list, so a
                // key that leaves never grows the spare list.
                const std::size_t made = keys_.size() + 1;
                if (spare_.capacity() < made) spare_.reserve(std::max(made, 2 * spare_.capacity()));
            }
            it = keys_.insert(it, Slot{key, std::move(list)});
        }
        it->list->Append(std::move(entry));
    }

    // Removes the last entry of `key` for which `matches` holds; false when none does.
    template <class P>
    bool RemoveLast(const Key& key, P matches)
    {
        std::lock_guard lock(mutex_);
        auto it = Find(key);
        if (it == keys_.end() || it->key != key) return false;
        const bool removed = it->list->RemoveLast(matches);
        // A delivery under way holds its own snapshot; the emptied list can serve another key.
        if (it->list->Count() == 0) {
            spare_.push_back(std::move(it->list));
            keys_.erase(it);
        }
        return removed;
    }

    // The current entries of `key` (empty pointer when there are none).
    Snapshot Load(const Key& key) const
    {
        std::lock_guard lock(mutex_);
        auto it = Find(key);
        if (it == keys_.end() || it->key != key) return {};
        return it->list->Load();
    }

    std::size_t Count() const
    {
        std::lock_guard lock(mutex_);
        std::size_t count = 0;
        for (const Slot& slot : keys_) count += slot.list->Count();
        return count;
    }

private:
    struct Slot {
        Key key;
        std::unique_ptr<SnapshotList<Entry>> list;
    };
    using Slots = std::vector<Slot>;

    typename Slots::iterator Find(const Key& key)
    {
        return std::lower_bound(keys_.begin(), keys_.end(), key,
                                [](const Slot& slot, const Key& k) { return std::less<Key>{}(slot.key, k); });
    }
    typename Slots::const_iterator Find(const Key& key) const
    {
        return std::lower_bound(keys_.begin(), keys_.end(), key,
                                [](const Slot& slot, const Key& k) { return std::less<Key>{}(slot.key, k); });
    }

    mutable std::mutex mutex_;
    Slots keys_;
    std::vector<std::unique_ptr<SnapshotList<Entry>>> spare_;
};

} // namespace Brimrock::Services::Events::detail
