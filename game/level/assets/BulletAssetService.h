// The projectile asset service held by the asset services; made without a template
// cache. It hands out a projectile object for a projectile type name from the shared
// scene-object pool; the caller places, orients and launches it, and gives it back to
// the pool (every room change takes all projectiles back as well).
#pragma once

#include "game/level/assets/AssetServiceBase.h"

#include <string>

namespace Brimrock::Level {

class BulletAssetService : public AssetServiceBase {
public:
    using AssetServiceBase::AssetServiceBase;

    // A pooled copy of the type's template, active, at local scale one, parented under
    // `parent` with its world placement kept; nullptr when the table holds an empty path
    // for the type. A name the projectile table does not hold is a key-not-found error.
    Engine::GameObject* GetBullet(const std::string& bulletType, Engine::Transform* parent);
};

} // namespace Brimrock::Level
