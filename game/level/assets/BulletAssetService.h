// The projectile asset service held by the asset services; made without a template
// cache. Its projectile look-up belongs to the combat code.
#pragma once

#include "game/level/assets/AssetServiceBase.h"

namespace Brimrock::Level {

class BulletAssetService : public AssetServiceBase {
public:
    using AssetServiceBase::AssetServiceBase;
};

} // namespace Brimrock::Level
