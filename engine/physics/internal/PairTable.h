// Pair key -> pair slot, in one flat array probed linearly. A crowd has tens of thousands
// of touching pairs and every contact point of every step looks its pair up: a node per
// entry (what a standard hash map keeps) would cost a cache miss a lookup. The table
// only grows, so once it has the room a fight needs, adding and removing pairs allocate
// nothing. Key 0 marks an empty cell; pair keys never are 0 (collider ids start at 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::PhysicsInternal {

class PairTable {
public:
    static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

    // The slot stored for key, or kMissing.
    std::uint32_t Find(std::uint64_t key) const
    {
        if (cells_.empty()) return kMissing;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Cell& c = cells_[i];
            if (c.key == key) return c.slot;
            if (c.key == 0) return kMissing;
        }
    }

    // Stores slot for a key that is not in the table.
    void Insert(std::uint64_t key, std::uint32_t slot)
    {
        if ((count_ + 1) * 2 > cells_.size()) Grow();
        std::size_t i = Home(key);
        while (cells_[i].key != 0) i = (i + 1) & mask_;
        cells_[i] = {key, slot};
        ++count_;
    }

    // Removes key when present; the cells after it move back so no probe run is broken.
    void Erase(std::uint64_t key)
    {
        if (cells_.empty()) return;
        std::size_t i = Home(key);
        while (cells_[i].key != key) {
            if (cells_[i].key == 0) return;
            i = (i + 1) & mask_;
        }
        std::size_t hole = i;
        for (std::size_t j = (hole + 1) & mask_; cells_[j].key != 0; j = (j + 1) & mask_) {
            // An entry may fill the hole only when its home is not between the hole and it.
            const std::size_t home = Home(cells_[j].key);
            if (((j - home) & mask_) >= ((j - hole) & mask_)) {
                cells_[hole] = cells_[j];
                hole = j;
            }
        }
        cells_[hole] = {};
        --count_;
    }

    std::size_t Size() const { return count_; }

private:
    struct Cell {
        std::uint64_t key = 0;
        std::uint32_t slot = 0;
    };

    std::size_t Home(std::uint64_t key) const
    {
        // Fibonacci hashing spreads the two packed ids over the whole index.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }

    void Grow()
    {
        std::vector<Cell> old = std::move(cells_);
        const std::size_t size = old.empty() ? 64 : old.size() * 2;
        cells_.assign(size, Cell{});
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1) --shift_;
        count_ = 0;
        for (const Cell& c : old)
            if (c.key != 0) Insert(c.key, c.slot);
    }

    std::vector<Cell> cells_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
};

} // namespace Engine::PhysicsInternal
