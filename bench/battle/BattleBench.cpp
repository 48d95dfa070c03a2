// A room at war in a started level of the content kit: heroes in the room, enemies running
// their behaviour patterns against them (chasing, striking, shooting, charging), and
// arrows in flight, all stepped together one 1/60 s frame at a time (the frame loop, its
// physics steps and every component). The busy room is 5 heroes, 60 enemies and 300
// projectiles with loot flying; the stress room 5 heroes, 200 enemies and 2000
// projectiles; BM_BattleFrame draws the growth curves over the enemies and over the
// projectiles. The heroes are the squad: the permanent spells of the content are on them
// from the start, and every second the level's spells controller casts the next one-shot
// spell of the content (its buffs then tick on heroes and enemies). The heroes deal no
// damage and cannot fall, and the room's exits are shut, so the fight stays in one room
// for as long as a run lasts; a run checks that it did (same room, at least 90 % of the
// enemies) and fails otherwise. Nobody dies, so the busy room's loot comes twice a second
// as the arrows are replaced, outside the timing: an enemy near a hero drops its loot as
// its death would (its container, which sends out the crystals), the enemies taking
// turns; the crystals fall, the heroes walk into them as they land, and they rise, fly to
// a hero and are collected. A busy room whose heroes collected none fails.
// Before the timing the room fights with its volley, each one-shot spell once and its
// loot, so that the pools have grown to what the fight needs, then every pool gets some
// room to spare (the loot pools twice what the warm-up had out) and every resting
// projectile object is made ready as a launch leaves it. Counters: "allocs" is heap
// allocations per frame (the collision library's blocks included: its allocator takes
// them through operator new), "warmAllocs" those of all frames after the first two
// seconds, "inFlight" the fewest arrows in flight before those that ended are replaced
// (every 10 frames), "loot" the fewest crystals out (falling, lying or flying) at the
// same moments, "alive" the enemies at the end. The busy and stress rooms report
// an error instead of a figure when a warm frame allocated.
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameSingletons.h"
#include "devtools/game/UaService.h"
#include "engine/core/BlockPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/SnapshotStyle.h"
#include "engine/threading/ThreadPool.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/managers/HeroManager.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/combat/spells/SpellsControllerBase.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/LevelController.h"
#include "game/level/LootItemType.h"
#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/level/objects/ExitArc.h"
#include "game/level/loot/ContainerLoot.h"
#include "game/level/loot/DropLoot.h"
#include "game/level/loot/LootItem.h"
#include "game/level/objects/LevelMarkers.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"
#include "modules/audio/SoundManager.h"

#include "bench/support/BenchEngine.h"
#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int Heroes = 5;
// Frames before the timing starts: every entrance has landed and the patterns run.
constexpr int WarmUp = 120;
// Every so many frames, outside the timing, the arrows that ended are replaced, so that
// the room keeps its count of projectiles in flight, and the room is checked.
constexpr int TopUpEvery = 10;
// Frames of the timing after which the allocations count as those of warm frames.
constexpr int PoolsWarm = 120;
// Frames for the longest lived effect of the content (2 s) to end.
constexpr int EffectsEnd = 120;
// A one-shot spell every so many frames, inside the timing.
constexpr int SpellEvery = 60;
// Timed frames of one run: a fixed count, so that a figure never depends on how many
// iterations the library picks, and ten spells in each run.
constexpr int TimedFrames = 600;
// The slowest arrow of the content, in units per second.
constexpr float ArrowSpeed = 8.0f;
// An enemy this near a hero drops its loot where the heroes walk into it.
constexpr float NearHero = 1.5f;
// An enemy's loot every so many frames, outside the timing, as the arrows are replaced:
// two deaths a second, a squad that clears a room of 60 in half a minute.
constexpr int LootEvery = 30;
// Containers of the latest drops that stay: a drop's crystals leave it within a tenth of a
// second, and a room that never ends would keep every container of the run.
constexpr std::size_t KeptContainers = 3;

class Battle : public BrimBench::StartedKitLevel {
public:
    Battle() : StartedKitLevel("battle") {}

