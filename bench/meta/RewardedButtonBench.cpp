// A waiting rewarded-video button's per-frame poll while no video is available: one
// availability question to the ad manager and the countdown. Target (release build): under
// 2 us and no allocation. The run fails unless the button asked once per frame and is still
// waiting.
#include "bench/support/BenchEngine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "framework/startup/Services.h"
#include "meta/kit/RewardedVideoButtons.h"
#include "tests/support/AdvertisingManagerStub.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using Modules::General::AdActionResultType;
using Modules::General::AdModule;
using Modules::Quillon::RewardedVideo::SingleRewardedVideoButton;

struct NoVideo final : Engine::Object, TestSupport::AdvertisingManagerStub {
    long checks = 0;
    bool IsAdModuleByPlacementAvailable(AdModule, const std::string&) override
    {
        ++checks;
        return false;
    }
};

void BM_WaitingRewardedButtonPoll(benchmark::State& state)
{
    BrimBench::EngineScope engine("bench-rewarded-button");
    Modules::General::Services::ResetForTests();
    auto ads = std::make_shared<NoVideo>();
    Modules::General::Services::CreateServiceSingleton<Modules::General::IAdvertisingManager, NoVideo>(ads);
    Engine::GameObject* root = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Button");
    auto* button = root->AddComponent<SingleRewardedVideoButton>();
    button->rewardButton = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Reward", root->GetTransform())
                               ->AddComponent<Engine::Button>();
    button->counter = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Counter", root->GetTransform())
                          ->AddComponent<Engine::Text>();
    button->Initialize("Chest");
    button->RewardButton_OnClick();
    if (!button->IsTimerStarted()) {
        state.SkipWithError("the button did not start waiting");
        return;
    }
    button->Update(); // the manager's first look-up outside the measure
    ads->checks = 0;
    const long before = AllocationCount();
    for (auto _ : state) button->Update();
    const long allocs = AllocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    if (ads->checks != static_cast<long>(state.iterations()) || !button->IsTimerStarted())
        state.SkipWithError("the button did not poll once per frame while waiting");
    else if (allocs != 0)
        state.SkipWithError("the poll allocated");
    Modules::General::Services::ResetForTests();
}
BENCHMARK(BM_WaitingRewardedButtonPoll)->Unit(benchmark::kNanosecond);

} // namespace

BRIM_TYPE(NoVideo, "BenchRewardedButton", .Implements<Modules::General::IAdvertisingManager>())
