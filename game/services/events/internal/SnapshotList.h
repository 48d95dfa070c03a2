// The receiver list behind both kinds of game events: an ordered list that is replaced
// as a whole on every change, by compare-and-swap. A delivery walks the snapshot it took
// when it began, so receivers that come or go meanwhile do not change that delivery, and
// adding or removing from another thread never tears the list.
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
            auto next = current ? std::make_shared<std::vector<Entry>>(*current) : std::make_shared<std::vector<Entry>>();
            next->push_back(entry);
            if (entries_.compare_exchange_weak(current, Snapshot(std::move(next)), std::memory_order_acq_rel)) return;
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
            auto next = std::make_shared<std::vector<Entry>>(*current);
            next->erase(next->begin() + index);
            Snapshot replacement = next->empty() ? Snapshot() : Snapshot(std::move(next));
            if (entries_.compare_exchange_weak(current, std::move(replacement), std::memory_order_acq_rel)) return true;
        }
    }

    std::size_t Count() const
    {
        const Snapshot s = Load();
        return s ? s->size() : 0;
    }

private:
    std::atomic<Snapshot> entries_;
};

} // namespace Brimrock::Services::Events::detail
