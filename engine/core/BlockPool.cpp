#include "engine/core/BlockPool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace Engine {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // blocks up to 2 KiB; larger ones come from the heap
constexpr std::size_t kGrowBlocks = 32;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses + 1> lists{};
    std::array<std::size_t, kClasses + 1> counts{};
    std::array<std::size_t, kClasses + 1> made{};
    std::vector<void*> chunks;  // kept for the life of the process
};

Pool& GetPool()
{
    static Pool* pool = new Pool();
    return *pool;
}

std::size_t ClassOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule; }

// Caller holds the mutex.
void Grow(Pool& pool, std::size_t cls, std::size_t count)
{
    const std::size_t blockBytes = cls * kGranule;
    // Blocks start cache lines: a kind can then keep what is read together in one line.
    auto* chunk = static_cast<unsigned char*>(::operator new(blockBytes * count, std::align_val_t{kGranule}));
    pool.chunks.push_back(chunk);
    for (std::size_t i = 0; i < count; ++i) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockBytes);
        block->next = pool.lists[cls];
        pool.lists[cls] = block;
    }
    pool.counts[cls] += count;
    pool.made[cls] += count;
}

} // namespace

void* BlockPool::Allocate(std::size_t bytes)
{
    const std::size_t cls = ClassOf(bytes);
    if (cls > kClasses) return ::operator new(bytes);
    Pool& pool = GetPool();
    std::lock_guard lock(pool.mutex);
    // A block of a larger class serves too: blocks reserved for the largest common kind
    // then cover the smaller ones.
    for (std::size_t c = cls; c <= kClasses; ++c) {
        if (FreeBlock* block = pool.lists[c]) {
            pool.lists[c] = block->next;
            --pool.counts[c];
            // A borrowed block goes back to the list of the size it is freed with; being
            // larger than that list needs is harmless.
            return block;
        }
    }
    Grow(pool, cls, kGrowBlocks);
    FreeBlock* block = pool.lists[cls];
    pool.lists[cls] = block->next;
    --pool.counts[cls];
    return block;
}

void BlockPool::Free(void* p, std::size_t bytes) noexcept
{
    if (!p) return;
    const std::size_t cls = ClassOf(bytes);
    if (cls > kClasses) {
        ::operator delete(p);
        return;
    }
    Pool& pool = GetPool();
    std::lock_guard lock(pool.mutex);
    auto* block = static_cast<FreeBlock*>(p);
    block->next = pool.lists[cls];
    pool.lists[cls] = block;
    ++pool.counts[cls];
}

void BlockPool::Reserve(std::size_t bytes, std::size_t count)
{
    const std::size_t cls = ClassOf(bytes);
    if (cls > kClasses || count == 0) return;
    Pool& pool = GetPool();
    std::lock_guard lock(pool.mutex);
    if (pool.counts[cls] < count) Grow(pool, cls, count - pool.counts[cls]);
}

void BlockPool::AddHeadroom()
{
    Pool& pool = GetPool();
    std::lock_guard lock(pool.mutex);
    for (std::size_t cls = 1; cls <= kClasses; ++cls)
        if (pool.made[cls] > 0) Grow(pool, cls, pool.made[cls] / 8 + 2);
}

std::size_t BlockPool::FreeBlocks(std::size_t bytes)
{
    const std::size_t cls = ClassOf(bytes);
    if (cls > kClasses) return 0;
    Pool& pool = GetPool();
    std::lock_guard lock(pool.mutex);
    return pool.counts[cls];
}

} // namespace Engine
