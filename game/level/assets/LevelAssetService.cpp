#include "game/level/assets/LevelAssetService.h"

#include "game/level/LevelController.h"
#include "game/level/loot/LootStorage.h"

namespace Brimrock::Level {

LevelController* LevelAssetService::InstantiateLevel(const std::string& path, Engine::Transform* parent)
{
    LevelController* controller = Instantiate<LevelController>(path, parent);
    // The level's coins are counted on the level object itself.
    if (controller) controller->GetGameObject()->AddComponent<LootStorage>();
    return controller;
}

} // namespace Brimrock::Level