    // The heroes in a row at the room's south side; enemies in a grid over the room, each
    // announced, with the heroes as targets. The room's exits are shut for good: a hero
    // shoved into one would start the next room, which is not the room measured.
    bool Populate(int enemyCount)
    {
        if (!level) return false;
        auto& hub = Brimrock::Services::ServicesHub::Instance();
        if (auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(hub.UaService()))
            ua->Cheats().SetIsZeroDamage(true);
        ShutExits();
        room = level->CurrentRoomIndex();
        auto& levelEvents = hub.EventsService()->LevelEvents();
        roomChanges = levelEvents.RoomChanged()->Subscribe([this](Brimrock::Level::LevelController*) { ++changes; });
        levelEvents.OnArcEntered().Add(Brimrock::Services::Events::ListenerId::Of(this), [this] { ++changes; });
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
        placed = enemyCount;
        return static_cast<int>(enemies->Enemies().size()) == enemyCount;
    }
    ~Battle()
    {
        if (roomChanges) roomChanges->Dispose();
        if (auto events = Brimrock::Services::ServicesHub::Instance().EventsService()) {
            events->LevelEvents().OnArcEntered().Remove(Brimrock::Services::Events::ListenerId::Of(this));
            if (loot) events->CharacterEvents().OnLootItemCollected().Remove(Brimrock::Services::Events::ListenerId::Of(this));
        }
    }

    // From now on DropLoot drops, and the pick-ups are counted as the game reports them.
    void StartLoot()
    {
        loot = true;
        auto events = Brimrock::Services::ServicesHub::Instance().EventsService();
        events->CharacterEvents().OnLootItemCollected().Add(
            Brimrock::Services::Events::ListenerId::Of(this),
            [this](Brimrock::Character::ICharacterManager*, Brimrock::Level::LootItemType) { ++collected; });
    }
    // One enemy near the heroes drops its loot as its death would (its container, which
    // sends out its crystals), though it lives on; the enemies take turns. Nothing while the loot is off or no enemy is near a hero.
    void DropLoot()
    {
        if (!loot) return;
        while (containers.size() >= KeptContainers) {
            if (Engine::GameObject* spent = containers.front().Get()) Engine::DestroyImmediate(spent);
            containers.pop_front();
        }
        const auto& all = enemies->Enemies();
        for (std::size_t n = 0; n < all.size(); ++n) {
            const std::size_t at = (turn + n) % all.size();
            auto* enemy = dynamic_cast<Brimrock::Character::EnemyManager*>(all[at]);
            Engine::GameObject* root = enemy ? enemy->Root() : nullptr;
            if (!root || !root->GetComponent<Brimrock::Level::DropLoot>() || !enemy->EnemyInfo()) continue;
            Engine::GameObject* hero = NearestHero(root->GetTransform()->Position(), NearHero);
            if (!hero) continue;
            turn = at + 1;
            // The drop of a stand-in, made for this one drop: the enemy keeps its own, with
            // the container it has waiting, for a death of its own in a timed frame (a spell
            // may kill), which must not find it taken and make one.
            Engine::GameObject* dropper = Engine::GameObject::Create("LootDropper");
            auto* drop = dropper->AddComponent<Brimrock::Level::DropLoot>();
            drop->Initialize(enemy, enemy->EnemyInfo(), Brimrock::Services::ServicesHub::Instance().EventsService());
            if (Brimrock::Level::ContainerLoot* container = drop->DropContainerLoot(enemy, *enemy->EnemyInfo()))
                containers.emplace_back(container->GetGameObject());
            Engine::DestroyImmediate(dropper);
            return;
        }
    }
    // Coins and crystals falling, lying or flying to a hero.
    static int LootOut()
    {
        return static_cast<int>(Engine::FindObjectsOfType<Brimrock::Level::LootItem>().size());
    }

