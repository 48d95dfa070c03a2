// Blocks for objects made and let go in play (tweens, delayed calls: object and control
// block in one, through allocate_shared), kept on free lists by size class: making one
// costs no heap call once the pool holds enough blocks. Blocks go back to their list when
// let go, from any thread; the memory itself is kept for the life of the process.
#pragma once

#include <cstddef>

namespace Engine {

class BlockPool {
public:
    static void* Allocate(std::size_t bytes);
    static void Free(void* block, std::size_t bytes) noexcept;
    // Makes sure `count` free blocks of at least `bytes` exist.
    static void Reserve(std::size_t bytes, std::size_t count);
    // Every size class gets free blocks for an eighth (and two) more than it has made, as
    // a warm-up's pools get room for a later moment that needs a few more than it did.
    static void AddHeadroom();
    // Free blocks that can serve a request of `bytes` (tests and benchmarks).
    static std::size_t FreeBlocks(std::size_t bytes);
};

template <class T>
struct BlockPoolAllocator {
    using value_type = T;
    BlockPoolAllocator() noexcept = default;
    template <class U>
    BlockPoolAllocator(const BlockPoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockPoolAllocator<U>&) const noexcept { return true; }
};

} // namespace Engine
