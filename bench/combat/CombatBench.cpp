// Combat in a started level of the content kit: 2000 arrows in flight over the first room,
// one physics step of their flight; and one target choice of each of five Rangers over a
// wave of 60 enemies (the aim score of every hero over every enemy).
#include "tests/support/GameSingletons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Random.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/managers/HeroManager.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"

#include "bench/support/BenchEngine.h"
#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Projectiles = 2000;
constexpr int WaveSize = 60;
constexpr int Heroes = 5;

// The first room of the first location, started, without its own waves.
class StartedLevel : public BrimBench::StartedKitLevel {
public:
    StartedLevel() : StartedKitLevel("combat") {}
};

// Slow arrows in every direction from points over the room, so most of them fly on.
void Launch(StartedLevel& room, std::vector<Brimrock::Combat::BulletFlyBehaviour*>& bullets)
{
    Brimrock::Services::SceneObjectPool::DeactivateActivePools();
    bullets.clear();
    const Engine::AnimationCurve flat({{0.0f, 0.0f}, {1.0f, 0.0f}});
    const Engine::AnimationCurve one({{0.0f, 1.0f}, {1.0f, 1.0f}});
    for (int i = 0; i < Projectiles; ++i) {
        Engine::GameObject* object = room.assets->Bullet().GetBullet("Arrow", room.level->GetTransform());
        object->GetTransform()->SetPosition({Engine::Random::Range(-4.0f, 4.0f), 1.0f, Engine::Random::Range(-3.0f, 3.0f)});
        auto* bullet = dynamic_cast<Brimrock::Combat::BulletFlyBehaviour*>(
            Brimrock::Combat::RangeAttack::GetBulletBehaviour(object));
        const float angle = Engine::Random::Range(0.0f, 6.2831853f);
        bullet->Initialize(nullptr, nullptr, Brimrock::Services::LayerManager::EnemyLayer(), "", 0.5f, 100.0f, 100.0f,
                           one, true, false, nullptr);
        bullet->SetStats({std::sin(angle), 0.0f, std::cos(angle)}, flat, false, false, 1, false, {}, std::nullopt);
        bullets.push_back(bullet);
    }
}

void BM_2000ProjectilesOnePhysicsStep(benchmark::State& state)
{
    StartedLevel room;
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    std::vector<Brimrock::Combat::BulletFlyBehaviour*> bullets;
    Launch(room, bullets);
    int steps = 0;
    for (auto _ : state) {
        for (Brimrock::Combat::BulletFlyBehaviour* bullet : bullets) bullet->FixedUpdate();
        // The flights end at walls over time: a fresh volley every 100 steps.
        if (++steps % 100 == 0) {
            state.PauseTiming();
            Launch(room, bullets);
            state.ResumeTiming();
        }
    }
    state.counters["projectiles"] = Projectiles;
}

void BM_TargetUpdateOf5HeroesOver60Enemies(benchmark::State& state)
{
    StartedLevel room;
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    auto ranger = Brimrock::Data::DataHub::Instance().Heroes()->GetInfo("Ranger");
    Engine::Transform* parent = room.level->GetTransform();
    std::vector<const Brimrock::Combat::HeroAim*> aims;
    for (int i = 0; i < Heroes; ++i) {
        auto* hero = dynamic_cast<Brimrock::Character::HeroManager*>(
            room.assets->Hero().InstantiateCurrentHero(parent, ranger->BaseStats(), ranger));
        if (!hero || !hero->HeroAttack()) continue;
        hero->Root()->GetTransform()->SetPosition({static_cast<float>(i) - 2.0f, 0.0f, -3.0f});
        aims.push_back(hero->HeroAttack()->Aim());
    }
    if (aims.size() != Heroes) state.SkipWithError("the squad was not built whole");
    for (int i = 0; i < WaveSize; ++i) {
        const Engine::Vector3 at(static_cast<float>(i % 10) - 4.5f, 0.0f, static_cast<float>(i / 10) - 2.5f);
        room.enemies->EnemySpawn(i % 2 ? "Goblin" : "SkeletonArcher", at, false);
    }
    if (room.enemies->Enemies().size() != WaveSize) state.SkipWithError("the wave was not spawned whole");
    // Every hero scores every enemy, as when the moving squad re-targets at each update.
    for (auto _ : state)
        for (const Brimrock::Combat::HeroAim* aim : aims) benchmark::DoNotOptimize(aim->GetNewTarget());
    state.counters["heroes"] = Heroes;
    state.counters["enemies"] = WaveSize;
}

} // namespace

BENCHMARK(BM_2000ProjectilesOnePhysicsStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TargetUpdateOf5HeroesOver60Enemies)->Unit(benchmark::kMicrosecond);
