// The content kit's first location started for a benchmark: the game's sound manager in
// place and the enemy service listening as when a game starts, the first room running, and
// the rooms' own waves left out so that the enemies a benchmark places are the room's
// whole population.
#pragma once

#include "bench/support/BenchEngine.h"
#include "engine/core/Runtime.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/GameSingletons.h"

#include <memory>
#include <string>
#include <vector>

namespace BrimBench {

// The enemy service; the level is the hub's active level.
inline std::shared_ptr<Brimrock::Level::IEnemyService> StartKitLevelWithoutWaves()
{
    auto& data = Brimrock::Data::DataHub::Instance();
    if (auto chapter = data.Chapter()) chapter->SetCurrentChapter(0);
    BrimTest::PlayTheFirstPlainLevel();
    if (auto patterns = data.SpawnsData()) patterns->spawnPatterns.clear();
    // The fight's sounds play through it, as in the game's level run.
    Modules::Audio::SoundManager::PlaceFromTemplate();
    auto& hub = Brimrock::Services::ServicesHub::Instance();
    auto enemies = hub.EnemyService();
    enemies->Initialize();
    hub.LevelService()->StartLevel();
    Engine::Runtime::Step();
    return enemies;
}

// The started level with the engine around it, for the length of one benchmark; `level`
// is none when the level did not start.
class StartedKitLevel {
public:
    explicit StartedKitLevel(const std::string& name) : scope_(name)
    {
        BrimTest::ResetGameSingletons();
        enemies = StartKitLevelWithoutWaves();
        auto& hub = Brimrock::Services::ServicesHub::Instance();
        level = hub.LevelService()->ActiveLevelController();
        assets = hub.AssetServices();
    }
    ~StartedKitLevel()
    {
        enemies.reset();
        assets.reset();
        BrimTest::ResetGameSingletons();
        Brimrock::Services::SceneObjectPool::ClearAll();
    }
    StartedKitLevel(const StartedKitLevel&) = delete;
    StartedKitLevel& operator=(const StartedKitLevel&) = delete;

    // `count` enemies of `mobId` spawned on a grid of ten per row around the room's middle
    // and settled for a second of frames; false when the level is missing or a spawn fails.
    bool SpawnGrid(const std::string& mobId, int count, std::vector<Brimrock::Character::ICharacterManager*>& out)
    {
        if (!level) return false;
        for (int i = 0; i < count; ++i) {
            const Engine::Vector3 at(static_cast<float>(i % 10) - 4.5f, 0.0f, static_cast<float>(i / 10) - 2.0f);
            Brimrock::Character::ICharacterManager* enemy = enemies->EnemySpawn(mobId, at, true);
            if (!enemy) return false;
            out.push_back(enemy);
        }
        Engine::Runtime::Run(60);
        return true;
    }

    std::shared_ptr<Brimrock::Level::IEnemyService> enemies;
    std::shared_ptr<Brimrock::Level::IAssetServices> assets;
    Brimrock::Level::LevelController* level = nullptr;

private:
    EngineScope scope_;
};

} // namespace BrimBench
