// A room of the content kit with 60 enemies standing in it (assembled by the asset
// services around a stand-in manager, as the headless run has them until characters
// exist): one frame of the room, and the nearest-enemy look-up that each hero's aiming
// makes, against the live list.
#include "tests/support/GameSingletons.h"
#include "engine/content/Serialization.h"
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include "bench/support/BenchEngine.h"
#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace EnemiesBench {

class StandInEnemy final : public Engine::MonoBehaviour, public Brimrock::Character::ICharacterManager {
public:
    Engine::GameObject* Root() const override { return GetGameObject(); }
};

} // namespace EnemiesBench

BRIM_COMPONENT(EnemiesBench::StandInEnemy, "EnemiesBench")

namespace {

using Brimrock::Level::CharacterAssembly;
using Brimrock::Level::EnemyAssembly;
using Brimrock::Level::EnemyPart;

constexpr int EnemyCount = 60;

void ResetProcessState()
{
    BrimTest::ResetGameSingletons();
}

// The first room of the first location, started, with its own waves left out so that the
// 60 enemies placed here are the room's whole population.
class RoomWithEnemies {
public:
    RoomWithEnemies() : scope_("level-enemies")
    {
        ResetProcessState();
        saved_ = CharacterAssembly::Snapshot();
        CharacterAssembly::Register(EnemyPart::Manager, [](EnemyAssembly& a) -> Engine::Component* {
            return a.root->AddComponent<EnemiesBench::StandInEnemy>();
        });
        enemies = BrimBench::StartKitLevelWithoutWaves();
        for (int i = 0; i < EnemyCount; ++i) {
            const Engine::Vector3 position(static_cast<float>(i % 10) - 4.5f, 0.0f, static_cast<float>(i / 10) - 2.5f);
            if (enemies->EnemySpawn("Goblin", position, true)) ++spawned;
        }
        Engine::Runtime::Step();
    }
    ~RoomWithEnemies()
    {
        enemies.reset();
        CharacterAssembly::Restore(saved_);
        ResetProcessState();
    }

    std::shared_ptr<Brimrock::Level::IEnemyService> enemies;
    int spawned = 0;

private:
    BrimBench::EngineScope scope_;
    CharacterAssembly::Builders saved_;
};

void BM_RoomWith60EnemiesOneFrame(benchmark::State& state)
{
    RoomWithEnemies room;
    if (room.spawned != EnemyCount) {
        state.SkipWithError("the enemies could not be spawned");
        return;
    }
    for (auto _ : state) Engine::Runtime::Step();
    state.counters["enemies"] = static_cast<double>(room.enemies->Enemies().size());
}

void BM_NearestOf60EnemiesForFiveHeroes(benchmark::State& state)
{
    RoomWithEnemies room;
    const Engine::Vector3 heroes[] = {{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}, {2, 0, -1}, {-2, 0, -1}};
    for (auto _ : state) {
        for (const Engine::Vector3& hero : heroes) {
            float distance = 0.0f;
            benchmark::DoNotOptimize(room.enemies->GetNearestEnemy(hero, distance));
            benchmark::DoNotOptimize(distance);
        }
    }
}

} // namespace

BENCHMARK(BM_RoomWith60EnemiesOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestOf60EnemiesForFiveHeroes)->Unit(benchmark::kMicrosecond);
