#include "engine/physics/internal/BlockAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A block in a free list is out of bounds for the address checker, as freed memory is,
// all but its link: the leak checker follows the list through it.
#define BRIM_BLOCK_POISON(p, n) \
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(FreeBlock), (n) - sizeof(FreeBlock))
#define BRIM_BLOCK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define BRIM_BLOCK_POISON(p, n) ((void)(p), (void)(n))
#define BRIM_BLOCK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Engine::PhysicsInternal::BlockAllocator {

namespace {

// Sixteen-byte steps up to 128, then four steps per doubling up to the largest class:
// a block wastes at most a fifth of itself.
constexpr std::size_t kSmallClasses = 8;
constexpr std::size_t kSmallLimit = kSmallClasses * kAlignment;
constexpr int kSmallLimitLog = 7; // log2(kSmallLimit)
constexpr std::size_t kClassCount = kSmallClasses + 4 * (20 - kSmallLimitLog);
static_assert(kLargestClass == std::size_t(1) << 20);
static_assert(kSmallLimit == std::size_t(1) << kSmallLimitLog);

// An empty class takes up to this many blocks, in up to this many bytes, at once.
constexpr std::size_t kRunBlocks = 64;
constexpr std::size_t kRunBytes = 64 * 1024;

constexpr std::uint32_t kMagic = 0x9e3779b1u;
constexpr std::uint32_t kPassThrough = 0xffffffffu;

// In front of every block; its size keeps the block aligned.
struct Header {
    std::uint32_t sizeClass;
    std::uint32_t magic;
    void* raw; // what the system gave (the run a class block is part of)
};
static_assert(sizeof(Header) == kAlignment);

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible and constant-initialised, so the library may free into it while
// the process starts up and shuts down, whatever the order of the statics.
struct alignas(64) SizeClass {
    std::atomic_flag busy;
    FreeBlock* head = nullptr;
};

constinit SizeClass g_classes[kClassCount]{};
constinit std::atomic<std::uint64_t> g_systemTakes{0};
constinit std::atomic<bool> g_installed{false};

class Lock {
public:
    explicit Lock(SizeClass& c) : c_(c)
    {
        while (c_.busy.test_and_set(std::memory_order_acquire)) {
            while (c_.busy.test(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    ~Lock() { c_.busy.clear(std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SizeClass& c_;
};

std::size_t ClassOf(std::size_t size)
{
    if (size <= kSmallLimit) return size == 0 ? 0 : (size - 1) / kAlignment;
    // 2^p < size <= 2^(p+1), split into four steps of 2^(p-2).
    const int p = static_cast<int>(std::bit_width(size - 1)) - 1;
    const std::size_t base = std::size_t(1) << p;
    const std::size_t step = base >> 2;
    const std::size_t k = (size - base + step - 1) / step; // 1..4
    return kSmallClasses + static_cast<std::size_t>(p - kSmallLimitLog) * 4 + (k - 1);
}

std::size_t SizeOfClass(std::size_t index)
{
    if (index < kSmallClasses) return (index + 1) * kAlignment;
    const std::size_t q = (index - kSmallClasses) / 4;
    const std::size_t k = (index - kSmallClasses) % 4 + 1;
    const std::size_t base = std::size_t(1) << (kSmallLimitLog + q);
    return base + k * (base >> 2);
}

void* Take(std::size_t bytes)
{
    g_systemTakes.fetch_add(1, std::memory_order_relaxed);
    return ::operator new(bytes);
}

void* PassThrough(std::size_t size, std::size_t alignment)
{
    // Room for the header and for moving the block up to its alignment.
    unsigned char* raw = static_cast<unsigned char*>(Take(size + sizeof(Header) + alignment));
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
    at = (at + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    auto* header = reinterpret_cast<Header*>(at) - 1;
    header->sizeClass = kPassThrough;
    header->magic = kMagic;
    header->raw = raw;
    return reinterpret_cast<void*>(at);
}

void* LibraryAllocAligned(std::size_t size, int alignment)
{
    return Allocate(size, alignment > 0 ? static_cast<std::size_t>(alignment) : kAlignment);
}
void LibraryFree(void* block) { Free(block); }

// Before anything of the library can be made, statics included.
[[maybe_unused]] const bool g_installedAtStart = (Install(), true);

} // namespace

void* Allocate(std::size_t size, std::size_t alignment)
{
    if (alignment > kAlignment || (alignment & (alignment - 1)) != 0 || size > kLargestClass) {
        if ((alignment & (alignment - 1)) != 0 || alignment < kAlignment) alignment = kAlignment;
        return PassThrough(size, alignment);
    }
    const std::size_t index = ClassOf(size);
    SizeClass& c = g_classes[index];
    {
        Lock lock(c);
        if (FreeBlock* block = c.head) {
            BRIM_BLOCK_UNPOISON(block, SizeOfClass(index));
            c.head = block->next;
            return block;
        }
    }
    // An empty class takes a run of blocks at once, laid side by side: the library walks
    // objects of one kind together (a step's pair algorithms, their arrays), and blocks
    // scattered over the heap would cost it cache misses. What the system gives is
    // aligned to 16, and so is each block after its header.
    const std::size_t stride = sizeof(Header) + SizeOfClass(index);
    const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(kRunBlocks, kRunBytes / stride));
    auto* run = static_cast<unsigned char*>(Take(stride * count));
    for (std::size_t i = 0; i < count; ++i) {
        auto* header = reinterpret_cast<Header*>(run + i * stride);
        header->sizeClass = static_cast<std::uint32_t>(index);
        header->magic = kMagic;
        header->raw = run;
    }
    if (count > 1) {
        Lock lock(c);
        // Handed out from the lowest address up.
        for (std::size_t i = count; i-- > 1;) {
            auto* block = reinterpret_cast<FreeBlock*>(run + i * stride + sizeof(Header));
            block->next = c.head;
            c.head = block;
            BRIM_BLOCK_POISON(block, SizeOfClass(index));
        }
    }
    return run + sizeof(Header);
}

void Free(void* block)
{
    if (!block) return;
    const Header* header = static_cast<const Header*>(block) - 1;
    if (header->magic != kMagic || (header->sizeClass >= kClassCount && header->sizeClass != kPassThrough)) {
        // Not one of ours: memory was overwritten, or the library made something before
        // the allocator was installed. Going on would corrupt the free lists.
        std::fputs("Physics: a block freed to the physics allocator was not made by it\n", stderr);
        std::abort();
    }
    if (header->sizeClass == kPassThrough) {
        ::operator delete(header->raw);
        return;
    }
    SizeClass& c = g_classes[header->sizeClass];
    auto* free = static_cast<FreeBlock*>(block);
    Lock lock(c);
    free->next = c.head;
    c.head = free;
    BRIM_BLOCK_POISON(free, SizeOfClass(header->sizeClass));
}

std::size_t ClassSize(std::size_t size) { return size > kLargestClass ? size : SizeOfClass(ClassOf(size)); }

void Install()
{
    if (g_installed.exchange(true)) return;
    btAlignedAllocSetCustomAligned(&LibraryAllocAligned, &LibraryFree);
}

bool Installed() { return g_installed.load(); }

std::uint64_t SystemTakes() { return g_systemTakes.load(std::memory_order_relaxed); }

} // namespace Engine::PhysicsInternal::BlockAllocator
