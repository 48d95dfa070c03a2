// The per-kind asset services of a level (level, loot, hero, enemy, projectile, in-level
// UI) that load templates by resource path. Its members arrive with the level code.
#pragma once

namespace Brimrock::Level {

class IAssetServices {
public:
    virtual ~IAssetServices() = default;
};

} // namespace Brimrock::Level
