// Knock-back and stuck projectiles in a started level of the content kit: the push step of
// 60 sliding goblins (their push handlers' physics-step work alone), and 100 arrows sticking
// into the level's table of stuck projectiles while it holds its limit of 30, so that
// every one of them makes room first. The counter "allocs" is heap allocations per
// iteration.
#include "tests/support/AllocationCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/physics/CharacterPushHandler.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/combat/projectiles/BulletPierceController.h"
#include "game/combat/projectiles/BulletsOnLevelController.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/physics/LayerManager.h"

#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Brimrock::Character::CharacterPushHandler;
using Brimrock::Combat::BulletFlyBehaviour;
using Type = Brimrock::Skills::BulletPierceTargetType;

// A started level with the helpers both benchmarks share: goblins to hit, and arrows that are
// launched, held and then stuck into a target by hand. Arrow must come before Stick for the same
// projectile, because it sets the target types and flight data anew.
class Room : public BrimBench::StartedKitLevel {
public:
    Room() : StartedKitLevel("knockback") {}

    bool Goblins(int count) { return SpawnGrid("Goblin", count, goblins); }
    // An arrow that may stick, held where it was launched.
    BulletFlyBehaviour* Arrow(Engine::GameObject* object = nullptr)
    {
        // Without an argument a new arrow comes from the asset service. With one, that object is
        // launched again, so a caller that keeps the behaviour from the first launch can go on
        // using it.
        if (!object) object = assets->Bullet().GetBullet("Arrow", level->GetTransform());
        object->GetTransform()->SetPosition({0.0f, 1.0f, 0.0f});
        auto* bullet = dynamic_cast<BulletFlyBehaviour*>(Brimrock::Combat::RangeAttack::GetBulletBehaviour(object));
        bullet->Initialize(nullptr, nullptr, Brimrock::Services::LayerManager::EnemyLayer(), "", 10.0f, 5.0f, 5.0f,
                           one, false, false, nullptr);
        bullet->SetStats(Engine::Vector3::right, flat, false, false, 1, false, types, std::nullopt);
        bullet->Activate(false);
        return bullet;
    }
    static void Stick(BulletFlyBehaviour* arrow, Engine::Transform* target, Type type)
    {
        // The target's own position serves as the hit point, so no collision has to be found.
        const Engine::Vector3 at = target->Position();
        arrow->PierceController()->Initialize(type, target, at, Engine::Vector3::right, Engine::Vector3::right, at);
    }

    std::vector<Brimrock::Character::ICharacterManager*> goblins;
    // The two curves are constant over 0 to 1: flat stays at 0 and one stays at 1.
    const Engine::AnimationCurve flat{{{0.0f, 0.0f}, {1.0f, 0.0f}}};
    const Engine::AnimationCurve one{{{0.0f, 1.0f}, {1.0f, 1.0f}}};
    const std::vector<Type> types{Type::Environment, Type::Character};
};

// Goblins are set sliding through the damage event, then only their push handlers are stepped. The
// hits are repeated outside the clock so that the handlers keep having a push to work on.
void BM_PushStepOf60SlidingEnemies(benchmark::State& state)
{
    Room room;
    if (!room.Goblins(60)) {
        state.SkipWithError("the room was not populated");
        return;
    }
    auto push = std::make_shared<Brimrock::Character::PushParameters>();
    push->pushTiles = 0.5f;
    // A push lasts 1 second and is renewed every 40 steps. At 50 physics steps a second that is
    // 0.8 seconds, so the next hit lands before the slide has run out.
    push->pushTime = 1.0f;
    auto events = Brimrock::Services::ServicesHub::Instance().EventsService();
    std::vector<CharacterPushHandler*> handlers;
    // A goblin without a push handler leaves a null in the list, which the timed loop skips.
    for (auto* goblin : room.goblins) handlers.push_back(goblin->Root()->GetComponent<CharacterPushHandler>());
    // Each goblin gets its own damage info, but all of them share one set of push parameters.
    const auto hitAll = [&] {
        for (auto* goblin : room.goblins)
            events->CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
                nullptr, goblin, 0, false, Engine::Vector3::right, push, nullptr,
                Brimrock::Services::Events::DamageType::None, false));
    };
    // The first hit has to come before the loop, as the repeated one is not due until step 40.
    hitAll();
    long allocations = 0;
    int steps = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        for (CharacterPushHandler* handler : handlers)
            if (handler) handler->FixedUpdate();
        // The count is closed before the repeated hits, so their allocations stay out of it.
        allocations += AllocationCount() - before;
        if (++steps % 40 == 0) {
            state.PauseTiming();
            hitAll();
            state.ResumeTiming();
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// Every iteration starts from the same state: arrows 0 to 29 fill the table and arrows 30 to 129
// are in flight. Only sticking those hundred is timed and counted; putting the state back is not.
void BM_HundredPiercesIntoAFullTable(benchmark::State& state)
{
    Room room;
    if (!room.Goblins(5)) {
        state.SkipWithError("the room was not populated");
        return;
    }
    auto* table = dynamic_cast<Brimrock::Combat::BulletsOnLevelController*>(room.level->BulletsOnLevelController());
    // The loops below have the limit of 30 written into them, so a table of another size would not
    // be exactly full and is refused.
    if (!table || table->MaxBulletsOnLevel() != 30) {
        state.SkipWithError("the level's table is missing or not the kit's");
        return;
    }
    // Index 0 is the level itself and 1 to 5 are the goblins' hit colliders; the choice of target
    // type below depends on this order.
    std::vector<Engine::Transform*> targets{room.level->GetTransform()};
    for (auto* goblin : room.goblins) targets.push_back(goblin->SkinHandler()->HitCollider()->GetTransform());
    std::vector<BulletFlyBehaviour*> arrows;
    // 30 arrows fill the table and 100 are left to be measured.
    for (int i = 0; i < 130; ++i) arrows.push_back(room.Arrow());
    for (int i = 0; i < 30; ++i) Room::Stick(arrows[i], targets[0], Type::Environment);
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The 100 that stick next are flying again; the table holds its 30.
        for (int i = 30; i < 130; ++i) room.Arrow(arrows[i]->GetGameObject());
        state.ResumeTiming();
        const long before = AllocationCount();
        for (int i = 30; i < 130; ++i) {
            // With six targets, arrow 30 gives 0 and goes into the level, arrow 31 gives 1 and
            // goes into the first goblin. Over the hundred arrows 17 hit the level and 83 hit
            // goblins.
            const std::size_t t = static_cast<std::size_t>(i) % targets.size();
            Room::Stick(arrows[i], targets[t], t == 0 ? Type::Environment : Type::Character);
        }
        allocations += AllocationCount() - before;
        state.PauseTiming();
        // The table now holds arrows of the measured hundred, which the next iteration launches
        // again. It is emptied and filled with the first 30 so that none of those is still stuck
        // by then.
        table->ClearAll();
        for (int i = 0; i < 30; ++i) Room::Stick(room.Arrow(arrows[i]->GetGameObject()), targets[0], Type::Environment);
        state.ResumeTiming();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_PushStepOf60SlidingEnemies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredPiercesIntoAFullTable)->Unit(benchmark::kMicrosecond);
