// The receiver list behind both kinds of game events: an ordered list that is replaced
// as a whole on every change, by compare-and-swap. A delivery walks the snapshot it took
// when it began, so receivers that come or go meanwhile do not change that delivery, and
// adding or removing from another thread never tears the list.
//
// A list a change replaced is kept, emptied, when nobody else holds it (no delivery walks
// it, and none can reach it any more), and the next change fills it again: receivers that
// come and go in a running game cost no new lists. One a delivery still walks goes with
// its last holder, as always.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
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
            if (entries_.compare_exchange_weak(current, replacement, std::memory_order_acq_rel)) {
                Retire(std::move(current));
                return;
            }
            Retire(std::move(replacement));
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
            } else {
                // The kept list, empty, when there is one: a list that empties and fills
                // again (the receivers of one character) keeps both its lists.
                replacement = spare_.exchange(Snapshot(), std::memory_order_acq_rel);
            }
            if (entries_.compare_exchange_weak(current, replacement, std::memory_order_acq_rel)) {
                Retire(std::move(current));
                return true;
            }
            Retire(std::move(replacement));
        }
    }

    std::size_t Count() const
    {
        const Snapshot s = Load();
        return s ? s->size() : 0;
    }

private:
    // An empty list to fill: the kept one, else a new one.
    std::shared_ptr<std::vector<Entry>> Fresh()
    {
        Snapshot kept = spare_.exchange(Snapshot(), std::memory_order_acq_rel);
        // Made as a changeable list by this class; only handed out as constant.
        if (kept) return std::const_pointer_cast<std::vector<Entry>>(std::move(kept));
        return std::make_shared<std::vector<Entry>>();
    }
    // Keeps a list that is no longer current, emptied, when this is its only holder: its
    // entries (a receiver's callback) go now, as they would have with the list.
    void Retire(Snapshot old)
    {
        if (!old || old.use_count() != 1) return;
        // The last other holder let go before this: what it read is done with.
        std::atomic_thread_fence(std::memory_order_acquire);
        std::const_pointer_cast<std::vector<Entry>>(old)->clear();
        spare_.store(std::move(old), std::memory_order_release);
    }

    std::atomic<Snapshot> entries_;
    // The list the last change replaced, still held perhaps by a delivery under way.
    std::atomic<Snapshot> spare_;
};

} // namespace Brimrock::Services::Events::detail
