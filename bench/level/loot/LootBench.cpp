// One frame of a level with 200 mana crystals in flight to a hero: the tweens of the
// flights, the items' per-frame checks and trigger spheres, over the content kit's first
// room.
#include "tests/support/GameSingletons.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/LootAssetService.h"
#include "game/level/loot/ContainerLootAbstract.h"
#include "game/level/loot/FlyToTarget.h"
#include "game/level/loot/LootItem.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace LootBench {

class BenchHero final : public Engine::MonoBehaviour, public Brimrock::Character::ICharacterManager {
public:
    Engine::GameObject* Root() const override { return GetGameObject(); }
    bool IsHero() const override { return true; }
};

} // namespace LootBench

BRIM_COMPONENT(LootBench::BenchHero, "LootBench")

namespace {

// Runs before the setup and after the measurement, so that singletons and pooled objects of one
// run do not reach the next.
void ResetProcessState()
{
    BrimTest::ResetGameSingletons();
    Brimrock::Services::SceneObjectPool::ClearAll();
}

void BM_FrameWithLootFlying(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BrimBench::EngineScope scope("level-loot");
    ResetProcessState();
    auto& hub = Brimrock::Services::ServicesHub::Instance();
    // Without chapter data the current chapter is left as it is.
    if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
    BrimTest::PlayTheFirstPlainLevel();
    hub.LevelService()->StartLevel();
    // One frame runs before the active controller is asked for; a null controller ends the run
    // with an error.
    Engine::Runtime::Step();
    Brimrock::Level::LevelController* level = hub.LevelService()->ActiveLevelController();
    if (!level) {
        state.SkipWithError("no level");
        return;
    }

    // A hero so far away that no flight ends while the benchmark runs.
    Engine::GameObject* heroObject = Engine::GameObject::Create("Hero");
    heroObject->SetLayer(Brimrock::Services::LayerManager::PlayerLayer());
    heroObject->GetTransform()->SetPosition(Engine::Vector3(100000, 0, 0));
    auto* hero = heroObject->AddComponent<LootBench::BenchHero>();
    // The cast reaches AddHero on the concrete service.
    std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(hub.HeroesGroupService())->AddHero(hero);

    const Brimrock::Level::ContainerLootAbstract loot(1, 1, 0.01f);
    std::vector<Brimrock::Level::LootItem*> items;
    for (int i = 0; i < count; ++i) {
        auto* item = hub.AssetServices()->Loot().InstantiateManaCrystal<Brimrock::Level::LootItem>(level->GetTransform());
        // A failed creation leaves items shorter than count, which the check before the timed loop
        // reports.
        if (!item) break;
        // Rows of 20, half a unit apart: item 45 stands at x 2.5 and z 1.0, and 200 items fill ten
        // rows.
        item->GetTransform()->SetPosition(Engine::Vector3(static_cast<float>(i % 20) * 0.5f, 1.5f, static_cast<float>(i / 20) * 0.5f));
        item->Initialize(loot, Brimrock::Level::LootItemType::Mana);
        item->Drop(heroObject, 0.0f);
        items.push_back(item);
    }
    level->SetIsLevelCleared(true); // every landed item starts its collection
    // Stepping ends when every item flies or the limit of 600 is reached. With a count of 0,
    // all_of is true for the empty list, so the comparison run passes this check as well.
    const bool flying = Engine::Runtime::RunUntil(
        [&] {
            return std::all_of(items.begin(), items.end(), [](Brimrock::Level::LootItem* item) {
                return item->GetComponent<Brimrock::Level::FlyToTarget>()->IsFlying();
            });
        },
        600);
    if (!flying || static_cast<int>(items.size()) != count) {
        state.SkipWithError("the loot is not in flight");
        return;
    }

    for (auto _ : state) Engine::Runtime::Step();

    state.counters["items"] = static_cast<double>(items.size());
    // The engine scope is still alive here, since it is destroyed at the end of the function.
    ResetProcessState();
}

} // namespace

// 0: the same room with nothing flying, for comparison.
BENCHMARK(BM_FrameWithLootFlying)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);
