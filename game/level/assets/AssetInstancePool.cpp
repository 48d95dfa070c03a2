/*
 * Keeps template handles under their resource paths, found by a linear search for the exact
 * string; the first template added under a path holds its entry until everything is unloaded.
 */
#include "game/level/assets/AssetInstancePool.h"

#include "engine/content/Resources.h"

#include <algorithm>

namespace Brimrock::Level {

bool AssetInstancePool::TryGet(const std::string& path, Engine::GameObject*& template_) const
{
    auto it = std::find_if(pool_.begin(), pool_.end(), [&](const auto& entry) { return entry.first == path; });
    // Written on a miss too, so the caller's pointer becomes null instead of keeping an old value.
    template_ = it != pool_.end() ? it->second.Get() : nullptr;
    return template_ != nullptr;
}

bool AssetInstancePool::TryAdd(const std::string& path, Engine::GameObject* template_)
{
    auto it = std::find_if(pool_.begin(), pool_.end(), [&](const auto& entry) { return entry.first == path; });
    if (it != pool_.end()) return false;
    pool_.emplace_back(path, Engine::Handle<Engine::GameObject>(template_));
    return true;
}

void AssetInstancePool::UnloadAll()
{
    for (const auto& entry : pool_) Engine::Resources::Unload(entry.first);
    pool_.clear();
}

} // namespace Brimrock::Level
