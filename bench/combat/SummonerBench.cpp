// A warlock of the content kit summoning 20 goblins in a started level: the frame in which
// its circle has grown and all 20 minions are made by the enemy service and start rising.
// The circle's time is 0, so that frame is the first after the attack.
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"
#include "game/combat/skills/SummonerAttack.h"
#include "game/services/data/CharacterRecords.h"

#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

namespace {

using Brimrock::Combat::SummonerAttack;
using Brimrock::Skills::SummonerAttackSkill;

void BM_SummoningOfTwentyMinionsInOneFrame(benchmark::State& state)
{
    BrimBench::StartedKitLevel room("summoner");
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>("Data/Enemies/Infos/Data_Enemies_Infos_Warlock");
    auto* content = record ? dynamic_cast<SummonerAttackSkill*>(record->attackSkill.get()) : nullptr;
    if (!content) {
        state.SkipWithError("the kit's warlock is not a summoner");
        return;
    }
    auto skill = std::make_shared<SummonerAttackSkill>(*content);
    skill->minionTypes = 8; // goblins
    skill->minionSpawnCount = 20;
    skill->limitMinionSpawnCount = 20;
    skill->durationSpawnFxScaleSeconds = 0.0f;
    record->attackSkill = skill;
    Brimrock::Character::ICharacterManager* warlock = room.enemies->EnemySpawn("Warlock", {-3.0f, 0.0f, 0.0f}, true);
    if (!warlock || !warlock->AttackController()) {
        state.SkipWithError("no warlock");
        return;
    }
    Engine::Runtime::Run(60);
    auto copy = std::dynamic_pointer_cast<SummonerAttackSkill>(warlock->AttackController()->GetAttackSkill());
    std::size_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copy->TryAttack(nullptr, Engine::Vector3::zero, Engine::Vector3::zero, 0, false, 0, "");
        state.ResumeTiming();
        Engine::Runtime::Run(1);
        state.PauseTiming();
        const auto minions = SummonerAttack::Minions(*copy);
        made += minions.size();
        for (auto* minion : minions) Engine::Destroy(minion->Root());
        Engine::Runtime::Run(1);
        state.ResumeTiming();
    }
    state.counters["minions"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_SummoningOfTwentyMinionsInOneFrame)->Unit(benchmark::kMicrosecond);
