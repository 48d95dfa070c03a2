// Abilities in a started level of the content kit: one physics step of the ability
// components of 5 heroes, each holding its start ability and four more (circling swords,
// guarding shields, regeneration, rage): two orbits per hero plus the timers. The counter
// "allocs" is heap allocations per step.
#include "tests/support/AllocationCounter.h"

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/services/data/CharacterRecords.h"

#include "bench/support/KitLevel.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using Brimrock::Combat::Ability;

// Each iteration calls FixedUpdate on the abilities directly and never steps the engine, so
// neither the time nor the allocation count includes the rest of a frame. Every failed setup step
// reports an error and returns before the loop.
void BM_AbilityComponentsStepOf5Heroes(benchmark::State& state)
{
    BrimBench::StartedKitLevel room("abilities");
    if (!room.level) {
        state.SkipWithError("the level did not start");
        return;
    }
    auto& hub = Brimrock::Services::ServicesHub::Instance();
    auto& data = Brimrock::Data::DataHub::Instance();
    std::vector<Brimrock::Character::ICharacterManager*> heroes;
    const char* kinds[] = {"Knight", "Ranger", "Mage", "Knight", "Ranger"};
    for (int i = 0; i < 5; ++i) {
        auto info = data.Heroes()->GetInfo(kinds[i]);
        auto* hero = room.assets->Hero().InstantiateCurrentHero(room.level->GetTransform(), info->BaseStats(), info);
        // The handler is checked along with the hero because the loops below use it without asking
        // again.
        if (!hero || !hero->AbilitiesHandler()) {
            state.SkipWithError("a hero was not assembled");
            return;
        }
        heroes.push_back(hero);
    }
    for (const char* name : {"CircleSwords", "ShieldGuard", "Regeneration", "Rage"}) {
        auto ability = Engine::Resources::Load<Brimrock::Data::AbilityInfo>(std::string("Data/SpecialEffects/Abilities/AbilityInfo_") + name);
        if (!ability) {
            state.SkipWithError("an ability of the kit is missing");
            return;
        }
        // One loaded record is handed to all five heroes, so it is read once per ability name.
        for (auto* hero : heroes) hero->AbilitiesHandler()->AddAbility(ability);
    }
    Engine::Runtime::Run(30);
    // These pointers own nothing and are gathered once, after the last AddAbility. An ability
    // added or removed later would leave this list out of date.
    std::vector<Ability*> abilities;
    for (auto* hero : heroes)
        for (Ability* ability : hero->AbilitiesHandler()->AvailableAbilities()) abilities.push_back(ability);
    (void)hub;

    long allocations = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        for (Ability* ability : abilities) ability->FixedUpdate();
        allocations += AllocationCount() - before;
    }
    // A start ability and four added ones for each of 5 heroes make 25.
    state.counters["abilities"] = static_cast<double>(abilities.size());
    // The sum is divided by the iterations: 12 allocations over 3 steps show as 4.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_AbilityComponentsStepOf5Heroes)->Unit(benchmark::kMicrosecond);
