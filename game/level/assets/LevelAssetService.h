// The level object's asset service: the level template copied under the game root.
#pragma once

#include "game/level/assets/AssetServiceBase.h"

namespace Brimrock::Level {

class LevelController;

class LevelAssetService final : public AssetServiceBase {
public:
    using AssetServiceBase::AssetServiceBase;

    // The level controller of a copy of the template at `path`; nullptr (logged) when the
    // template is missing, an invalid-operation error when it has no level controller.
    LevelController* InstantiateLevel(const std::string& path, Engine::Transform* parent);
    // A plain copy of a linked template.
    Engine::GameObject* InstantiateFromData(Corvel::AssetLink& link, Engine::Transform* parent)
    {
        return Instantiate(link, parent);
    }
};

} // namespace Brimrock::Level