    // Arrows of the enemies, aimed at the heroes' layer, in every direction from points
    // over the room, as many as make `count` in flight.
    void Launch(int count)
    {
        const Engine::AnimationCurve flat({{0.0f, 0.0f}, {1.0f, 0.0f}});
        const Engine::AnimationCurve one({{0.0f, 1.0f}, {1.0f, 1.0f}});
        std::erase_if(arrows, [](const Engine::Handle<Engine::GameObject>& arrow) {
            return !arrow || !arrow->ActiveInHierarchy();
        });
        for (int i = static_cast<int>(arrows.size()); i < count; ++i) {
            Engine::GameObject* object = assets->Bullet().GetBullet("Arrow", level->GetTransform());
            object->GetTransform()->SetPosition({Engine::Random::Range(-4.0f, 4.0f), 1.0f, Engine::Random::Range(-3.0f, 3.0f)});
            auto* bullet = dynamic_cast<Brimrock::Combat::BulletFlyBehaviour*>(
                Brimrock::Combat::RangeAttack::GetBulletBehaviour(object));
            const float angle = Engine::Random::Range(0.0f, 6.2831853f);
            bullet->Initialize(nullptr, nullptr, Brimrock::Services::LayerManager::PlayerLayer(), "", ArrowSpeed, 100.0f,
                               100.0f, one, true, false, nullptr);
            bullet->SetStats({std::sin(angle), 0.0f, std::cos(angle)}, flat, false, false, 1, false, {}, std::nullopt);
            arrows.emplace_back(object);
        }
    }
    // Arrows still flying.
    int InFlight() const
    {
        int flying = 0;
        for (const auto& arrow : arrows) flying += arrow && arrow->ActiveInHierarchy() ? 1 : 0;
        return flying;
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

    // Before the timing: the fight with its volley and each one-shot spell once, until the
    // last spell's effects have ended, so that every pool holds what the fight needs. The
    // timed frames then cast the spells again from the first.
    [[gnu::noipa]] void WarmPools(int projectiles)
    {
        Launch(projectiles);
        const int frames = static_cast<int>(oneShots.size()) * SpellEvery + EffectsEnd;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % SpellEvery == 0 && frame < static_cast<int>(oneShots.size()) * SpellEvery) CastNext();
            Engine::Runtime::Step();
            if ((frame + 1) % TopUpEvery == 0) Launch(projectiles);
            if ((frame + 1) % LootEvery == 0) DropLoot();
        }
        next = 0;
    }
    // The warm-up's fight is not the timed one: where many objects of a kind are in use
    // at once (a volley's hits, the arrows), a later moment may need a few more than it
    // did. Every pool gets an eighth (and two) more resting objects than it grew to; so do
    // the blocks of tweens and delayed calls, the scheduler's lists of timed calls, every
    // sound played so far (in copies of its instance), the agent crowd (which would
    // otherwise be rebuilt whole in a timed frame once more agents walk at once than ever
    // before), and the lists of children. The hit
    // effects on a character peak at random, now on one, now on another: the busiest of a
    // kind in the warm-up shows what any of them may meet, so the lists of alike objects
    // (each hero's effects, each troll's) first get the room of the longest of them.
    static void PoolHeadroom()
    {
        using Brimrock::Services::SceneObjectPool;
        for (const std::string& path : SceneObjectPool::Paths())
            SceneObjectPool::Grow(path, static_cast<int>(SceneObjectPool::Count(path) / 8) + 2);
        std::map<std::pair<std::string, std::string>, std::size_t> longest;
        auto kind = [](const Engine::Transform* t) {
            const Engine::Transform* parent = t->Parent();
            return std::make_pair(t->GetGameObject()->Name(), parent ? parent->GetGameObject()->Name() : std::string());
        };
        for (Engine::GameObject* go : Engine::GameObject::AllLive()) {
            std::size_t& room = longest[kind(go->GetTransform())];
            room = std::max(room, go->GetTransform()->Children().capacity());
        }
        for (Engine::GameObject* go : Engine::GameObject::AllLive()) {
            Engine::Transform* t = go->GetTransform();
            t->ReserveChildren(longest[kind(t)]);
            t->AddChildHeadroom();
        }
        Engine::BlockPool::AddHeadroom();
        Engine::NavMesh::AddAgentHeadroom();
        if (auto* scheduler = dynamic_cast<Corvel::Scheduling::Scheduler*>(Corvel::Scheduling::Scheduler::Instance()))
            scheduler->AddHeadroom();
        if (auto* sounds = Modules::Audio::SoundManager::InstanceIfExist()) sounds->AddHeadroom();
    }

    // How many crystals are out at once swings with whose turns to drop come
    // together (a troll drops two crystals, the others one) and how far each flies: the
    // loot pools get room for twice the most the warm-up's stream had out.
    void LootRoom() const
    {
        using Brimrock::Services::SceneObjectPool;
        if (!loot) return;
        for (const char* path : {Brimrock::Level::AssetPaths::Loots::Coin, Brimrock::Level::AssetPaths::Loots::ManaCrystal})
            SceneObjectPool::Grow(path, static_cast<int>(SceneObjectPool::Count(path)));
    }

    // The whole fight strikes at the few heroes, and any one of them may at some moment
    // wear more hit effects than the busiest did in the warm-up: each hero's list of
    // effects gets room for every pooled effect at once, which no moment can pass
    // without the pools growing first.
    void SquadEffectsRoom() const
    {
        using Brimrock::Services::SceneObjectPool;
        auto vfx = Brimrock::Data::DataHub::Instance().Vfx();
        if (!vfx) return;
        std::size_t effects = 0;
        for (const std::string& path : vfx->infoPathsByIdes.Values()) effects += SceneObjectPool::Count(path);
        for (Brimrock::Character::ICharacterManager* hero : heroes) {
            Brimrock::Character::ISkinHandler* skin = hero->SkinHandler();
            if (Engine::Transform* list = skin ? skin->EffectsRoot() : nullptr)
                list->ReserveChildren(static_cast<std::size_t>(list->ChildCount()) + effects);
        }
    }

    // The pool hands out its earliest made resting object, so an object the warm-up never
    // launched (the headroom above all) is first taken when more projectiles fly at once
    // than ever before, and that first launch makes its flight behaviour and, for a shot
    // of the squad, the markers of the squad's abilities. Every resting projectile object
    // gets its behaviour now, and every arrow (the squad's rangers shoot arrows) the
    // squad's markers, as a shot of each hero would leave them; the objects go back to
    // the pool unlaunched.
    void PrimeProjectiles() const
    {
        using Brimrock::Services::SceneObjectPool;
        auto bullets = Brimrock::Data::DataHub::Instance().Bullets();
        if (!bullets) return;
        const std::string arrowPath =
            bullets->infoPathsByIdes.ContainsKey("Arrow") ? bullets->infoPathsByIdes.At("Arrow") : std::string();
        std::vector<Engine::GameObject*> taken;
        for (const std::string& path : bullets->infoPathsByIdes.Values()) {
            taken.clear();
            const std::size_t count = SceneObjectPool::Count(path);
            for (std::size_t i = 0; i < count; ++i) {
                Engine::GameObject* object = SceneObjectPool::Get(path);
                if (!object) break;
                Brimrock::Combat::RangeAttack::GetBulletBehaviour(object);
                if (path == arrowPath)
                    for (Brimrock::Character::ICharacterManager* hero : heroes)
                        if (Brimrock::Combat::AbilitiesHandler* abilities = hero->AbilitiesHandler())
                            abilities->AddBulletBuffs(object);
                taken.push_back(object);
            }
            for (Engine::GameObject* object : taken) SceneObjectPool::Deactivate(object);
        }
    }

    // The level bakes navigation on worker threads (its next room; a bake whose handle was
    // dropped after a worker began it is finished unseen). The timing waits until the
    // workers have no work left, so that neither their work nor their allocations fall into timed frames: every
    // worker must take one waiting call of a round at once, which it can only when it has
    // finished what was queued before; work that such work queues meanwhile is behind the
    // next round. At most half a minute per round.
    static void DrainWorkers()
    {
        Engine::ThreadPool& pool = Engine::ThreadPool::Shared();
        const int workers = pool.WorkerCount();
        struct Round {
            std::mutex mutex;
            std::condition_variable changed;
            int arrived = 0;
        };
        for (int round = 0; round < 3 && workers > 0; ++round) {
            auto gate = std::make_shared<Round>();
            for (int i = 0; i < workers; ++i)
                pool.Run([gate, workers] {
                    std::unique_lock lock(gate->mutex);
                    ++gate->arrived;
                    gate->changed.notify_all();
                    gate->changed.wait(lock, [&] { return gate->arrived >= workers; });
                });
            std::unique_lock lock(gate->mutex);
            gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->arrived >= workers; });
        }
    }

    // Why the room is no longer the one measured, or empty: the same room, no exit taken,
    // at least 90 % of the enemies placed still in it.
    std::string Broken() const
    {
        if (changes > 0 || level->CurrentRoomIndex() != room) return "the room changed";
        const int alive = static_cast<int>(enemies->Enemies().size());
        if (alive * 10 < placed * 9)
            return "the room lost its crowd: " + std::to_string(alive) + " of " + std::to_string(placed) + " enemies";
        return {};
    }

    std::vector<Brimrock::Character::ICharacterManager*> heroes;
    Brimrock::Combat::SpellsControllerBase* spells = nullptr;
    std::vector<Brimrock::Data::Spell::SpellPtr> oneShots;
    std::size_t next = 0;
    std::vector<Engine::Handle<Engine::GameObject>> arrows;
    // Loot items the heroes collected.
    int collected = 0;

