// The health bars of a busy room on their own: 5 heroes' and 60 enemies' bars from the
// content templates, all switched on and facing a game camera, and a hit on every
// character each frame (damage and healing in turn, so the trail, the fill tween and the
// hit pulse restart every time). Each iteration is one 1/60 s frame: the hits, then the
// frame loop (countdowns, tweens, camera facing, the canvases' layout). Arguments: the
// characters, and whether they are hit. The run with 0 characters is the frame without
// bars, so the bars' share of the busy-room frame is the difference to it; the run without
// hits is the cost of bars that only stand there. The counter "allocs" is heap
// allocations per frame.
#include "bench/support/BenchEngine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "game/characters/ICharacterManager.h"
#include "game/flow/GameSceneRefs.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameSingletons.h"
#include "ui/widgets/HealthBarHandler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace HealthBarsBench {

class Character final : public Engine::MonoBehaviour, public Brimrock::Character::ICharacterManager {
public:
    bool hero = false;
    bool IsHero() const override { return hero; }
    Engine::GameObject* Root() const override { return GetGameObject(); }
};

} // namespace HealthBarsBench

BRIM_COMPONENT(HealthBarsBench::Character, "HealthBarsBench")

namespace HealthBarsBench {
namespace {

constexpr int Heroes = 5;
constexpr int Health = 1000;

void BM_BusyRoomHealthBars(benchmark::State& state)
{
    const int characters = static_cast<int>(state.range(0));
    const bool hits = state.range(1) != 0;
    BrimBench::EngineScope engine("health-bars");
    BrimTest::ResetGameSingletons();
    {
        auto events = Brimrock::Services::ServicesHub::Instance().EventsService();
        Engine::GameObject* cameraObject = Engine::GameObject::Create("GameCamera");
        auto* refs = Engine::GameObject::Create("SceneRefs")->AddComponent<Brimrock::Flow::GameSceneRefs>();
        refs->gameCamera = cameraObject->AddComponent<Engine::Camera>();

        std::vector<Character*> room;
        for (int i = 0; i < characters; ++i) {
            auto* character = Engine::GameObject::Create("Character")->AddComponent<Character>();
            character->hero = i < Heroes;
            character->GetTransform()->SetPosition({static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)});
            auto* handler = character->GetGameObject()->AddComponent<Brimrock::Ui::HealthBarHandler>();
            handler->Initialize(character->hero ? Brimrock::Ui::CharacterType::Hero : Brimrock::Ui::CharacterType::Enemy,
                                nullptr, Health, character, nullptr, events, false);
            if (!handler->GetHealthBar()) {
                state.SkipWithError("no health-bar template");
                break;
            }
            handler->Show(true);
            room.push_back(character);
        }
        events->CharacterEvents().SpawnedEnemies(nullptr);
        Engine::Runtime::Run(30);

        long allocations = 0;
        int frame = 0;
        for (auto _ : state) {
            const long before = AllocationCount();
            const int amount = frame % 2 == 0 ? -10 : 10;
            const int health = frame % 2 == 0 ? Health - 10 : Health;
            if (hits)
                for (Character* character : room)
                    events->CharacterEvents().ChangeHealth(amount, health, character, false, {});
            Engine::Runtime::Step();
            allocations += AllocationCount() - before;
            ++frame;
        }
        state.counters["bars"] = characters;
        state.counters["hits"] = hits ? characters : 0;
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    }
    BrimTest::ResetGameSingletons();
}

} // namespace
} // namespace HealthBarsBench

BENCHMARK(HealthBarsBench::BM_BusyRoomHealthBars)
    ->Args({0, 1})
    ->Args({65, 0})
    ->Args({65, 1})
    ->Unit(benchmark::kMicrosecond);
