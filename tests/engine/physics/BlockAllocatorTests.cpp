// The collision library's allocator: aligned blocks of every class, reuse of what was
// given back, whole blocks under many threads, and the library really going through it.
#include "engine/physics/internal/BlockAllocator.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace Engine;
namespace Blocks = Engine::PhysicsInternal::BlockAllocator;

namespace {

bool Aligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

// Requests at and just around the class edges, from nothing to past the largest class.
std::vector<std::size_t> EdgeSizes()
{
    std::vector<std::size_t> sizes{0, 1, 15, 16, 17};
    for (std::size_t s = 32; s <= Blocks::kLargestClass; s *= 2)
        for (std::size_t v : {s - 1, s, s + 1, s + s / 4, s + s / 2 + 1}) sizes.push_back(v);
    sizes.push_back(Blocks::kLargestClass + 1);
    sizes.push_back(3 * Blocks::kLargestClass);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

TEST(BlockAllocator, EveryClassGivesAlignedBlocksThatHoldTheirWholeClassSize)
{
    std::size_t lastClass = 0;
    for (std::size_t size : EdgeSizes()) {
        SCOPED_TRACE(size);
        const std::size_t usable = Blocks::ClassSize(size);
        EXPECT_GE(usable, size);
        EXPECT_GE(usable, lastClass) << "classes grow with the request";
        if (size > 128 && size <= Blocks::kLargestClass) {
            EXPECT_LE(usable, size + size / 4) << "a class wastes little";
        }
        lastClass = usable;
        auto* a = static_cast<unsigned char*>(Blocks::Allocate(size));
        auto* b = static_cast<unsigned char*>(Blocks::Allocate(size));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a, b);
        EXPECT_TRUE(Aligned(a, Blocks::kAlignment));
        EXPECT_TRUE(Aligned(b, Blocks::kAlignment));
        // Both blocks can be written to their end without touching each other.
        std::memset(a, 0xA5, usable);
        std::memset(b, 0x5A, usable);
        EXPECT_EQ(a[0], 0xA5);
        EXPECT_EQ(a[usable - 1], 0xA5);
        Blocks::Free(a);
        Blocks::Free(b);
    }
}

TEST(BlockAllocator, WiderAlignmentsAreKept)
{
    for (std::size_t alignment : {32u, 64u, 128u, 4096u}) {
        for (std::size_t size : {std::size_t(8), std::size_t(1000), Blocks::kLargestClass + 5}) {
            void* p = Blocks::Allocate(size, alignment);
            EXPECT_TRUE(Aligned(p, alignment)) << alignment << " " << size;
            std::memset(p, 1, size);
            Blocks::Free(p);
        }
    }
}

TEST(BlockAllocator, AFreedBlockIsReusedWithoutGoingToTheSystem)
{
    const std::vector<std::size_t> sizes = EdgeSizes();
    std::vector<void*> first;
    for (std::size_t size : sizes) first.push_back(Blocks::Allocate(size));
    for (void* p : first) Blocks::Free(p);
    std::vector<void*> again;
    again.reserve(sizes.size());
    const std::uint64_t takes = Blocks::SystemTakes();
    const long allocations = AllocationCount();
    // The same requests again, and requests of other sizes that share their classes.
    for (int round = 0; round < 3; ++round) {
        again.clear();
        for (std::size_t size : sizes)
            if (size <= Blocks::kLargestClass) again.push_back(Blocks::Allocate(round == 1 ? Blocks::ClassSize(size) : size));
        for (void* p : again) Blocks::Free(p);
    }
    EXPECT_EQ(Blocks::SystemTakes(), takes);
    EXPECT_EQ(AllocationCount(), allocations);

    // Requests above the classes come from the system every time, and the count shows it.
    const long before = AllocationCount();
    Blocks::Free(Blocks::Allocate(Blocks::kLargestClass + 1));
    EXPECT_EQ(AllocationCount() - before, 1);
}

TEST(BlockAllocator, ManyThreadsNeverShareABlock)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> broken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &broken] {
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            std::uniform_int_distribution<std::size_t> sizeOf(1, 3000);
            const auto mark = static_cast<unsigned char>(t + 1);
            std::vector<std::pair<unsigned char*, std::size_t>> held;
            for (int i = 0; i < kRounds; ++i) {
                // Hold up to 32 blocks, each filled with this thread's mark, and check the
                // mark is whole when the block goes back.
                if (held.size() < 32 && (held.empty() || random() % 2 == 0)) {
                    const std::size_t size = sizeOf(random);
                    auto* p = static_cast<unsigned char*>(Blocks::Allocate(size));
                    std::memset(p, mark, size);
                    held.emplace_back(p, size);
                } else {
                    const std::size_t at = random() % held.size();
                    auto [p, size] = held[at];
                    for (std::size_t k = 0; k < size; ++k)
                        if (p[k] != mark) {
                            ++broken;
                            break;
                        }
                    Blocks::Free(p);
                    held[at] = held.back();
                    held.pop_back();
                }
            }
            for (auto [p, size] : held) Blocks::Free(p);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(broken.load(), 0);
}

TEST(BlockAllocator, TheLibraryAllocatesThroughItFromTheStart)
{
    EXPECT_TRUE(Blocks::Installed());
    const std::uint64_t before = Blocks::SystemTakes();
    // A request of a size nothing else asks for, through the library's own entry point.
    void* p = btAlignedAlloc(Blocks::kLargestClass + 12345, 16);
    EXPECT_EQ(Blocks::SystemTakes() - before, 1u);
    btAlignedFree(p);
}

} // namespace