private:
    // The root of the hero nearest to `at` within `reach`, or none.
    Engine::GameObject* NearestHero(const Engine::Vector3& at, float reach) const
    {
        Engine::GameObject* nearest = nullptr;
        for (Brimrock::Character::ICharacterManager* hero : heroes) {
            Engine::GameObject* root = hero->Root();
            if (!root) continue;
            const float distance = Engine::Vector3::Distance(at, root->GetTransform()->Position());
            if (distance <= reach) {
                reach = distance;
                nearest = root;
            }
        }
        return nearest;
    }

    // Every collider of the room's exits off; the room never finishes while its enemies
    // live, so nothing turns them on again.
    static void ShutExits()
    {
        for (Engine::GameObject* go : Engine::GameObject::AllLive()) {
            if (!go->GetComponent<Brimrock::Level::ExitArc>() && !go->GetComponent<Brimrock::Level::LevelExit>() &&
                !go->GetComponent<Brimrock::Level::AutoArcEnter>())
                continue;
            for (Engine::Collider* collider : go->GetComponentsInChildren<Engine::Collider>(true))
                collider->SetEnabled(false);
        }
    }

    int room = 0;
    int placed = 0;
    int changes = 0;
    Engine::DisposablePtr roomChanges;
    bool loot = false;
    // The enemy whose turn to drop comes next, from the start of the list.
    std::size_t turn = 0;
    std::deque<Engine::Handle<Engine::GameObject>> containers;
};

