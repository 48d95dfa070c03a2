// The flat table the physics world finds its touching pairs in, against a reference map:
// removals in the middle of a probe run must leave every other key findable.
#include "engine/physics/internal/PairTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using Engine::PhysicsInternal::PairTable;

namespace {

std::uint64_t Key(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

void ExpectSame(const PairTable& table, const std::map<std::uint64_t, std::uint32_t>& reference,
                std::uint32_t ids)
{
    ASSERT_EQ(table.Size(), reference.size());
    for (std::uint32_t a = 1; a <= ids; ++a)
        for (std::uint32_t b = a + 1; b <= ids; ++b) {
            const auto it = reference.find(Key(a, b));
            EXPECT_EQ(table.Find(Key(a, b)), it == reference.end() ? PairTable::kMissing : it->second)
                << a << "-" << b;
        }
}

TEST(PairTable, FindsWhatWasStoredThroughGrowthAndRemovals)
{
    PairTable table;
    EXPECT_EQ(table.Find(Key(1, 2)), PairTable::kMissing);
    table.Erase(Key(1, 2)); // nothing there: no effect

    // Pairs begin and end at random among 60 colliders, as in a crowd, so that the table
    // grows several times and most removals fall inside runs of neighbours.
    constexpr std::uint32_t kIds = 60;
    std::map<std::uint64_t, std::uint32_t> reference;
    std::mt19937 random(7);
    std::uint32_t nextSlot = 0;
    for (int round = 0; round < 20000; ++round) {
        std::uint32_t a = 1 + random() % kIds, b = 1 + random() % kIds;
        if (a == b) continue;
        if (a > b) std::swap(a, b);
        const std::uint64_t key = Key(a, b);
        if (reference.count(key)) {
            table.Erase(key);
            reference.erase(key);
        } else {
            table.Insert(key, nextSlot);
            reference[key] = nextSlot++;
        }
        if (round % 5000 == 4999) ExpectSame(table, reference, kIds);
    }
    ExpectSame(table, reference, kIds);

    for (const auto& [key, slot] : reference) table.Erase(key);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(reference.begin()->first), PairTable::kMissing);
}

} // namespace
