// A room at war in a started level of the content kit: heroes in the room, enemies running
// their behaviour patterns against them (chasing, striking, shooting, charging), and
// projectiles in flight, all stepped together one 1/60 s frame at a time (the frame loop,
// its physics steps and every component). The busy room is 5 heroes, 60 enemies and 300
// projectiles; the stress room 5 heroes, 200 enemies and 2000 projectiles. The heroes are
// the squad: the permanent spells of the content are on them from the start, and every
// second the level's spells controller casts the next one-shot spell of the content (its
// buffs then tick on heroes and enemies). The heroes deal no damage and cannot fall, so the
// fight goes on for as long as the benchmark runs; the counter "allocs" is heap
// allocations per frame.
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameSingletons.h"
#include "devtools/game/UaService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Random.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/SnapshotStyle.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/managers/HeroManager.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/combat/spells/SpellsControllerBase.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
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
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int Heroes = 5;
// Frames before the timing starts: every entrance has landed and the patterns run.
constexpr int WarmUp = 120;
// A fresh volley of projectiles every so many frames, outside the timing.
constexpr int Volley = 120;
// A one-shot spell every so many frames, inside the timing.
constexpr int SpellEvery = 60;

class Battle : public BrimBench::StartedKitLevel {
public:
    Battle() : StartedKitLevel("battle") {}

    // The heroes in a row at the room's south side; enemies in a grid over the room, each
    // announced, with the heroes as targets.
    bool Populate(int enemyCount)
    {
        if (!level) return false;
        auto& hub = Brimrock::Services::ServicesHub::Instance();
        if (auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(hub.UaService()))
            ua->Cheats().SetIsZeroDamage(true);
        auto ranger = Brimrock::Data::DataHub::Instance().Heroes()->GetInfo("Ranger");
        Brimrock::Character::Stats stats = ranger->BaseStats();
        stats.hp = std::numeric_limits<int>::max() / 2;
        Engine::Transform* parent = level->GetTransform();
        for (int i = 0; i < Heroes; ++i) {
            auto* hero = dynamic_cast<Brimrock::Character::HeroManager*>(
                assets->Hero().InstantiateCurrentHero(parent, stats, ranger));
            if (!hero) return false;
            hero->Root()->GetTransform()->SetPosition({static_cast<float>(i) - 2.0f, 0.0f, -3.0f});
            heroes.push_back(hero);
            if (auto squad = std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(hub.HeroesGroupService()))
                squad->AddHero(hero);
        }
        const char* kinds[] = {"Goblin", "SkeletonArcher", "Troll", "Bull"};
        const int columns = enemyCount <= 60 ? 10 : 20;
        const float spacing = enemyCount <= 60 ? 1.0f : 0.5f;
        for (int i = 0; i < enemyCount; ++i) {
            const Engine::Vector3 at(static_cast<float>(i % columns) * spacing - 4.5f, 0.0f,
                                     static_cast<float>(i / columns) * spacing - 2.0f);
            Brimrock::Character::ICharacterManager* enemy = enemies->EnemySpawn(kinds[i % 4], at, true);
            auto* manager = dynamic_cast<Brimrock::Character::EnemyManager*>(enemy);
            if (!manager || !manager->EnemyBehaviourController()) return false;
            manager->EnemyBehaviourController()->SetTargets(heroes);
        }
        return static_cast<int>(enemies->Enemies().size()) == enemyCount;
    }

    // Slow arrows of the enemies in every direction from points over the room.
    void Launch(int count)
    {
        const Engine::AnimationCurve flat({{0.0f, 0.0f}, {1.0f, 0.0f}});
        const Engine::AnimationCurve one({{0.0f, 1.0f}, {1.0f, 1.0f}});
        for (int i = 0; i < count; ++i) {
            Engine::GameObject* object = assets->Bullet().GetBullet("Arrow", level->GetTransform());
            object->GetTransform()->SetPosition({Engine::Random::Range(-4.0f, 4.0f), 1.0f, Engine::Random::Range(-3.0f, 3.0f)});
            auto* bullet = dynamic_cast<Brimrock::Combat::BulletFlyBehaviour*>(
                Brimrock::Combat::RangeAttack::GetBulletBehaviour(object));
            const float angle = Engine::Random::Range(0.0f, 6.2831853f);
            bullet->Initialize(nullptr, nullptr, Brimrock::Services::LayerManager::EnemyLayer(), "", 0.0f, 100.0f,
                               100.0f, one, true, false, nullptr);
            bullet->SetStats({std::sin(angle), 0.0f, std::cos(angle)}, flat, false, false, 1, false, {}, std::nullopt);
        }
    }

