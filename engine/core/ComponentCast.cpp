#include "engine/core/ComponentCast.h"

namespace Engine::detail {

std::uint32_t NextComponentTypeIndex()
{
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void CastCache::Store(std::uint32_t type, std::int32_t answer)
{
    if (type >= kMaxCachedComponentTypes) return;
    auto& slot = chunks_[type / kChunk];
    std::atomic<std::int32_t>* chunk = slot.load(std::memory_order_acquire);
    if (!chunk) {
        // Kept for the life of the process, as the tables are.
        auto* made = new std::atomic<std::int32_t>[kChunk];
        for (std::uint32_t i = 0; i < kChunk; ++i) made[i].store(kUnknown, std::memory_order_relaxed);
        if (slot.compare_exchange_strong(chunk, made, std::memory_order_acq_rel)) chunk = made;
        else delete[] made; // another thread made it first: `chunk` holds theirs
    }
    chunk[type % kChunk].store(answer, std::memory_order_relaxed);
}

} // namespace Engine::detail
