// The content kit's first location started for a benchmark: the enemy service listening as
// when a game starts, the first room running, and the rooms' own waves left out so that
// the enemies a benchmark places are the room's whole population.
#pragma once

#include "engine/core/Runtime.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include <memory>

namespace BrimBench {

// The enemy service; the level is the hub's active level.
inline std::shared_ptr<Brimrock::Level::IEnemyService> StartKitLevelWithoutWaves()
{
    auto& data = Brimrock::Data::DataHub::Instance();
    if (auto chapter = data.Chapter()) chapter->SetCurrentChapter(0);
    if (auto patterns = data.SpawnsData()) patterns->spawnPatterns.clear();
    auto& hub = Brimrock::Services::ServicesHub::Instance();
    auto enemies = hub.EnemyService();
    enemies->Initialize();
    hub.LevelService()->StartLevel();
    Engine::Runtime::Step();
    return enemies;
}

} // namespace BrimBench