    // The level's spells controller and its one-shot spells; the permanent ones are cast now.
    bool PrepareSpells()
    {
        spells = level ? dynamic_cast<Brimrock::Combat::SpellsControllerBase*>(level->UltimateController()) : nullptr;
        if (!spells) return false;
        for (const auto& spell : spells->Spells()) {
            if (!spell) continue;
            if (spell->IsPermanent())
                spells->CastPermanentSpell(spell);
            else
                oneShots.push_back(spell);
        }
        return !oneShots.empty();
    }
    void CastNext() { spells->CastSpell(oneShots[next++ % oneShots.size()]); }

    std::vector<Brimrock::Character::ICharacterManager*> heroes;
    Brimrock::Combat::SpellsControllerBase* spells = nullptr;
    std::vector<Brimrock::Data::Spell::SpellPtr> oneShots;
    std::size_t next = 0;
};

void RunBattle(benchmark::State& state, int enemyCount, int projectiles)
{
    Battle room;
    if (!room.Populate(enemyCount)) {
        state.SkipWithError("the room was not populated whole");
        return;
    }
    if (!room.PrepareSpells()) {
        state.SkipWithError("the level has no spells controller or no one-shot spell");
        return;
    }
    Engine::Runtime::Run(WarmUp);
    Brimrock::Services::SceneObjectPool::DeactivateActivePools();
    room.Launch(projectiles);
    Engine::Runtime::Step();
    long allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        if (frames % SpellEvery == 0) room.CastNext();
        Engine::Runtime::Step();
        allocations += AllocationCount() - before;
        if (++frames % Volley == 0) {
            state.PauseTiming();
            Brimrock::Services::SceneObjectPool::DeactivateActivePools();
            room.Launch(projectiles);
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = enemyCount;
    state.counters["projectiles"] = projectiles;
    state.counters["spells"] = static_cast<double>(room.next);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BusyRoomFrame(benchmark::State& state) { RunBattle(state, 60, 300); }
void BM_StressRoomFrame(benchmark::State& state) { RunBattle(state, 200, 2000); }

// A picture of the busy room at the default size, as --snapshot-dir takes one each second:
// the room's blocks, every character, projectile and pickup, and the legend.
void BM_BusyRoomSnapshot(benchmark::State& state)
{
    Battle room;
    if (!room.Populate(60)) {
        state.SkipWithError("the room was not populated whole");
        return;
    }
    Engine::Runtime::Run(WarmUp);
    Brimrock::Services::SceneObjectPool::DeactivateActivePools();
    room.Launch(300);
    Engine::Runtime::Step();
    int styled = 0;
    for (Engine::GameObject* go : Engine::GameObject::AllLive())
        styled += go->ActiveInHierarchy() && go->GetComponent<Engine::SnapshotStyle>() ? 1 : 0;
    // The room's cells, the heroes, the enemies and the volley must all be in the picture.
    if (styled < 60 + Heroes + 300 || room.enemies->Enemies().size() < 54) {
        const std::string why = "the busy room is not whole: " + std::to_string(styled) + " styled objects";
        state.SkipWithError(why.c_str());
        return;
    }
    std::size_t pixels = 0;
    for (auto _ : state) {
        auto picture = Engine::SceneSnapshot::Capture();
        pixels = picture->GetPixels32().size();
        benchmark::DoNotOptimize(picture);
    }
    state.counters["styled"] = styled;
    state.counters["pixels"] = static_cast<double>(pixels);
}

} // namespace

BENCHMARK(BM_BusyRoomFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressRoomFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyRoomSnapshot)->Unit(benchmark::kMillisecond);
