// The memory of the collision library: blocks of a few size classes, each class with its
// own free list. A block given back stays in its class's list for the next request of
// that size, so that pairs which begin and end every step (their algorithms, pair caches
// and manifold arrays) reuse the same blocks instead of going to the system each time.
// Blocks are taken from the system through the global operator new, a run of them at a
// time, so a binary that counts its allocations counts these too; they are never handed
// back while the process runs. Requests above the largest class go to the system and
// back each time.
//
// Safe to use from any thread: each class has its own lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine::PhysicsInternal::BlockAllocator {

// Every block is aligned at least this much (the library asks for 16).
inline constexpr std::size_t kAlignment = 16;
// The largest request a size class serves.
inline constexpr std::size_t kLargestClass = std::size_t(1) << 20;

void* Allocate(std::size_t size, std::size_t alignment = kAlignment);
void Free(void* block);

// The usable size of a request's class (the request itself for those above the classes).
std::size_t ClassSize(std::size_t size);

// Makes the library allocate through Allocate and Free. Done once, before the library
// makes anything (it also runs when the process starts); later calls do nothing.
void Install();
bool Installed();

// Takes from the system so far (runs of blocks and pass-through requests).
std::uint64_t SystemTakes();

} // namespace Engine::PhysicsInternal::BlockAllocator
