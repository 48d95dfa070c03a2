// A cache of loaded templates by resource path, for asset services that keep theirs
// (none of the game's services does: each of their loads goes to the resources).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <string>
#include <vector>

namespace Brimrock::Level {

class AssetInstancePool {
public:
    // False and nothing when the path is absent (or its template was destroyed).
    bool TryGet(const std::string& path, Engine::GameObject*& template_) const;
    // False, with the cache unchanged, when the path is present.
    bool TryAdd(const std::string& path, Engine::GameObject* template_);
    // Unloads every template from the resources and empties the cache.
    void UnloadAll();
    std::size_t Count() const { return pool_.size(); }

private:
    // Insertion order; few entries.
    std::vector<std::pair<std::string, Engine::Handle<Engine::GameObject>>> pool_;
};

} // namespace Brimrock::Level