// One timed frame: the next one-shot spell when its second has come, then the frame loop.
// The frames before the pools count as warm and those after are separate functions, kept
// out of line (not folded together, not left by a jump), so that an allocation profile
// tells a pool still growing in the first timed frames (under SettlingFrame) from an
// allocation of a warm frame (under WarmFrame).
void Frame(Battle& room, int frame)
{
    if (frame % SpellEvery == 0) room.CastNext();
    Engine::Runtime::Step();
    benchmark::ClobberMemory();
}
[[gnu::noipa]] void SettlingFrame(Battle& room, int frame) { Frame(room, frame); }
[[gnu::noipa]] void WarmFrame(Battle& room, int frame) { Frame(room, frame); }

// One frame of a room at war, timed; the room is checked as its arrows are replaced and at
// the end, and a run whose room changed or lost its crowd reports that instead of a
// figure. With `noWarmAllocations`, so does a run whose warm frames allocated at all.
void RunBattle(benchmark::State& state, int enemyCount, int projectiles, bool noWarmAllocations, bool loot = false)
{
    // The benchmark library as packaged here crashes as it sums the repetitions when the first
    // one failed and a later one did not. A run that failed once fails its later repetitions
    // with the first reason: no summary of the runs that passed is printed as a figure either.
    static std::map<std::tuple<int, int, bool, bool>, std::string> failures;
    const auto run = std::make_tuple(enemyCount, projectiles, noWarmAllocations, loot);
    auto fail = [&](const std::string& why) {
        failures.try_emplace(run, why);
        state.SkipWithError(why.c_str());
    };
    if (auto earlier = failures.find(run); earlier != failures.end()) {
        fail("an earlier repetition failed: " + earlier->second);
        return;
    }
    Battle room;
    if (!room.Populate(enemyCount)) {
        fail("the room was not populated whole");
        return;
    }
    if (!room.PrepareSpells()) {
        fail("the level has no spells controller or no one-shot spell");
        return;
    }
    Engine::Runtime::Run(WarmUp);
    if (loot) room.StartLoot();
    room.WarmPools(projectiles);
    Brimrock::Services::SceneObjectPool::DeactivateActivePools();
    room.LootRoom();
    Battle::PoolHeadroom();
    room.SquadEffectsRoom();
    room.PrimeProjectiles();
    Battle::DrainWorkers();
    room.Launch(projectiles);
    room.DropLoot();
    Engine::Runtime::Step();
    long allocations = 0;
    long warmAllocations = 0;
    int frames = 0;
    int leastInFlight = projectiles;
    int leastLoot = std::numeric_limits<int>::max();
    std::string broken;
    for (auto _ : state) {
        const long before = AllocationCount();
        if (frames < PoolsWarm)
            SettlingFrame(room, frames);
        else
            WarmFrame(room, frames);
        const long made = AllocationCount() - before;
        allocations += made;
        if (frames >= PoolsWarm) warmAllocations += made;
        if (++frames % TopUpEvery == 0) {
            state.PauseTiming();
            leastInFlight = std::min(leastInFlight, room.InFlight());
            if (loot) leastLoot = std::min(leastLoot, Battle::LootOut());
            broken = room.Broken();
            if (broken.empty()) room.Launch(projectiles);
            if (broken.empty() && frames % LootEvery == 0) room.DropLoot();
            state.ResumeTiming();
            if (!broken.empty()) {
                fail(broken);
                break;
            }
        }
    }
    if (!broken.empty()) return;
    if (broken = room.Broken(); !broken.empty()) {
        fail(broken);
        return;
    }
    if (loot && room.collected == 0) {
        fail("no loot was collected: the heroes picked up none of the crystals dropped near them");
        return;
    }
    if (noWarmAllocations && warmAllocations > 0) {
        fail(std::to_string(warmAllocations) + " heap allocations in the " + std::to_string(frames - PoolsWarm) +
             " warm frames (the pools are warm after the first " + std::to_string(PoolsWarm) +
             "); an allocation profile of this run shows their sites under WarmFrame");
        return;
    }
    state.counters["enemies"] = enemyCount;
    state.counters["alive"] = static_cast<double>(room.enemies->Enemies().size());
    state.counters["projectiles"] = projectiles;
    state.counters["inFlight"] = leastInFlight;
    state.counters["spells"] = static_cast<double>(room.next);
    if (loot) state.counters["loot"] = leastLoot;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["warmAllocs"] = static_cast<double>(warmAllocations);
}

