// Tweens come from the engine's block pool: allocate_shared draws them (object and control
// block in one) from its free lists, so making tweens in play costs no heap call once the
// pool holds enough blocks.
#pragma once

#include "engine/core/BlockPool.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace Engine::detail {

using TweenPool = Engine::BlockPool;
template <class T>
using TweenPoolAllocator = Engine::BlockPoolAllocator<T>;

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
