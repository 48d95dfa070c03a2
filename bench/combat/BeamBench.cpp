// Three Eyes of the content kit sweeping their beams across a squad of five Rangers in a
// started level: one physics step of the three sweeps (each ray's end placed with its wall
// test, one damage tick around it that reaches the heroes, and the beam's own step).
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"
#include "game/combat/projectiles/BulletBeamBehaviour.h"
#include "game/combat/skills/BeamAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Brimrock::Combat::BeamAttack;
using Brimrock::Combat::BulletBeamBehaviour;
using Brimrock::Skills::BeamAttackSkill;

// The squad and the three casters are set up first, then each skill is fired by hand and its beam
// collected. The timed loop works on those beams alone and never steps the engine, so heroes and
// eyes do nothing else meanwhile.
void BM_ThreeBeamsSweepingASquadOfFiveOnePhysicsStep(benchmark::State& state)
{
    BrimBench::StartedKitLevel room("beam");
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    auto ranger = Brimrock::Data::DataHub::Instance().Heroes()->GetInfo("Ranger");
    for (int i = 0; i < 5; ++i) {
        Brimrock::Character::ICharacterManager* hero =
            room.assets->Hero().InstantiateCurrentHero(room.level->GetTransform(), ranger->BaseStats(), ranger);
        if (!hero) {
            state.SkipWithError("no hero");
            return;
        }
        // The heroes stand in a row half a unit apart, at x = -1, -0.5, 0, 0.5 and 1.
        hero->Root()->GetTransform()->SetPosition({static_cast<float>(i) * 0.5f - 1.0f, 0.0f, 0.0f});
    }
    auto events = Brimrock::Services::ServicesHub::Instance().EventsService();
    std::vector<BulletBeamBehaviour*> beams;
    for (int i = 0; i < 3; ++i) {
        Brimrock::Character::ICharacterManager* eye =
            room.enemies->EnemySpawn("Eye", {static_cast<float>(i) * 2.0f - 2.0f, 0.0f, 4.0f}, true);
        Brimrock::Combat::IAttackController* attack = eye ? eye->AttackController() : nullptr;
        // A missing eye, a missing controller and a skill of another kind all end as null here, so
        // the single check below covers the three cases.
        auto* skill = attack ? dynamic_cast<BeamAttackSkill*>(attack->GetAttackSkill().get()) : nullptr;
        if (!skill) {
            state.SkipWithError("the kit's eye is not a beam caster");
            return;
        }
        attack->SetAttackState(false);
        // Both values must be set before TryAttack below, so that the beam starts with them.
        skill->speed = 0.01f;      // the sweep outlasts the benchmark
        skill->damageRadius = 3.0f; // every tick reaches the squad
        // The character interface is cast across to Engine::Object at run time, since the event
        // takes its sender as that type. One frame then runs before the attack is tried.
        events->CharacterEvents().FinishAttackTimer(dynamic_cast<Engine::Object*>(eye), {}, 1.0f, "");
        Engine::Runtime::Run(1);
        skill->TryAttack(nullptr, Engine::Vector3::zero, Engine::Vector3::zero, 0, false,
                         Brimrock::Services::LayerManager::PlayerLayer(), "");
        // An eye without a beam is passed over here and caught by the count after the loop.
        if (BulletBeamBehaviour* beam = BeamAttack::Beam(*skill)) beams.push_back(beam);
    }
    if (beams.size() != 3) {
        state.SkipWithError("the beams did not start");
        return;
    }
    float t = 0.0f;
    for (auto _ : state) {
        // The position along the sweep is driven from here: it grows by 0.01 an iteration and
        // starts again at 0 once it has reached 1, so a sweep takes about a hundred iterations.
        t = t >= 1.0f ? 0.0f : t + 0.01f;
        for (BulletBeamBehaviour* beam : beams) {
            // The ends are moved first, so that the damage tick works around the new position and
            // not the one of the step before. The tick is called outright instead of being waited
            // for, which makes every iteration carry the damage work of all three beams.
            beam->UpdateEnds(t);
            beam->DamageTick();
            beam->FixedUpdate();
        }
    }
    state.counters["beams"] = 3;
}

} // namespace

BENCHMARK(BM_ThreeBeamsSweepingASquadOfFiveOnePhysicsStep)->Unit(benchmark::kMicrosecond);
