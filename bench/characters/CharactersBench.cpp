// Characters of the content kit assembled by the game's asset services in a started level:
// one hero and one enemy (each with every part built so far), and a wave of 60 enemies
// spawned through the enemy service with their entrances in one frame. And the squad's
// formation laid out for 3, 10 and 25 heroes (the layout a spawn, a pick or a death runs).
#include "tests/support/GameSingletons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/squad/HeroesFormation.h"
#include "game/services/data/TuningRecords.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"

#include "bench/support/BenchEngine.h"
#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int WaveSize = 60;
// Frames (1/60 s) after which every effect of a wave has ended.
constexpr int EffectsSettle = 180;

// The first room of the first location, started, without its own waves.
class StartedLevel : public BrimBench::StartedKitLevel {
public:
    StartedLevel() : StartedKitLevel("characters") {}
};

void BM_AssembleOneHeroAndOneEnemy(benchmark::State& state)
{
    StartedLevel room;
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    auto ranger = Brimrock::Data::DataHub::Instance().Heroes()->GetInfo("Ranger");
    Engine::Transform* parent = room.level->GetTransform();
    for (auto _ : state) {
        auto* hero = room.assets->Hero().InstantiateCurrentHero(parent, ranger->BaseStats(), ranger);
        auto* enemy = room.assets->Enemy().InstantiateEnemy("Goblin", parent, Engine::Vector3(2, 0, 2));
        if (!hero || !enemy) {
            state.SkipWithError("a character was not built");
            break;
        }
        state.PauseTiming();
        Engine::Destroy(hero->Root());
        Engine::Destroy(enemy->Root());
        state.ResumeTiming();
    }
}

void BM_WaveOf60EnemiesSpawnedInOneFrame(benchmark::State& state)
{
    StartedLevel room;
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < WaveSize; ++i) {
            const Engine::Vector3 at(static_cast<float>(i % 10) - 4.5f, 0.0f, static_cast<float>(i / 10) - 2.5f);
            room.enemies->EnemySpawnTryPerformAction(i % 2 ? "Goblin" : "SkeletonArcher", at, nullptr);
        }
        Engine::Runtime::Step();
        state.PauseTiming();
        if (room.enemies->Enemies().size() != WaveSize) state.SkipWithError("the wave was not spawned whole");
        room.enemies->Dispose();
        room.enemies->Initialize();
        // Long enough for the spawn effects to end and go back to their pool, as in play.
        Engine::Runtime::Run(EffectsSettle);
        state.ResumeTiming();
    }
    state.counters["enemies"] = WaveSize;
}

// Heroes of the formation: it keys its slots by them and reads nothing else.
struct FormationMember final : Brimrock::Character::ICharacterManager {};

// Eight heroes a ring, the inner rings first, preferred angles spread around each ring.
void BM_FormationLayout(benchmark::State& state)
{
    BrimBench::EngineScope scope("formation");
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<FormationMember> members(count);
    Brimrock::HeroesGroup::HeroesFormation formation(std::make_shared<Brimrock::Data::HeroesGroupData>(), nullptr);
    for (std::size_t i = 0; i < count; ++i)
        formation.AddHero(&members[i], 0.6f, static_cast<float>((i * 45) % 360), static_cast<int>(i / 8), false);
    for (auto _ : state) {
        formation.UpdateFormation();
        benchmark::DoNotOptimize(formation.MaxSlotDistance());
    }
    state.counters["heroes"] = static_cast<double>(count);
    state.counters["pack_radius"] = formation.Radius();
}

} // namespace

BENCHMARK(BM_FormationLayout)->Arg(3)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleOneHeroAndOneEnemy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveOf60EnemiesSpawnedInOneFrame)->Unit(benchmark::kMillisecond);