// The busy and stress rooms must not allocate once their pools are warm.
void BM_BusyRoomFrame(benchmark::State& state) { RunBattle(state, 60, 300, true, true); }
void BM_StressRoomFrame(benchmark::State& state) { RunBattle(state, 200, 2000, true); }
// The growth curves: (enemies, projectiles); their allocations are counted, not refused.
void BM_BattleFrame(benchmark::State& state)
{
    RunBattle(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
}

double Least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double Most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// Three runs of a fixed frame count, with their least, median and most (wall and CPU).
void ThreeRuns(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->Iterations(TimedFrames)
        ->Repetitions(3)
        ->ComputeStatistics("min", Least)
        ->ComputeStatistics("max", Most);
}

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

BENCHMARK(BM_BusyRoomFrame)->Apply(ThreeRuns);
BENCHMARK(BM_StressRoomFrame)->Apply(ThreeRuns);
BENCHMARK(BM_BattleFrame)
    ->Args({30, 300})
    ->Args({60, 300})
    ->Args({120, 300})
    ->Args({240, 300})
    ->Args({480, 300})
    ->Args({60, 1000})
    ->Args({60, 2000})
    ->Args({60, 4000})
    ->Apply(ThreeRuns);
BENCHMARK(BM_BusyRoomSnapshot)->Unit(benchmark::kMillisecond);
