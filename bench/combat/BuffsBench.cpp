// Buffs in a started level of the content kit: one physics step of the buffs handlers of
// 60 goblins, each holding three buffs (a damage over time that keeps ticking, a stats
// bonus and an ice slow-down, all long-lived). The goblins take the ticks without dying;
// the second run leaves the damage ticks out.
// The counter "allocs" is heap allocations per step: the hits of the damage ticks and what
// the game's hit reactions make of them.
#include "tests/support/AllocationCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/buffs/BuffKinds.h"
#include "game/combat/buffs/BuffsHandler.h"

#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Brimrock::Combat;

class Room : public BrimBench::StartedKitLevel {
public:
    Room() : StartedKitLevel("buffs") {}

    bool Goblins(int count) { return SpawnGrid("Goblin", count, goblins); }

    std::vector<Brimrock::Character::ICharacterManager*> goblins;
};

void BM_BuffsStepOf60EnemiesWithThreeBuffs(benchmark::State& state)
{
    Room room;
    if (!room.Goblins(61)) {
        state.SkipWithError("the room was not populated");
        return;
    }
    Brimrock::Character::ICharacterManager* sender = room.goblins.back();
    room.goblins.pop_back();

    auto burn = std::make_shared<DamageOverTimeBuff>();
    burn->lifeTime = 1.0e6f;
    // Argument 0: the damage clock runs but never reaches a tick, which leaves the buffs'
    // own work without the game's hit reactions.
    if (state.range(0) == 0) burn->updateTime = 1.0e6f;
    auto bonus = std::make_shared<StatsBuff>();
    bonus->buffTime = 1.0e6f;
    bonus->stats.atk = 2;
    auto ice = std::make_shared<IceFreezeBuff>();
    ice->lifeTime = 1.0e6f;
    std::vector<BuffsHandler*> handlers;
    for (auto* goblin : room.goblins) {
        goblin->StatsHandler()->SetIsInvincible(true);
        auto* buffs = dynamic_cast<BuffsHandler*>(goblin->BuffsHandler());
        if (!buffs) {
            state.SkipWithError("a goblin has no buffs handler");
            return;
        }
        buffs->AddBuff(sender, burn);
        buffs->AddBuff(sender, bonus);
        buffs->AddBuff(sender, ice);
        if (buffs->GetBuffCount() != 3) {
            state.SkipWithError("a goblin does not hold its three buffs");
            return;
        }
        handlers.push_back(buffs);
    }
    long allocations = 0;
    int steps = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        for (BuffsHandler* buffs : handlers) buffs->FixedUpdate();
        allocations += AllocationCount() - before;
        // A second of frames for every 50 steps, untimed: the hit effects the ticks play go
        // back to their pool as in a game instead of piling up.
        if (++steps % 50 == 0) {
            state.PauseTiming();
            Engine::Runtime::Run(60);
            state.ResumeTiming();
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_BuffsStepOf60EnemiesWithThreeBuffs)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
