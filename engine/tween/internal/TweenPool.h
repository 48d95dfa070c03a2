// Block pool for tween objects: allocate_shared draws tweens (object and control block in one
// block) from free lists by size class, so making tweens in play costs no heap call once the
// pool holds enough blocks. Blocks go back to their list when the last TweenPtr goes; the
// memory itself is kept for the life of the process.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace Engine::detail {

class TweenPool {
public:
    static void* Allocate(std::size_t bytes);
    static void Free(void* block, std::size_t bytes) noexcept;
    // Makes sure `count` free blocks of at least `bytes` exist.
    static void Reserve(std::size_t bytes, std::size_t count);
    // Free blocks that can serve a request of `bytes` (tests and benchmarks).
    static std::size_t FreeBlocks(std::size_t bytes);
};

template <class T>
struct TweenPoolAllocator {
    using value_type = T;
    TweenPoolAllocator() noexcept = default;
    template <class U>
    TweenPoolAllocator(const TweenPoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(TweenPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { TweenPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TweenPoolAllocator<U>&) const noexcept { return true; }
};

// Records the size of the one allocation allocate_shared makes (see SharedBlockBytes).
template <class U>
struct RecordingAllocator {
    using value_type = U;
    std::size_t* bytes;
    explicit RecordingAllocator(std::size_t* out) noexcept : bytes(out) {}
    template <class V>
    RecordingAllocator(const RecordingAllocator<V>& other) noexcept : bytes(other.bytes) {}
    U* allocate(std::size_t n)
    {
        *bytes = n * sizeof(U);
        return static_cast<U*>(::operator new(n * sizeof(U)));
    }
    void deallocate(U* p, std::size_t n) noexcept { ::operator delete(p, n * sizeof(U)); }
    template <class V>
    bool operator==(const RecordingAllocator<V>& other) const noexcept { return bytes == other.bytes; }
};

// The size of the block allocate_shared<T> asks for, measured once by making a T.
template <class T>
std::size_t SharedBlockBytes()
{
    static const std::size_t measured = [] {
        std::size_t bytes = 0;
        (void)std::allocate_shared<T>(RecordingAllocator<T>(&bytes));
        return bytes;
    }();
    return measured;
}

template <class T, class... Args>
std::shared_ptr<T> AllocateTween(Args&&... args)
{
    return std::allocate_shared<T>(TweenPoolAllocator<T>(), std::forward<Args>(args)...);
}

} // namespace Engine::detail
